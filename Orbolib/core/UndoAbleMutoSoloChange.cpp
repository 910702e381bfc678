/*
 * Records an item's muted flag at construction and switches between that and a new flag.
 */
#include "UndoAbleMutoSoloChange.h"
#include "MuteSoloItem.h"

// The opposite flag is fixed here, so a repeated perform sets the same value instead of toggling
// back.
UndoAbleMutoSoloChange::UndoAbleMutoSoloChange (MuteSoloItem& i)
    : UndoAbleMutoSoloChange (i, !i.isMuted())
{
}

UndoAbleMutoSoloChange::UndoAbleMutoSoloChange (MuteSoloItem& i, bool muted)
    : item (&i)
    , oldMuted (i.isMuted())
    , newMuted (muted)
{
}

bool UndoAbleMutoSoloChange::perform()
{
    return apply (newMuted);
}

bool UndoAbleMutoSoloChange::undo()
{
    return apply (oldMuted);
}

bool UndoAbleMutoSoloChange::apply (bool value)
{
    auto* i = item.get();
    if (i == nullptr)
        return false;

    i->setMuted (value);
    return true;
}
