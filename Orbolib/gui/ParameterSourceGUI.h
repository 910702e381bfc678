#pragma once

#include "ToolbarSlider.h"

#include "Orbolib/core/ParameterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The default main component of a product: one slider row per parameter, the last parameter on
    top, each row an equal share of the height. It shows the parameters as they were when it was
    built; a change message rebuilds it. Message thread only.
*/
class ParameterSourceGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit ParameterSourceGUI (ParameterSource& source);
    ~ParameterSourceGUI() override;

    /** Deletes the rows and makes them again from the source, when it still exists. */
    void rebuild();

    int getNumRows() const { return rows.size(); }
    ToolbarSlider* getRow (int index) const { return rows[index]; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { rebuild(); }

private:
    juce::OwnedArray<ToolbarSlider> rows;
    juce::WeakReference<ParameterSource> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSourceGUI)
};
