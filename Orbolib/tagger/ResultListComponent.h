#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Results;

/** A plain row of the result list: the name of the item at its row. */
class ResultListComponent : public juce::Component
{
public:
    ResultListComponent (Results& results, int row);

    void setRow (int newRow);
    int getRow() const noexcept { return row; }

    /** The item's name (read from its row on first use), or empty when the row holds no item or the
        results are gone. */
    juce::String getText() const;

    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<Results> results;
    int row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultListComponent)
};
