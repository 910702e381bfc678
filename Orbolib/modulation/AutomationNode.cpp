/*
 * Holds one breakpoint and computes the shape of the segment that leads to its next neighbour.
 * Neighbours are looked up in the loop's list on each call, so the answers follow the current list
 * order. The loop is held weakly, and without it the node has no neighbours and counts as
 * unselected. While the node is in its loop's list it also listens to the selection and keeps a
 * copy of its own state for drawing.
 */
#include "AutomationNode.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "AutomationLoop.h"

#include "Orbolib/core/TrashList.h"

#include <cmath>

AutomationNode::AutomationNode (AutomationLoop* ownerLoop, const juce::String& nodeName)
    : Marker (ownerLoop, nodeName)
    , loop (ownerLoop)
{
    curve.setValue (curve.getDefault());
    value.setValue (value.getDefault());
}

AutomationNode::~AutomationNode()
{
    // Otherwise the loop's selection would keep a pointer to a deleted listener.
    listenToSelection (false);
}

double AutomationNode::curveShape (int mode, double c, bool rising, double x)
{
    x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);

    switch (mode)
    {
        case linear:
            return x;
        case exponential:
            // The two forms mirror each other: at x = 0.5 the rising one gives 0.586 and the
            // falling one 0.414.
            return rising ? 2.0 - std::pow (2.0, 1.0 - x) : std::pow (2.0, x) - 1.0;
        case flex:
            // At x = 0.5 the result equals c: for c = 0.8 it is 0.5 / (0.125 + 0.5) = 0.8. A c of
            // 0.5 gives a straight line. A c of 0 would divide by zero, and the curve parameter's
            // declared range of 0.01 to 0.99 leaves it out.
            return x / ((x - 1.0) * (1.0 - 1.0 / c) + x);
        case sine:
            return (std::cos (juce::MathConstants<double>::pi * x - juce::MathConstants<double>::pi) + 1.0) /
                   2.0;
        // A shape of 0 keeps the level of this node up to the next one.
        default:
            return 0.0;
    }
}

double AutomationNode::getCurveShape (bool rising, double x) const
{
    return curveShape (mode, curve.getValue(), rising, x);
}

bool AutomationNode::setValue (float v)
{
    // Clamping comes before the comparison, so 1.5 on a node already at 1.0 is no change and sends
    // no message.
    const double clamped = juce::jlimit (0.0, 1.0, (double)v);
    if (clamped == value.getValue())
        return false;

    value.setValue (clamped);
    sendChangeMessage();
    return true;
}

void AutomationNode::setCurveAmount (double v)
{
    curve.setValue (v);
    sendChangeMessage();
}

void AutomationNode::setMode (int newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    sendChangeMessage();
}

AutomationLoop* AutomationNode::getLoop() const
{
    return loop.get();
}

void AutomationNode::setLoop (AutomationLoop* newLoop)
{
    loop = newLoop;
    setOwnerPart (newLoop);
}

AutomationNode* AutomationNode::getNextNode() const
{
    auto* l = loop.get();
    if (l == nullptr)
        return nullptr;

    const int i = l->indexOf (this);
    // Without the check, a node outside the list would have index -1 and get node 0 as its next.
    return i < 0 ? nullptr : l->getNode (i + 1);
}

AutomationNode* AutomationNode::getPreviousNode() const
{
    auto* l = loop.get();
    if (l == nullptr)
        return nullptr;

    const int i = l->indexOf (this);
    return i <= 0 ? nullptr : l->getNode (i - 1);
}

double AutomationNode::getNextPosition() const
{
    if (auto* next = getNextNode())
        return next->getPosition();

    return 1.0;
}

float AutomationNode::getNextValue() const
{
    if (auto* next = getNextNode())
        return (float)next->getValue();

    return (float)getValue();
}

bool AutomationNode::isSelected() const
{
    auto* l = loop.get();
    // The selection stores non-const pointers; the cast serves the lookup only.
    return l != nullptr && l->getNodeSelection().isSelected (const_cast<AutomationNode*> (this));
}

void AutomationNode::listenToSelection (bool shouldListen)
{
    if (shouldListen == listeningToSelection)
        return;

    if (auto* l = loop.get())
    {
        if (shouldListen)
            l->getNodeSelection().addChangeListener (this);
        else
            l->getNodeSelection().removeChangeListener (this);
    }

    // The flag stays false when there is no loop to register with, so a later call can still
    // register.
    listeningToSelection = shouldListen && loop != nullptr;
}

void AutomationNode::listChanged (List* newList)
{
    // Leaving the list, or joining one that is not the node's loop, ends the listening.
    listenToSelection (newList != nullptr && newList == dynamic_cast<List*> (loop.get()));
}

void AutomationNode::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* l = loop.get();
    if (l == nullptr || source != &l->getNodeSelection())
    {
        // Messages from other sources than the selection are the marker's to handle.
        Marker::changeListenerCallback (source);
        return;
    }

    // The selection tells each listening node about each change, so the message below goes out
    // even if this node's own state stayed the same.
    selected = isSelected();
    sendChangeMessage();
}

void AutomationNode::writeXml (juce::XmlElement* element, int)
{
    if (element == nullptr)
        return;

    element->setAttribute ("minpos", getMinimum());
    element->setAttribute ("maxpos", getMaximum());
    element->setAttribute ("pos", getPosition());
    element->setAttribute ("value", value.getValue());
    element->setAttribute ("fixed", fixed ? 1 : 0);
    element->setAttribute ("curve", curve.getValue());
    element->setAttribute ("mode", mode);
}

namespace
{
// Non-finite numbers from a file are ignored: the fallback stands.
double finiteAttribute (const juce::XmlElement& e, const char* name, double fallback)
{
    const double v = readStoredNumber (e, name, fallback);
    return std::isfinite (v) ? v : fallback;
}
} // namespace

void AutomationNode::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    setSnap (false);

    double lo = finiteAttribute (*element, "minpos", 0.0);
    double hi = finiteAttribute (*element, "maxpos", 0.0);
    // Reversed limits are swapped, so the minimum is never above the maximum.
    if (hi < lo)
        std::swap (lo, hi);

    setMinimum (lo);
    setMaximum (hi);
    setPosition (true, finiteAttribute (*element, "pos", 0.0));

    setValue ((float)finiteAttribute (*element, "value", 0.0));
    fixed = element->getBoolAttribute ("fixed", false);
    curve.setValue (finiteAttribute (*element, "curve", 0.0));
    // The curve was set directly, without setCurveAmount() and its message. setMode() below sends
    // its own only when the mode differs; a missing mode attribute keeps the current mode.
    sendChangeMessage();
    setMode (element->getIntAttribute ("mode", mode));
}
