#pragma once

#include <juce_events/juce_events.h>

class Analyser;

/**
    A group of analysers that can see each other as references. One list per group name lives
    in a process-wide registry until shut-down. Message thread only.
*/
class AnalyzerList : public juce::ChangeBroadcaster, public juce::DeletedAtShutdown
{
public:
    AnalyzerList();
    ~AnalyzerList() override;

    /** The list of the group, made and registered when there is none or it has gone. */
    static AnalyzerList* getForGroup (const juce::String& groupName);

    /** Renews the newcomer's identity when a member has it, appends it once, sends a change message. */
    void addAnalyser (Analyser* analyser);
    /** Removes every occurrence and sends a change message. */
    void removeAnalyser (Analyser* analyser);

    int size() const { return members.size(); }
    /** Callers stay inside size(). */
    Analyser* getAnalyser (int index) const { return members.getUnchecked (index); }
    bool contains (const Analyser* analyser) const { return members.contains (const_cast<Analyser*> (analyser)); }
    const juce::Array<Analyser*>& getMembers() const { return members; }

private:
    juce::Array<Analyser*> members;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyzerList)
    JUCE_DECLARE_NON_COPYABLE (AnalyzerList)
};
