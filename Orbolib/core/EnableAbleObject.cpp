/*
 * Stores an on/off flag before broadcasting, so listeners read the new state.
 */
#include "EnableAbleObject.h"

void EnableAbleObject::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}
