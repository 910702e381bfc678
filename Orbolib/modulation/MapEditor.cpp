#include "MapEditor.h"
#include "AutomationLoopGUI.h"

#include "Orbolib/gui/BriskoLook.h"

MapEditor::MapEditor()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

MapEditor::~MapEditor()
{
    // Empty the tabs first, so no tab change reaches a half-destroyed editor.
    tabModes.clearQuick();
    clearTabs();
}

int MapEditor::tabIndexOfMode (int mode)
{
    return mode >= VeloMap::curveMode && mode <= VeloMap::disabledMode ? mode : (int)VeloMap::disabledMode;
}

void MapEditor::setMap (VeloMap* newMap)
{
    // JUCE tells of every tab change, also those of a rebuild; only the user's choice sets a mode,
    // so a restored mode outside the tabs stays as stored while "disabled" shows.
    const juce::ScopedValueSetter<bool> quiet (rebuilding, true);
    tabModes.clearQuick();
    clearTabs();
    map = newMap;
    if (newMap == nullptr)
        return;

    auto* graph = new VeloMapGraph<double>();
    graph->setDrawableMap (&newMap->getDrawableMap());
    drawEditor = graph;

    const auto colour = BriskoLook::getInstance()->darkColour;
    tabModes.addArray ({VeloMap::curveMode, VeloMap::drawMode, VeloMap::disabledMode});
    addTab ("curve", colour, new AutomationLoopGUI (&newMap->getLoop()), true);
    addTab ("draw", colour, graph, true);
    addTab ("disabled", colour, new juce::Component(), true);

    setCurrentTabIndex (tabIndexOfMode (newMap->getMode()), false);
}

void MapEditor::currentTabChanged (int index, const juce::String&)
{
    const int mode = juce::isPositiveAndBelow (index, tabModes.size()) ? tabModes.getUnchecked (index) : 0;
    auto* m = map.get();
    if (!rebuilding && m != nullptr && getNumTabs() == 3 && mode != m->getMode())
        m->setMode (mode);
}
