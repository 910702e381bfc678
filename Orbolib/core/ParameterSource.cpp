/*
 * Collects the parameters one index at a time; an index without a parameter leaves a null entry.
 */
#include "ParameterSource.h"

juce::Array<Parameter*> ParameterSource::getParameters()
{
    juce::Array<Parameter*> result;
    const auto count = getNumParameters();
    result.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
        result.add (getParameter (i));

    return result;
}
