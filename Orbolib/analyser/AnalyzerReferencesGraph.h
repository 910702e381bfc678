#pragma once

#include "AnalyserReferences.h"
#include "AnalyserSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-in until the widget kit brings the graph that paints the referenced spectra.

/** The referenced spectra of one analyser's references. */
class AnalyzerReferencesGraph : public juce::Component
{
public:
    AnalyzerReferencesGraph (AnalyserReferences* r, AnalyserSettings* s) : references (r), settings (s) {}
    AnalyserReferences* getReferences() const { return references.get(); }
    AnalyserSettings* getSettings() const { return settings.get(); }

private:
    juce::WeakReference<AnalyserReferences> references;
    juce::WeakReference<AnalyserSettings> settings;
};
