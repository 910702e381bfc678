#pragma once

#include "MapEditor.h"

#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/gui/PresetListGUI.h"

/**
    The compact editor every value map opens: its preset bar above the mode tabs, and a vertical
    line at each client's current input. Holds the map weakly.
*/
class MapEditorII : public juce::Component, public juce::ChangeListener
{
public:
    explicit MapEditorII (VeloMap& map);
    ~MapEditorII() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The x of a client's line, or −1 when it draws none (no position, or a map of one entry). */
    static int positionLineX (int width, int index, int numEntries);

    static constexpr int tabBarDepth = 15;

    MapEditor& getMapEditor() { return mapEditor; }
    PresetListGUI& getPresetBar() { return presetBar; }

private:
    BevelOverlayComp bevel;
    PresetListGUI presetBar;
    MapEditor mapEditor;
    juce::WeakReference<VeloMap> map;

    JUCE_DECLARE_NON_COPYABLE (MapEditorII)
};
