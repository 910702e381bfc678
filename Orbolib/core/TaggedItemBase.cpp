/*
 * Compares entries by file path and type text, not by name or object identity.
 */
#include "TaggedItemBase.h"

TaggedItemBase::~TaggedItemBase() = default;

bool TaggedItemBase::equals (TaggedItemBase& other)
{
    return getFile().getFullPathName().equalsIgnoreCase (other.getFile().getFullPathName()) &&
           getType() == other.getType();
}
