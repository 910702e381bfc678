#pragma once

#include "StereoAnalyzerReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-ins until the widget kit brings the rows: they hold their entry weakly and draw nothing.

/** The row of a reference entry. */
class AnalyserReferenceGUI : public juce::Component
{
public:
    explicit AnalyserReferenceGUI (AnalyserReference& entry) : reference (&entry) {}
    AnalyserReference* getReference() const { return reference.get(); }

private:
    juce::WeakReference<AnalyserReference> reference;
};

/** The row of a stereo reference entry. */
class StereoAnalyzerReference::UI : public AnalyserReferenceGUI
{
public:
    explicit UI (StereoAnalyzerReference& entry) : AnalyserReferenceGUI (entry) {}
};
