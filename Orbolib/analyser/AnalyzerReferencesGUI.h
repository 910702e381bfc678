#pragma once

#include "AnalyserReferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The rows of one analyser's references, stacked from the top: the own reference's row first,
    one row high, every other two rows high. Rebuilt on every change message of the references;
    the component takes the rows' total height. Message thread only.
*/
class AnalyzerReferencesGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit AnalyzerReferencesGUI (AnalyserReferences* references);
    ~AnalyzerReferencesGUI() override;

    AnalyserReferences* getReferences() const { return references.get(); }

    /** The rows from top to bottom. */
    juce::Array<juce::Component*> getRows() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

private:
    void rebuild();

    juce::WeakReference<AnalyserReferences> references;
    std::vector<std::unique_ptr<juce::Component>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerReferencesGUI)
};
