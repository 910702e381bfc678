#pragma once

#include "GraphClientSource.h"

#include "Orbolib/analyser/AnalyserSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A transparent layer of the EQ graph that draws the analyser display channels of one reference
    at the analyser refresh rate: it repaints every trunc(1000 / refreshRate) ms and draws the
    channels' prepared displays. The channels belong to the reference, so they are used only while
    it lives. Message thread only.
*/
class EQSceneReferenceGUI : public juce::Component, public juce::ChangeListener, public juce::Timer
{
public:
    EQSceneReferenceGUI (GraphClientSource* source, AnalyserSettings* settings);
    ~EQSceneReferenceGUI() override;

    GraphClientSource* getSource() const { return source.get(); }
    AnalyserSettings* getSettings() const { return settings.get(); }

    /** trunc(1000 / rate) ms for a rate limited to 1 .. 100 per second (the default 20 when not finite). */
    static int refreshIntervalFor (double rate);

    /** The channels drawn now, in drawing order. */
    juce::Array<AnalyzerClient*> getClients() const;

    /** The rate restarts the timer; anything else collects the reference's channels again. */
    void changeListenerCallback (juce::ChangeBroadcaster* broadcaster) override;
    void timerCallback() override { repaint(); }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::WeakReference<GraphClientSource> source;
    juce::WeakReference<AnalyserSettings> settings;
    // The parameter listened to, left only while it lives.
    juce::WeakReference<Parameter> refreshRate;
    juce::Array<AnalyzerClient*> clients;
    juce::CriticalSection clientLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSceneReferenceGUI)
};
