#pragma once

#include "VeloMap.h"
#include "VeloMapGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tabs of a value map, one per mode: "curve" (the loop editor), "draw" (the step editor) and
    "disabled". Choosing a tab sets the map's mode (not undoable). Holds the map weakly.
*/
class MapEditor : public juce::TabbedComponent
{
public:
    MapEditor();
    ~MapEditor() override;

    /** Rebuilds the tabs for the map (none without one) and shows the tab of its mode. */
    void setMap (VeloMap* map);
    VeloMap* getMap() const { return map.get(); }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    /** The tab that shows a mode; a mode outside the tabs shows "disabled". */
    static int tabIndexOfMode (int mode);

    VeloMapGraph<double>* getDrawEditor() const { return drawEditor.getComponent(); }

private:
    juce::WeakReference<VeloMap> map;
    juce::Array<int> tabModes;
    bool rebuilding = false;
    juce::Component::SafePointer<VeloMapGraph<double>> drawEditor;

    JUCE_DECLARE_NON_COPYABLE (MapEditor)
};
