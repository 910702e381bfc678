#pragma once

#include "AnalyserReferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-in until the widget kit brings the list of reference rows.

/** The rows of one analyser's references. */
class AnalyzerReferencesGUI : public juce::Component
{
public:
    explicit AnalyzerReferencesGUI (AnalyserReferences* r) : references (r) {}
    AnalyserReferences* getReferences() const { return references.get(); }

private:
    juce::WeakReference<AnalyserReferences> references;
};
