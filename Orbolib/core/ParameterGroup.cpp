/*
 * Callers with no group above them all share one static object, built on first use.
 */
#include "ParameterGroup.h"
#include "ComponentSearch.h"

ParameterGroup& findParameterGroup (const juce::Component* component)
{
    if (auto* group = findAbove<ParameterGroup> (component))
        return *group;

    static ParameterGroup defaultGroup;
    return defaultGroup;
}
