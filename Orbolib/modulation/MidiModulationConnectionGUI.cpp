/*
 * Gives the MIDI row its "map" button by reusing the base row's layout: the poly button is hidden
 * but still laid out, and the map button takes over its bounds.
 */
#include "MidiModulationConnectionGUI.h"
#include "MidiModulationConnection.h"

#include "Orbolib/gui/BriskoLook.h"

MidiModulationConnectionGUI::MidiModulationConnectionGUI (MidiModulationConnection* c)
    : ModulationConnectionGUI (c)
{
    addAndMakeVisible (mapButton);
    mapButton.addListener (this);
    polyButton.setVisible (false);
    setSize (getWidth(), BriskoLook::getInstance()->rowHeight);
}

MidiModulationConnectionGUI::~MidiModulationConnectionGUI()
{
    mapButton.removeListener (this);
}

void MidiModulationConnectionGUI::resized()
{
    ModulationConnectionGUI::resized();
    // The base call has to come first, since it sets the bounds copied here.
    mapButton.setBounds (polyButton.getBounds());
}

void MidiModulationConnectionGUI::buttonClicked (juce::Button* button)
{
    if (button != &mapButton)
    {
        ModulationConnectionGUI::buttonClicked (button);
        return;
    }

    if (auto* c = dynamic_cast<MidiModulationConnection*> (getConnection()))
        c->getOwnMap().showInManagerOf (this);
}
