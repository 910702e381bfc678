// An EQ instance's reference list read from outside XML (a state, a "mixpreset" file) through
// the guarded reader: it keeps one live reference per instance of its group, every reference
// keeps its eight channels, and what was read is written and read again without harm.
#include "FuzzChecks.h"

#include "Orbolib/eq/EQScene.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/eq/EQInstanceList.h"
#include "Orbolib/eq/EQScenesChildren.h"
#include "Orbolib/core/OrboHistory.h"

using namespace fuzzChecks;

namespace
{
void requireConsistent (EQScenes& owner, EQScenes& other)
{
    auto& list = owner.getReferences();
    list.synchronise();
    list.rebuildBandReader();

    require (list.findById (owner.getId()) != nullptr, "the owner has no reference of its own");
    require (list.getEditedScenes() != nullptr, "nothing is edited while the owner lives");

    for (auto* r : list.getTypedItems())
    {
        require (r->getClientChannels().size() == EQScenesInstanceReference::numClientChannels,
                 "a reference lost client channels");
        auto* t = r->getTarget();
        require (t == nullptr || t == &owner || t == &other, "a reference resolves to no instance of the process");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MessageManager::getInstance();

    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return 0;

    {
        // Kept for the whole run, private so that no list refers to it: the analyser groups its
        // taps make live as long as some tap does.
        static auto* keeper = new EQScenes (false);
        juce::ignoreUnused (keeper);
        EQScenes owner (true);
        EQScenes other (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        auto& list = owner.getReferences();
        list.readXml (element.get(), XmlFlags::fullState, nullptr);
        requireConsistent (owner, other);

        // The same bytes as a "mixpreset" preset: its states reach the instances as presets.
        OrboHistory um;
        list.applyPreset (&list.getPresetList(), element.get(), &um, XmlFlags::preset);
        requireConsistent (owner, other);
        um.undo();

        juce::XmlElement saved ("parent");
        list.addToXml (&saved, XmlFlags::fullState);
        list.loadFromXml (&saved, XmlFlags::fullState, nullptr);
        requireConsistent (owner, other);

        auto preset = list.createPreset (&list.getPresetList(), XmlFlags::preset);
        require (preset != nullptr, "no preset of the references");
        list.applyPreset (&list.getPresetList(), preset.get(), nullptr, XmlFlags::preset);
    }

    // Change messages posted meanwhile are delivered, so the queue does not grow from run to run.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (! delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
