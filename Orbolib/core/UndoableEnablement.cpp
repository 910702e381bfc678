/*
 * Stores the enabled flag found at construction beside the requested one, and apply writes
 * whichever perform or undo passes it.
 */
#include "UndoableEnablement.h"

UndoableEnablement::UndoableEnablement (EnableAbleObject& o, bool flag)
    : object (&o)
    , oldFlag (o.isEnabled())
    , newFlag (flag)
{
}

bool UndoableEnablement::perform()
{
    return apply (newFlag);
}

bool UndoableEnablement::undo()
{
    return apply (oldFlag);
}

bool UndoableEnablement::apply (bool flag)
{
    auto* o = object.get();
    if (o == nullptr)
        return false;

    o->setEnabled (flag);
    return true;
}
