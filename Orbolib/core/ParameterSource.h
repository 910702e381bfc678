#pragma once

#include <juce_events/juce_events.h>

class Parameter;

/** Lists parameters for views and the host layer without telling who owns them. */
class ParameterSource : public virtual juce::ChangeBroadcaster
{
public:
    ~ParameterSource() override = default;

    virtual int getNumParameters() = 0;

    /** The parameter at the index, or null. */
    virtual Parameter* getParameter (int index) = 0;

    /** Every parameter, in index order. */
    juce::Array<Parameter*> getParameters();

private:
    // Views of a source hold it weakly; it can go while they live.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterSource)
};
