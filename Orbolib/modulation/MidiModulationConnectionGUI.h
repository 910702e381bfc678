#pragma once

#include "Orbolib/gui/ModulationConnectionGUI.h"

class MidiModulationConnection;

/**
    The row of a MIDI connection: the ordinary row with "map" in place of "P", which shows the
    connection's own map in the context editor. Message thread only.
*/
class MidiModulationConnectionGUI : public ModulationConnectionGUI
{
public:
    explicit MidiModulationConnectionGUI (MidiModulationConnection* connection);
    ~MidiModulationConnectionGUI() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    IconButton mapButton{"map"};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModulationConnectionGUI)
};
