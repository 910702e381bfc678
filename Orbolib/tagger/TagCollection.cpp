/*
 * Deletes the tags while the collection's base classes are still intact.
 */
#include "TagCollection.h"

TagCollection::~TagCollection()
{
    clear (true);
}
