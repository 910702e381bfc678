/*
 * Replaces an identity and notifies listeners only when it differs.
 */
#include "IdObject.h"

void IdObject::setId (const juce::Uuid& newId)
{
    if (newId == id)
        return;

    id = newId;
    sendChangeMessage();
}

void IdObject::renewId()
{
    setId (juce::Uuid());
}
