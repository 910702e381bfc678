#pragma once

#include "SimpleOwnedList.h"

/** The history's list of removed items; they keep their whole state so that undo can bring them back. */
class TrashList : public SimpleOwnedList
{
public:
    ~TrashList() override = default;

    /** Deletes everything in the trash, last first, telling no listener. */
    using SimpleOwnedList::deleteAllItems;
};
