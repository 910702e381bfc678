#pragma once

#include "GraphClientSource.h"

#include "Orbolib/analyser/AnalyserSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-in until the EQ editor brings the graph row that draws a reference's spectra.

/** The graph row of an EQ instance reference. */
class EQSceneReferenceGUI : public juce::Component
{
public:
    EQSceneReferenceGUI (GraphClientSource* s, AnalyserSettings* a) : source (s), settings (a) {}
    GraphClientSource* getSource() const { return source.get(); }
    AnalyserSettings* getSettings() const { return settings.get(); }

private:
    juce::WeakReference<GraphClientSource> source;
    juce::WeakReference<AnalyserSettings> settings;
};
