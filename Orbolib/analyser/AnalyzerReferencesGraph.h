#pragma once

#include "AnalyserReferences.h"
#include "AnalyserSettings.h"
#include "AnalyzerClient.h"

#include "Orbolib/core/ColorListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Paints the referenced spectra of one analyser's references through display clients, which
    it rebuilds whenever the references change, and repaints every 1000 / "refreshRate" ms
    ("refreshRate" limited to 1 .. 100). Message thread only; its lock guards the clients between
    rebuild, paint and resize.
*/
class AnalyzerReferencesGraph : public juce::Component,
                                public juce::ChangeListener,
                                public juce::Timer,
                                public ColorListener
{
public:
    /** Without settings, the settings of the references' own analyser. */
    AnalyzerReferencesGraph (AnalyserReferences* references, AnalyserSettings* settings);
    ~AnalyzerReferencesGraph() override;

    AnalyserReferences* getReferences() const { return references.get(); }
    AnalyserSettings* getSettings() const { return settings.get(); }
    juce::Colour getColour() const { return colour; }
    int getNumClients() const;
    /** The client at the index (the last reference's first), or null. */
    AnalyzerClient* getClient (int index) const;

    /** 1000 / rate for a "refreshRate" value, the rate limited to 1 .. 100. */
    static int intervalForRate (double refreshRate);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged (juce::Colour newColour) override;

private:
    void rebuildClients();

    juce::WeakReference<AnalyserReferences> references;
    juce::WeakReference<AnalyserSettings> settings;
    juce::WeakReference<Parameter> refreshRate;
    juce::CriticalSection lock;
    juce::Colour colour{juce::Colours::white};
    juce::OwnedArray<AnalyzerClient> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerReferencesGraph)
};
