/*
 * Builds the compact value-map editor and keeps it in step with its map. The map's own change
 * message rebuilds the mode tabs, while its position broadcaster, which a client such as
 * MidiModulationConnection triggers when its index moves, leads only to a repaint. Painting then
 * asks the map's clients for their current index and draws the lines over the tabs.
 */
#include "MapEditorII.h"
#include "VeloMapClient.h"

#include "Orbolib/gui/BriskoLook.h"

#include <cmath>

MapEditorII::MapEditorII (VeloMap& m)
    : presetBar (m.getPresets(), &m)
    , map (&m)
{
    mapEditor.setTabBarDepth (tabBarDepth);
    static_cast<juce::ChangeBroadcaster&> (m).addChangeListener (this);
    m.getPositionBroadcaster().addChangeListener (this);
    mapEditor.setMap (&m);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (mapEditor);
    bevel.setAlwaysOnTop (true);
    addAndMakeVisible (bevel);
}

MapEditorII::~MapEditorII()
{
    // The map may have been deleted before the editor; then there is nothing left to unregister
    // from.
    if (auto* m = map.get())
    {
        static_cast<juce::ChangeBroadcaster&> (*m).removeChangeListener (this);
        m->getPositionBroadcaster().removeChangeListener (this);
    }
}

void MapEditorII::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* m = map.get(); m != nullptr && source == static_cast<juce::ChangeBroadcaster*> (m))
        mapEditor.setMap (m);

    repaint();
}

void MapEditorII::resized()
{
    const int rowHeight = BriskoLook::getInstance()->rowHeight;
    presetBar.setBounds (0, 0, getWidth(), rowHeight);
    mapEditor.setBounds (0, presetBar.getHeight(), getWidth(),
                         juce::jmax (0, getHeight() - presetBar.getHeight()));
    bevel.setBounds (0, tabBarDepth, getWidth(), juce::jmax (0, getHeight() - tabBarDepth));
}

// The first entry falls on x 0 and the last on width - 1: with width 101 and 128 entries, index 64
// gives 100 * 64 / 127 = 50.4, cut to 50.
int MapEditorII::positionLineX (int width, int index, int numEntries)
{
    // A map of one entry has no span to place a position on.
    if (index < 0 || numEntries < 2 || width <= 0)
        return -1;

    const float x = (float)(width - 1) * ((float)index / (float)(numEntries - 1));
    return std::isfinite (x) && x < (float)width ? (int)x : -1;
}

void MapEditorII::paintOverChildren (juce::Graphics& g)
{
    auto* m = map.get();
    if (m == nullptr)
        return;

    g.setColour (BriskoLook::getInstance()->accentColour);
    // The lines start beneath the tab buttons and cross only the page below them.
    const float top = (float)(mapEditor.getY() + mapEditor.getTabBarDepth());
    const auto& clients = m->getClients();

    for (int i = clients.size(); --i >= 0;)
        if (auto* client = clients[i])
        {
            const int x = positionLineX (getWidth(), client->getCurrentIndex(), m->getNumEntries());
            if (x >= 0)
                g.drawVerticalLine (x, top, (float)getHeight());
        }
}
