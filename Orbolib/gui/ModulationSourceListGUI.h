#pragma once

#include "Orbolib/core/ModulationSourceProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The list box of the sources a provider offers, one source row each (the source's own row
    component). It follows the provider and rebuilds only when the sources shown changed; its
    height is the rows' height. Message thread only.
*/
class ModulationSourceListGUI : public juce::ListBoxModel, public juce::ListBox, public juce::ChangeListener
{
public:
    explicit ModulationSourceListGUI (ModulationSourceProvider* provider);
    ~ModulationSourceListGUI() override;

    /** Sets the row height, then refreshes as on a change of the provider. */
    void setRowHeight (int height);

    /** The sources the rows show, each while it lives. */
    juce::Array<ModulationSource*> getShownSources() const;

    int getNumRows() override { return shown.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Follows the provider's sources. */
    void refresh();

private:
    juce::WeakReference<ModulationSourceProvider> provider;
    juce::Array<juce::WeakReference<ModulationSource>> shown;

    struct MadeRow
    {
        juce::Component::SafePointer<juce::Component> row;
        juce::WeakReference<ModulationSource> source;
    };
    juce::Array<MadeRow> made;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceListGUI)
};
