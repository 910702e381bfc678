/*
 * Connects the learner to its dialog: button clicks go to the learner, and the learner's change
 * messages update the label. Both paths check whether the learner has closed and then call
 * closeLater, which leaves the real closing to a later message.
 */
#include "MidiLearnerPanel.h"

#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/BriskoLook.h"

// The learner must not be null, as the initialiser list already dereferences the member it was
// moved into.
MidiLearnerPanel::MidiLearnerPanel (std::unique_ptr<MidiModulationConnectionCreator> l)
    : learner (std::move (l))
    , autoAcceptSwitch (1, &learner->getAutoAccept(), {}, false)
{
    learner->addChangeListener (this);
    okButton.addListener (this);
    cancelButton.addListener (this);
    text.setJustificationType (juce::Justification::centred);

    setSize (250, 250);
    addAndMakeVisible (autoAcceptSwitch);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (text);
}

MidiLearnerPanel::~MidiLearnerPanel()
{
    learner->removeChangeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void MidiLearnerPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;

    text.setBounds (0, 0, w, h - r);
    okButton.setBounds (0, h - r, w / 2, r);
    // Takes what Ok and the square switch leave: at width 250 and row height 20, Ok gets 125, this
    // 105 and the switch the last 20.
    cancelButton.setBounds (okButton.getRight(), h - r, w - okButton.getWidth() - r, r);
    autoAcceptSwitch.setBounds (cancelButton.getRight(), h - r, r, r);
}

void MidiLearnerPanel::buttonClicked (juce::Button* button)
{
    // Accepting before a controller message has arrived leaves the learner open, so the dialog
    // stays.
    if (button == &okButton)
        learner->accept();
    else if (button == &cancelButton)
        learner->close();
    else
        return;

    if (learner->isClosed())
        closeLater();
}

void MidiLearnerPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    text.setText (learner->getText(), juce::dontSendNotification);

    if (learner->isClosed())
        closeLater();
}

void MidiLearnerPanel::closeLater()
{
    // A click that closes the learner arrives here directly and again through the learner's change
    // message; only the first may post.
    if (std::exchange (closing, true))
        return;

    // Emptying the slot deletes the panel and its learner: never from inside their own calls.
    // A panel the slot has closed meanwhile is gone, and the pointer says so.
    juce::Component::SafePointer<MidiLearnerPanel> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            auto* panel = self.getComponent();
            if (panel == nullptr)
                return;

            if (auto* provider = LayoutSlotProvider::findProvider (panel))
                provider->showInSlot (nullptr, panel, {}, {});
            else
                panel->setVisible (false);
        });
}
