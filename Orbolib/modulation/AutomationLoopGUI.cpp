/*
 * Shows an automation loop as one handle and one segment component per node and turns mouse input
 * into edits. The loop's change message runs rebuild(), which matches the components to the nodes
 * and then lays them out; a resize only lays them out. A double click adds a node to the loop
 * alone, and its handle follows with the loop's change message. The lasso works on the loop's own
 * selection. Handles, segments and cached nodes share one index per node and must be changed
 * together.
 */
#include "AutomationLoopGUI.h"
#include "AutomationNodeGUI.h"
#include "LoopSegmentGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

AutomationLoopGUI::AutomationLoopGUI (AutomationLoop* l)
    : loop (l)
{
    // The lasso must not take the mouse events that drive it, and staying on top keeps it above
    // the handles that later rebuilds add.
    lasso.setInterceptsMouseClicks (false, false);
    lasso.setAlwaysOnTop (true);
    addChildComponent (lasso);

    if (l != nullptr)
        l->addChangeListener (this);

    rebuild();
}

AutomationLoopGUI::~AutomationLoopGUI()
{
    cancelPendingUpdate();

    if (auto* l = loop.get())
        l->removeChangeListener (this);

    // The handles were given a reference to this editor, so they go while it is still whole.
    segments.clear();
    nodeHandles.clear();
}

juce::Colour AutomationLoopGUI::backgroundColour()
{
    return BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f);
}

juce::Component* AutomationLoopGUI::createSegmentComponent (AutomationNode* node)
{
    auto* l = loop.get();
    return l != nullptr ? l->createSegmentComponent (node) : nullptr;
}

int AutomationLoopGUI::indexOfSegment (const juce::Component* segment) const
{
    for (int i = 0; i < segments.size(); ++i)
        if (segments.getUnchecked (i) == segment)
            return i;

    return -1;
}

void AutomationLoopGUI::rebuild()
{
    juce::Array<AutomationNode*> current;
    if (auto* l = loop.get())
        for (int i = 0; i < l->size(); ++i)
            if (auto* node = l->getNode (i))
                current.add (node);

    // The cache is weak: a node deleted and another made at its address is a change, not the same node.
    bool allLive = true;
    for (auto& cached : cachedNodes)
        allLive = allLive && cached.get() != nullptr;

    bool same = allLive && current.size() == cachedNodes.size();
    for (int i = 0; same && i < current.size(); ++i)
        same = cachedNodes.getReference (i).get() == current.getUnchecked (i);

    if (!same)
    {
        // The same live nodes in another order (a drag past a neighbour) keep their handles, so a
        // drag in progress goes on to its mouse-up.
        juce::Array<int> order;
        if (allLive && current.size() == cachedNodes.size() && nodeHandles.size() == current.size() &&
            segments.size() == current.size())
        {
            // Finds the old index of each node in its new place: A, B, C turned into B, A, C gives
            // 1, 0, 2. Each old index is used once, so no handle can end up in two places.
            for (auto* node : current)
            {
                int found = -1;
                for (int j = 0; j < cachedNodes.size() && found < 0; ++j)
                    if (cachedNodes.getReference (j).get() == node && !order.contains (j))
                        found = j;

                // A node without an old entry leaves the order too short, which leads to the full
                // rebuild below.
                if (found < 0)
                    break;
                order.add (found);
            }
        }

        if (order.size() == current.size() && !current.isEmpty())
        {
            juce::Array<AutomationNodeGUI*> oldHandles;
            juce::Array<juce::Component*> oldSegments;
            for (int i = 0; i < nodeHandles.size(); ++i)
            {
                oldHandles.add (nodeHandles.getUnchecked (i));
                oldSegments.add (segments.getUnchecked (i));
            }

            // Passing false releases the components without deleting them. The order holds each
            // old index exactly once, so each component is owned again after the loop.
            nodeHandles.clearQuick (false);
            segments.clearQuick (false);
            for (int index : order)
            {
                nodeHandles.add (oldHandles.getUnchecked (index));
                segments.add (oldSegments.getUnchecked (index));
            }
        }
        else
        {
            segments.clear();
            nodeHandles.clear();

            for (auto* node : current)
            {
                auto* segment = createSegmentComponent (node);
                // A null segment is added too, so that segment and handle indexes stay in step.
                segments.add (segment);
                if (segment != nullptr)
                    addAndMakeVisible (segment);

                auto* handle = new AutomationNodeGUI (node, *this);
                nodeHandles.add (handle);
                addAndMakeVisible (handle);
            }
        }

        cachedNodes.clearQuick();
        for (auto* node : current)
            cachedNodes.add (node);
    }

    // The layout also runs when the nodes are the same, because a moved node sends the same
    // message and needs new bounds.
    handleAsyncUpdate();
}

void AutomationLoopGUI::handleAsyncUpdate()
{
    if (!hasArea())
        return;

    for (auto* segment : segments)
        if (auto* s = dynamic_cast<LoopSegmentGUI*> (segment))
            s->updateBounds();

    for (auto* handle : nodeHandles)
        handle->updateBounds();

    repaint();
}

void AutomationLoopGUI::resized()
{
    handleAsyncUpdate();
}

void AutomationLoopGUI::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour());
}

void AutomationLoopGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* l = loop.get(); l != nullptr && source == static_cast<juce::ChangeBroadcaster*> (l))
        rebuild();
}

void AutomationLoopGUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* l = loop.get();
    if (l == nullptr || !hasArea())
        return;

    // In an editor of 300 x 200, a click at 75, 50 gives position 0.25 and value 0.25, which is a
    // level of 0.75.
    const float position = (float)e.x / (float)getWidth();
    const float value = (float)e.y / (float)getHeight();
    // The right button makes the new node snap. The value goes before the position; both are
    // floats, so the compiler would not notice a swap.
    l->addNode (e.mods.isRightButtonDown(), findHistory (this), value, position);
}

void AutomationLoopGUI::mouseDown (const juce::MouseEvent& e)
{
    if (loop == nullptr || !hasArea() || !e.mods.isLeftButtonDown())
        return;

    lasso.beginLasso (e, this);
    lassoActive = true;
}

void AutomationLoopGUI::mouseDrag (const juce::MouseEvent& e)
{
    if (!lassoActive)
        return;

    // The loop can go away or the editor collapse in mid-drag. The lasso then ends at once, and
    // further drag events do nothing until the next press.
    if (loop == nullptr || !hasArea())
    {
        lasso.endLasso();
        lassoActive = false;
        return;
    }

    lasso.dragLasso (e);
}

void AutomationLoopGUI::mouseUp (const juce::MouseEvent& e)
{
    if (!lassoActive)
        return;

    lasso.endLasso();
    lassoActive = false;

    // A press and release on the spot is a click on the background and clears the selection; after
    // a real drag the lasso's choice stays.
    if (auto* l = loop.get(); l != nullptr && juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        l->getNodeSelection().deselectAll();
}

juce::SelectedItemSet<AutomationNode*>& AutomationLoopGUI::getLassoSelection()
{
    if (auto* l = loop.get())
        return l->getNodeSelection();

    // A reference has to be returned even without a loop. This set is shared by all such editors,
    // so it is emptied on each call.
    static juce::SelectedItemSet<AutomationNode*> none;
    none.deselectAll();
    return none;
}

void AutomationLoopGUI::findLassoItemsInArea (juce::Array<AutomationNode*>& results,
                                              const juce::Rectangle<int>& area)
{
    for (auto* handle : nodeHandles)
    {
        auto* node = handle->getNode();
        const auto b = handle->getBounds();
        // Only handles that lie wholly inside count: one from x = 90 to 106 is not picked by a
        // lasso that ends at 100.
        if (node != nullptr && b.getX() >= area.getX() && b.getY() >= area.getY() &&
            b.getRight() <= area.getRight() && b.getBottom() <= area.getBottom())
            results.add (node);
    }
}
