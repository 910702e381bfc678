#pragma once

#include "OwnedList.h"

/** The concrete owning list of plain list items. */
class SimpleOwnedList : public OwnedList<ListItem>
{
public:
    ~SimpleOwnedList() override = default;
};
