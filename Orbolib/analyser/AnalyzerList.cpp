#include "AnalyzerList.h"

#include "Analyser.h"

namespace
{
juce::HashMap<juce::String, juce::WeakReference<AnalyzerList>>& registry()
{
    // JUCE's map starts at 101 slots and doubles them once it holds 1.5 items per slot.
    static juce::HashMap<juce::String, juce::WeakReference<AnalyzerList>> lists (101);
    return lists;
}
} // namespace

AnalyzerList::AnalyzerList() = default;
AnalyzerList::~AnalyzerList() = default;

AnalyzerList* AnalyzerList::getForGroup (const juce::String& groupName)
{
    auto& lists = registry();
    if (lists.contains (groupName))
        if (auto* existing = lists[groupName].get())
            return existing;

    auto* list = new AnalyzerList();
    lists.set (groupName, list);
    return list;
}

void AnalyzerList::addAnalyser (Analyser* analyser)
{
    if (analyser == nullptr)
        return;

    for (int i = members.size(); --i >= 0;)
    {
        auto* other = members.getUnchecked (i);
        if (other != analyser && other->getId() == analyser->getId())
            analyser->renewId();
    }

    members.addIfNotAlreadyThere (analyser);
    sendChangeMessage();
}

void AnalyzerList::removeAnalyser (Analyser* analyser)
{
    members.removeAllInstancesOf (analyser);
    // juce::Array shrinks its storage itself once less than half of it is used.
    members.ensureStorageAllocated (8);
    sendChangeMessage();
}
