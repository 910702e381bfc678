#pragma once

#include <juce_core/juce_core.h>

/** An object with a length in its own units. */
class Length
{
public:
    virtual ~Length() = default;
    virtual double getLength() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Length)
};
