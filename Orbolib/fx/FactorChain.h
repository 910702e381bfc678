#pragma once

#include <juce_events/juce_events.h>

/**
    A factor that can depend on other factor chains: its effective factor is its own times the
    effective factor of every enabled parent, and a change passes on to every child.
*/
class FactorChain : public juce::ChangeBroadcaster
{
public:
    FactorChain() = default;

    /** Leaves every parent's child list and every child's parent list. */
    ~FactorChain() override;

    void setFactor (float newFactor);
    void updateFactor();

    void addParent (FactorChain* parent);

    float getFactor() const { return factor; }
    float getEffectiveFactor() const { return effectiveFactor; }

    void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled; }
    bool isEnabled() const { return enabled; }

private:
    bool enabled = true;
    juce::Array<FactorChain*> parents;
    juce::Array<FactorChain*> children;
    float factor = 1.0f;
    float effectiveFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (FactorChain)
};
