/*
 * Extends the gain slider with a mute toggle and a veil that shows the mute. A shift-release flips
 * the mute under the processing lock, and the send's change message then triggers a repaint. Other
 * releases and messages go on to the base slider.
 */
#include "SendGUI2.h"
#include "Send.h"

#include "Orbolib/core/LockSource.h"
#include "Orbolib/gui/BriskoLook.h"

SendGUI2::SendGUI2 (Send& s, const juce::String& label)
    : ToolbarSlider (1, &s.getGain(), label, false)
    , send (&s)
{
    static_cast<juce::ChangeBroadcaster&> (s).addChangeListener (this);
    setHideValueUntilHover (true);
}

SendGUI2::~SendGUI2()
{
    // The send may be destroyed first; then there is no broadcaster left to leave.
    if (auto* s = send.get())
        static_cast<juce::ChangeBroadcaster*> (s)->removeChangeListener (this);
}

void SendGUI2::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    if (e.mods.isShiftDown())
    {
        if (auto* s = send.get())
        {
            // The active sends the render reads follow the mute.
            const juce::ScopedLock sl (findLock (this));
            s->setMuted (!s->isMuted());
        }

        // The gain a shift-drag moved stays one step of the history, as after any drag.
        if (e.getDistanceFromDragStartY() != 0)
            addUndoStepAll();
        // Skips the base handling, so the drag's undo step above has to be added by hand.
        return;
    }

    ToolbarSlider::mouseUp (e);
}

void SendGUI2::paintOverChildren (juce::Graphics& g)
{
    ToolbarSlider::paintOverChildren (g);

    // Drawn after the base class, so the veil also covers what that paints.
    if (auto* s = send.get(); s != nullptr && s->isMuted())
        g.fillAll (BriskoLook::getInstance()->shadowColour);
}

void SendGUI2::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == static_cast<juce::ChangeBroadcaster*> (send.get()))
    {
        repaint();
        return;
    }

    ToolbarSlider::changeListenerCallback (source);
}
