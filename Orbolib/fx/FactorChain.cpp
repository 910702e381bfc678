/*
 * Keeps a cached product per node: updateFactor() multiplies the own factor by the enabled
 * parents' cached results, then recurses into the children.
 */
#include "FactorChain.h"

FactorChain::~FactorChain()
{
    for (auto* p : parents)
        p->children.removeAllInstancesOf (this);

    for (auto* c : children)
        c->parents.removeAllInstancesOf (this);
}

void FactorChain::setFactor (float newFactor)
{
    factor = newFactor;
    updateFactor();
}

void FactorChain::updateFactor()
{
    float f = factor;
    for (auto* p : parents)
        if (p->isEnabled())
            f *= p->getEffectiveFactor();

    effectiveFactor = f;

    // The children read effectiveFactor, so it is stored first: 0.5 under a parent at 0.5 passes
    // on 0.25.
    for (auto* c : children)
        c->updateFactor();

    sendChangeMessage();
}

void FactorChain::addParent (FactorChain* parent)
{
    if (parent == nullptr || parent == this || parents.contains (parent))
        return;

    parents.add (parent);
    parent->children.add (this);
    updateFactor();
}
