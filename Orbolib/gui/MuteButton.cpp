/*
 * Shows and flips the muted flag of the item the base class holds. The base calls refresh when the
 * item changes and toggle on a click; toggle goes through the undo history found from the button,
 * or sets the flag directly where there is none.
 */
#include "MuteButton.h"

#include "BriskoLook.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UndoAbleMutoSoloChange.h"

MuteButton::MuteButton (MuteSoloItem* i)
    : MuteSoloItemButton ("power", i)
{
    startFollowing();
}

void MuteButton::setMode (int newMode)
{
    mode = newMode;

    if (mode == 1)
        setIcon ("mute");
    else if (mode == 0)
        setIcon ("power");

    refresh();
}

void MuteButton::refresh()
{
    auto* i = getItem();
    if (i == nullptr)
        return;

    // For a muted item mode 1 is lit and mode 0 dark; other modes leave the toggle state alone.
    if (mode == 1)
        setToggleStateAndUpdate (i->isMuted());
    else if (mode == 0)
        setToggleStateAndUpdate (!i->isMuted());

    repaint();
}

void MuteButton::toggle (MuteSoloItem& i)
{
    if (auto* history = findHistory (this))
    {
        // A transaction of its own keeps this click out of the previous undo step.
        beginTransactionOn (*history, "toggle mute");
        history->perform (new UndoAbleMutoSoloChange (i, !i.isMuted()));
    }
    else
    {
        i.setMuted (!i.isMuted());
    }
}

void MuteButton::paintOverChildren (juce::Graphics& g)
{
    if (auto* i = getItem(); i != nullptr && i->isSoloed() && i->isMuted())
        g.fillAll (BriskoLook::getInstance()->accentColour.withAlpha (0.5f));

    MuteSoloItemButton::paintOverChildren (g);
}
