#pragma once

#include "Orbolib/analyser/AnalyzerClient.h"

#include <juce_events/juce_events.h>

/** Something whose analyser display channels are drawn on an EQ graph. */
class GraphClientSource : public virtual juce::ChangeBroadcaster
{
public:
    ~GraphClientSource() override { masterReference.clear(); }

    /** The display channels to draw, as a plain array the caller does not own. */
    virtual juce::Array<AnalyzerClient*> getClientChannels() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphClientSource)
};
