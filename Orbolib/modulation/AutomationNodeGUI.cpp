/*
 * Draws one automation node as a draggable ellipse and turns mouse gestures into changes of the
 * node's value, position and selection. A press stores the start state of every handle in the
 * editor, a drag moves nodes by the total distance from those starts, and the release writes one
 * undo transaction. Changes flow back through change messages, on which the handle places itself
 * again. The node is held weakly and looked up anew in each callback, so a handle that outlives
 * its node does nothing.
 */
#include "AutomationNodeGUI.h"
#include "AutomationLoop.h"
#include "AutomationLoopGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

#include <cmath>
#include <utility>

namespace
{
// Restored or grown positions may lie anywhere; a handle is drawn inside the editor.
double drawable (double v)
{
    // The finite test comes first because a limit lets NaN through. 1.3 is drawn at 1.0, while NaN
    // and both infinities go to 0.0.
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}

/** A node's position from a drag start to its end, in loop units. The position parameter's limits
    follow the neighbours during a drag, so its normalised undo would restore another place. */
class NodePositionChange : public juce::UndoableAction
{
public:
    NodePositionChange (AutomationNode& n, double before, double after)
        : node (&n)
        , oldPosition (before)
        , newPosition (after)
    {
    }

    // The first call only reports whether the node still exists; later calls are redos and do set
    // the position again.
    bool perform() override
    {
        // The drag has already put the node there.
        if (std::exchange (firstPerform, false))
            return node != nullptr;
        return apply (newPosition);
    }
    bool undo() override { return apply (oldPosition); }

private:
    // Shared by undo and redo. It answers false once the node is gone, since there is nothing left
    // to restore.
    bool apply (double position)
    {
        auto* n = node.get();
        if (n == nullptr)
            return false;

        // The node is itself the position parameter, so the qualified call sets the position.
        // Plain setValue on a node sets its value, as moveNode() does.
        n->Parameter::setValue (position);
        n->sendChangeMessage();
        // The restored position may lie on the other side of a neighbour, so the loop is put back
        // in order.
        if (auto* l = n->getLoop())
            l->sortNodes();
        return true;
    }

    juce::WeakReference<AutomationNode> node;
    double oldPosition, newPosition;
    bool firstPerform = true;
};
} // namespace

AutomationNodeGUI::AutomationNodeGUI (AutomationNode* n, AutomationLoopGUI& e)
    : node (n)
    , editor (e)
{
    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    // The starts are filled here so that moveNode() has a valid base even before the first
    // rememberStart(). Position changes arrive from the node and value changes from its value
    // parameter, hence two registrations, both undone in the destructor.
    if (n != nullptr)
    {
        startValue = n->getValue();
        startPosition = n->getPosition();
        n->addChangeListener (this);
        n->getValueParameter().addChangeListener (this);
    }
}

AutomationNodeGUI::~AutomationNodeGUI()
{
    if (auto* n = node.get())
    {
        n->removeChangeListener (this);
        n->getValueParameter().removeChangeListener (this);
    }
}

void AutomationNodeGUI::updateBounds()
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (l == nullptr)
        return;

    // Half the size is subtracted to centre the handle: with a size of 9 and a width of 400,
    // position 0.5 gives x = 200 - 4 = 196. Values grow downwards, so value 1 lies at the bottom
    // edge, which matches the sign of the drag distance in mouseDrag().
    const int s = juce::jmax (1, l->handleSize);
    const int x = juce::roundToInt (editor.getWidth() * drawable (n->getPosition())) - s / 2;
    const int y = juce::roundToInt (editor.getHeight() * drawable (n->getValue())) - s / 2;
    setBounds (x, y, s, s);
}

void AutomationNodeGUI::rememberStart()
{
    if (auto* n = node.get())
    {
        startValue = n->getValue();
        startPosition = n->getPosition();
    }
}

// Works from the stored start, not from the current state, so repeated calls during one drag do
// not add up. The return value covers the position alone; a change of value is told only through
// valueChanged.
bool AutomationNodeGUI::moveNode (double valueDelta, double positionDelta, bool snap, bool* valueChanged)
{
    // Cleared before the early return, so the caller reads a defined result even when the node has
    // no loop.
    if (valueChanged != nullptr)
        *valueChanged = false;

    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (l == nullptr)
        return false;

    n->setSnap (snap);

    // The previous node may have moved since the last call, so the lower limit is taken afresh
    // before the position is set.
    if (!n->isFixed())
        if (auto* previous = n->getPreviousNode())
            n->setMinimum (previous->getPosition());

    const bool changedValue = n->setValue ((float)juce::jlimit (0.0, 1.0, startValue + valueDelta));
    if (valueChanged != nullptr)
        *valueChanged = changedValue;

    const float p = (float)(startPosition + positionDelta);
    // Clamping is dropped only for a free node that reaches 1 or more in a loop with growOnDrag. A
    // start of 0.9 and a delta of 0.2 give 1.1, which is passed on unclamped; mouseUp() then lets
    // the loop grow to fit.
    const bool clamp = !(p >= 1.0f && !n->isFixed() && l->growOnDrag);
    const bool changedPosition = n->setPosition (clamp, p);

    n->sendChangeMessage();
    return changedPosition;
}

void AutomationNodeGUI::paint (juce::Graphics& g)
{
    auto* n = node.get();
    if (n == nullptr || n->getLoop() == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    g.setColour (n->isSelected() ? look.accentColour : juce::Colours::white);
    g.fillEllipse (getLocalBounds().toFloat());
}

void AutomationNodeGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* n = node.get();
    if (n == nullptr)
        return;

    if (source == static_cast<juce::ChangeBroadcaster*> (n) ||
        source == static_cast<juce::ChangeBroadcaster*> (&n->getValueParameter()))
        updateBounds();

    if (n->getLoop() != nullptr)
        repaint();
}

void AutomationNodeGUI::mouseDown (const juce::MouseEvent& e)
{
    // Reset first, so that a press refused below also makes the following drag and release do
    // nothing. The editor's size is checked because mouseDrag() divides by it.
    dragging = false;
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (l == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0)
        return;

    dragging = true;
    toFront (false);
    // The selection's answer must be kept and handed back on release, where it completes the
    // click.
    selectOnMouseUp = l->getNodeSelection().addToSelectionOnMouseDown (n, e.mods);

    // All handles record their start, not just the selected ones, because the ripple in
    // mouseDrag() can move unselected nodes too.
    for (int i = 0; i < editor.getNumNodeHandles(); ++i)
        editor.getNodeHandle (i)->rememberStart();

    for (int i = 0; i < l->size(); ++i)
        if (auto* other = l->getNode (i))
            other->getValueParameter().rememberNormalisedStart();
}

void AutomationNodeGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (!dragging || l == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0)
        return;

    // Distances are measured from the press and scaled to the editor: 50 pixels to the right in a
    // width of 400 is a positionDelta of 0.125.
    double valueDelta = (double)(e.getDistanceFromDragStartY()) / editor.getHeight();
    double positionDelta = (double)(e.getDistanceFromDragStartX()) / editor.getWidth();
    const bool snap = e.mods.isRightButtonDown();

    bool valueChanged = false;
    const bool positionChanged = moveNode (valueDelta, positionDelta, snap, &valueChanged);
    // The grabbed node leads: while it can't move, the rest of the selection stays put as well.
    if (!valueChanged && !positionChanged)
        return;

    for (int i = editor.getNumNodeHandles(); --i >= 0;)
        if (auto* handle = editor.getNodeHandle (i);
            handle != this && handle->getNode() != nullptr && handle->getNode()->isSelected())
            handle->moveNode (valueDelta, positionDelta, snap);

    if (positionChanged)
    {
        // The ripple carries over only the directions the loop follows. With followTime on and
        // followValue off, a drag of 0.125 and 0.3 shifts the later nodes by 0.125 and leaves
        // their values alone.
        if (!l->followTime)
            positionDelta = 0.0;
        if (!l->followValue)
            valueDelta = 0.0;

        if (positionDelta != 0.0 || valueDelta != 0.0)
        {
            // Only handles behind the grabbed one in the editor's order follow. Selected ones are
            // left out because they have already moved above.
            bool after = false;
            for (int i = 0; i < editor.getNumNodeHandles(); ++i)
            {
                auto* handle = editor.getNodeHandle (i);
                if (handle == this)
                    after = true;
                else if (after && handle->getNode() != nullptr && !handle->getNode()->isSelected())
                    handle->moveNode (valueDelta, positionDelta, false);
            }
        }
    }

    l->notifyNodeMoved (n);
    l->sortNodes();
}

void AutomationNodeGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (!dragging || l == nullptr)
        return;

    dragging = false;
    // Judged by where the pointer ends: a drag that returns to its starting pixel counts as a
    // click and writes no undo steps.
    const bool moved = juce::roundToInt (e.getDistanceFromDragStart()) > 0;

    if (!moved)
        l->getNodeSelection().addToSelectionOnMouseUp (n, e.mods, false, selectOnMouseUp);

    if (moved)
    {
        if (auto* history = findHistory (this))
        {
            // One transaction spans all handles, rippled ones included, so a single undo takes
            // back the whole drag.
            beginTransactionOn (*history, "nodes moved");

            for (int i = 0; i < editor.getNumNodeHandles(); ++i)
            {
                auto* handle = editor.getNodeHandle (i);
                auto* other = handle->getNode();
                if (other == nullptr)
                    continue;

                // Value and position are recorded separately: the value through its parameter, the
                // position in loop units and only if it differs from the handle's start.
                other->getValueParameter().addUndoStep (history);
                if (other->getPosition() != handle->startPosition)
                    history->perform (
                        new NodePositionChange (*other, handle->startPosition, other->getPosition()));
            }
        }

        l->notifyNodeMoved (n);
    }
    else
    {
        l->notifyNodeClicked (n, e);
    }

    // The node is read again because the notifications above run other code, which may have
    // deleted it or taken it out of this loop.
    if (l->growOnDrag && node != nullptr && node->getLoop() == l)
        l->growToFit();
}

void AutomationNodeGUI::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* n = node.get();
    // A fixed node is part of the curve's frame (a map's ends): it is never removed here.
    if (n == nullptr || n->getLoop() == nullptr || n->isFixed() || editor.getWidth() <= 0 ||
        editor.getHeight() <= 0)
        return;

    // Without a history nothing is removed, since the removal is made only as an undoable step.
    if (auto* history = findHistory (this))
    {
        beginTransactionOn (*history, "remove node");
        n->removeToTrash (history);
    }
}
