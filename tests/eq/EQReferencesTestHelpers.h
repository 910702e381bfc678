#pragma once

#include "TestDataFolders.h"
#include "TestHelpers.h"

#include "Orbolib/eq/EQScene.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/eq/EQInstanceList.h"
#include "Orbolib/eq/EQScenesChildren.h"

#include <memory>
#include <vector>

/** EQ instances of one process, each with its reference list kept in step through the registry. */
struct EQInstances
{
    EQScenes& add (int group = 1, bool registered = true)
    {
        all.push_back (std::make_unique<EQScenes> (registered));
        auto& instance = *all.back();
        instance.getReferenceGroup().setValue (group);
        settle();
        return instance;
    }

    void remove (EQScenes& instance)
    {
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->get() == &instance)
            {
                all.erase (it);
                break;
            }
        settle();
    }

    /** Delivers the registry's change messages, so every list has synchronised. */
    static void settle() { pumpMessages (10); }

    TestDataFolders folders;
    std::vector<std::unique_ptr<EQScenes>> all;
};

/** The eight channel switches of a reference, "1" for on, in channel order. */
inline juce::String channelStates (EQScenesInstanceReference& r)
{
    juce::String s;
    for (int i = 0; i < EQScenesInstanceReference::numClientChannels; ++i)
        s << (r.getClientChannel (i)->getEnableParameter().isOn() ? "1" : "0");
    return s;
}
