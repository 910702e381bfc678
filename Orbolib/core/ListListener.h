#pragma once

class List;
class ListItem;

/** Told when an owning list takes an item in or lets it go. */
class ListListener
{
public:
    virtual ~ListListener() = default;
    virtual void itemAdded (List* list, ListItem* item) = 0;
    virtual void itemRemoved (List* list, ListItem* item) = 0;
};
