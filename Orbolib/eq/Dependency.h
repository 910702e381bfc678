#pragma once

#include <juce_core/juce_core.h>

class DependecyNode;

/** Something that must run after a node it depends on (a band reading another instance's side chain). */
class Dependency
{
public:
    virtual ~Dependency() = default;

    /** True when the node must be processed before this. */
    virtual bool dependsOn (const DependecyNode& node) const = 0;
};

/** A processing unit with dependencies (an EQ instance with its bands and listeners). */
class DependecyNode
{
public:
    virtual ~DependecyNode() = default;

    /** What depends on this node, in the order the node names them. */
    virtual juce::Array<Dependency*> getDependencies() const { return {}; }

    /** True when one of the dependencies depends on the other node. */
    bool dependsOn (const DependecyNode& other) const
    {
        for (auto* d : getDependencies())
            if (d != nullptr && d->dependsOn (other))
                return true;

        return false;
    }
};
