#pragma once

#include "HoverWatcher.h"
#include "IconButton.h"
#include "MuteButton.h"
#include "ToolbarSlider.h"

#include "Orbolib/core/ModulationConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The row of one modulation connection: target and source icons, the source's name, mute, "P"
    (poly), depth, lag, "C" (voice-constant) and delete. Hovering it highlights the connection in
    every editor that shows it. Delete, "P" and "C" change what the audio thread reads, so each
    holds the processing lock found from the row around the change only. Message thread only.
*/
class ModulationConnectionGUI : public juce::Component,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    explicit ModulationConnectionGUI (ModulationConnection* connection);
    ~ModulationConnectionGUI() override;

    /** The connection while it lives, else null. */
    ModulationConnection* getConnection() const { return connection.get(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    ToolbarSlider lagSlider;
    IconButton sourceIconButton;
    IconButton targetIconButton;
    juce::TextButton sourceNameButton;
    juce::TextButton targetNameButton;
    juce::TextButton polyButton{"P"};
    IconButton deleteButton{"delete"};
    MuteButton muteButton;
    juce::TextButton voiceConstantButton{"C"};
    ToolbarSlider depthSlider;

private:
    void refresh();

    juce::WeakReference<ModulationConnection> connection;
    // The slider enables itself from its parameter; the holder keeps it off while the connection is poly.
    juce::Component lagHolder;
    // Last, so it goes first and puts out the highlight while the connection is still reachable.
    HoverWatcher hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationConnectionGUI)
};
