#pragma once

#include "MidiLearner.h"

#include "Orbolib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The learn dialog, 250 × 250, shown in a modal slot: the last controller's name, "Ok",
    "Cancel" and the "auto accept" switch around the learner it owns. Closing empties the slot,
    which deletes the panel; that happens after the call that closed it (the learner's update,
    a button's click) has returned. Message thread only.
*/
class MidiLearnerPanel : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    explicit MidiLearnerPanel (std::unique_ptr<MidiModulationConnectionCreator> learner);
    ~MidiLearnerPanel() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The label follows the learner; a closed learner closes the panel. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MidiModulationConnectionCreator& getLearner() { return *learner; }
    juce::Label& getTextLabel() { return text; }
    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    ParameterSlider& getAutoAcceptSwitch() { return autoAcceptSwitch; }

    /** Whether the panel has asked its slot to close. */
    bool isClosing() const { return closing; }

private:
    void closeLater();

    // First, so it goes last: the switch shows its parameter.
    std::unique_ptr<MidiModulationConnectionCreator> learner;
    ParameterSlider autoAcceptSwitch;
    juce::TextButton okButton{"Ok"};
    juce::TextButton cancelButton{"Cancel"};
    juce::Label text{"text", "waiting for input..."};
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnerPanel)
};
