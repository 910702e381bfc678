#pragma once

#include "AnalyserReference.h"
#include "ChannelSwitches.h"

/** The reference entry of stereo analysers: its switches select the referenced channels shown. */
class StereoAnalyzerReference : public AnalyserReference
{
public:
    class UI;

    StereoAnalyzerReference();
    ~StereoAnalyzerReference() override;

    /** The entry's behaviour; then, for the own reference with Alt held, its channel selection
        is copied to every other entry of the list. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Component* createGUI() override;
    juce::Array<AnalyzerClient*> getShownChannels() override;

    void readState (const juce::XmlElement& element) override;
    /** Replaces the element's children by the switches' eight parameter elements. */
    void writeState (juce::XmlElement& element) override;

    ChannelSwitches& getSwitches() { return switches; }

private:
    ChannelSwitches switches{"ref", false, false};

    JUCE_DECLARE_NON_COPYABLE (StereoAnalyzerReference)
};
