#pragma once

#include "ListItem.h"
#include "XmlAble.h"

/** A list item that is also persistent. */
class XmlAbleListItem : public virtual ListItem, public virtual XmlAble
{
public:
    ~XmlAbleListItem() override = default;
};
