#pragma once

#include "Orbolib/core/Object.h"

/**
    An object that can take the whole state of another of its kind; the undo action of markers and
    regions applies old and new states with it.
*/
template <class T> class CopyableObject : public virtual Object
{
public:
    ~CopyableObject() override = default;

    /** Takes the other's whole state. */
    virtual void copyFrom (const T& other) { (void) other; }

    /** Called right after an undo applied the old state. */
    virtual void afterUndo() {}

    /** Called right after a perform or redo applied the new state. */
    virtual void afterPerform() {}
};
