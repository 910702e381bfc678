#pragma once

#include "AudioItemComp.h"
#include "HoverWatcher.h"
#include "IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationConnection;
class ModulationSource;

/**
    The row of one modulation source: its icon (which shows the source in the context editor) and
    the item row. Dragged onto a toolbar slider it connects the source; hovering it highlights
    the source's connections in every editor; a popup click offers "remove". Message thread only.
*/
class ModulationSourceGUI : public AudioItemComp
{
public:
    explicit ModulationSourceGUI (ModulationSource& source);
    ~ModulationSourceGUI() override;

    /** The source while it lives, else null. */
    ModulationSource* getSource() const { return source.get(); }

    IconButton& getIconButton() { return iconButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void highlightConnections (bool on);

    juce::WeakReference<ModulationSource> source;
    IconButton iconButton;
    juce::Array<juce::WeakReference<ModulationConnection>> lit;
    // Last, so it goes first and puts out the highlight while the source is still reachable.
    HoverWatcher hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceGUI)
};
