/*
 * Keeps breakpoint nodes in order of position, reports edits to the loop listeners and samples the
 * curve into tables. Insertion picks the sorted place itself, but moving a node does not reorder
 * the list until sortNodes() runs. Changes of a node or its value parameter reach the listeners
 * through changeListenerCallback(), insertions and removals through an async update, and a reload
 * calls them directly.
 */
#include "AutomationLoop.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "LoopSegmentGUI.h"

#include "Orbolib/core/OrboHistory.h"

#include <algorithm>
#include <cmath>

AutomationLoop::AutomationLoop() = default;

AutomationLoop::~AutomationLoop()
{
    cancelPendingUpdate();

    // The nodes go first, while the selection they listen to still exists.
    juce::Array<ListItem*> doomed;
    // The list is emptied before the first delete, so code that runs during the deletions finds no
    // half-deleted neighbours in it.
    doomed.swapWith (items);

    for (int i = doomed.size(); --i >= 0;)
        if (auto* node = dynamic_cast<AutomationNode*> (doomed.getUnchecked (i)))
        {
            node->removeChangeListener (this);
            node->getValueParameter().removeChangeListener (this);
            delete node;
        }
}

void AutomationLoop::notifyLoopListeners()
{
    // Counting down with the range-checked operator[] lets a listener remove itself or others
    // during its callback: an index past the end gives null and is skipped.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->loopChanged();
}

juce::Component* AutomationLoop::createSegmentComponent (AutomationNode* node)
{
    return new LoopSegmentGUI (node);
}

void AutomationLoop::notifyNodeMoved (AutomationNode* node)
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->nodeMoved (node);
}

void AutomationLoop::notifyNodeClicked (AutomationNode* node, const juce::MouseEvent& event)
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->nodeClicked (node, event);
}

AutomationNode* AutomationLoop::createNode (const juce::XmlElement*)
{
    return new AutomationNode (this);
}

int AutomationLoop::compareNodes (AutomationNode* a, AutomationNode* b)
{
    const double pa = a->getPosition();
    const double pb = b->getPosition();
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// The requested index is ignored, since the position alone decides the place. Items that are not
// automation nodes, or are already in the list, are left alone.
void AutomationLoop::insertItem (ListItem* item, int)
{
    auto* node = dynamic_cast<AutomationNode*> (item);
    if (node == nullptr || items.contains (item))
        return;

    // The loop is set before the node joins the list, because the node's listChanged() follows the
    // selection only when the new list is its own loop.
    node->setLoop (this);
    node->addChangeListener (this);
    node->getValueParameter().addChangeListener (this);

    // The search juce::Array uses for sorted adding: equal nodes stay in front of the new one.
    int s = 0, e = items.size();
    // Adding 0.3 to 0.1, 0.3, 0.5: half is 1 and that node is not greater, so s becomes 1; the
    // next pass finds an equal node there and s ends at 2, behind it.
    while (s < e)
    {
        auto* first = dynamic_cast<AutomationNode*> (items.getUnchecked (s));
        if (compareNodes (node, first) == 0)
        {
            ++s;
            break;
        }

        const int half = (s + e) / 2;
        // Only one candidate is left, so the new node goes directly before or after it.
        if (half == s)
        {
            if (compareNodes (node, first) >= 0)
                ++s;
            break;
        }

        if (compareNodes (node, dynamic_cast<AutomationNode*> (items.getUnchecked (half))) >= 0)
            s = half;
        else
            e = half;
    }

    XmlAbleList<AutomationNode>::insertItem (item, s);
    sendChangeMessage();
    // Async updates coalesce, so a burst of insertions tells the loop listeners once.
    triggerAsyncUpdate();
}

void AutomationLoop::removeItem (ListItem* item)
{
    if (auto* node = dynamic_cast<AutomationNode*> (item))
    {
        node->removeChangeListener (this);
        node->getValueParameter().removeChangeListener (this);
        // A selection holds plain pointers: a removed node must not stay behind in it.
        nodeSelection.deselect (node);
    }

    XmlAbleList<AutomationNode>::removeItem (item);
    sendChangeMessage();
    triggerAsyncUpdate();
}

void AutomationLoop::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("length", length);
    XmlAbleList<AutomationNode>::writeXml (element, xmlFlags);
}

void AutomationLoop::readXml (const juce::XmlElement* element, int, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // A missing, non-finite, zero or negative length leaves the current one; growToFit() divides
    // by the length, so it has to stay positive.
    const double l = readStoredNumber (*element, "length", length);
    if (std::isfinite (l) && l > 0.0)
        length = l;

    if (nodeSelection.getNumSelected() > 0)
        nodeSelection.deselectAll();

    // Null or an undo manager of another type gives no history, and then the old nodes are deleted
    // for good instead of going to the trash.
    auto* history = dynamic_cast<OrboHistory*> (undoManager);

    for (int i = size(); --i >= 0;)
    {
        auto* item = getItem (i);
        if (history != nullptr)
        {
            item->removeToTrash (history);
        }
        else
        {
            item->moveToList (nullptr, -1, nullptr);
            delete item;
        }
    }

    int count = 0;
    for (auto* child : element->getChildIterator())
    {
        // A maxNodes of 0 means no limit. Children that yield no node do not count towards it.
        if (maxNodes > 0 && count >= maxNodes)
            break;

        if (createItemFromXml (history, child, XmlFlags::fullState) != nullptr)
            ++count;
    }

    // Called directly, so the loop listeners see the reloaded curve before this method returns.
    notifyLoopListeners();
    sendChangeMessage();
}

void AutomationLoop::addNode (bool snap, juce::UndoManager* undoManager, float value, float position)
{
    if (maxNodes != 0 && size() >= maxNodes)
        return;

    auto* node = createNode (nullptr);
    node->setSnap (snap);
    // The position must be set before the node joins the list, because insertItem() sorts by it.
    node->setPosition (true, position);
    node->setValue (value);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("add node");

    node->moveToList (this, -1, undoManager);
}

void AutomationLoop::sortNodes()
{
    // Sorting the array in place, without removing and inserting, leaves the selection and the
    // listener registrations as they are.
    std::stable_sort (
        items.begin(), items.end(),
        [] (ListItem* a, ListItem* b)
        { return compareNodes (dynamic_cast<AutomationNode*> (a), dynamic_cast<AutomationNode*> (b)) < 0; });
    sendChangeMessage();
}

void AutomationLoop::growToFit()
{
    if (size() == 0)
        return;

    auto* first = getNode (0);
    auto* last = getNode (size() - 1);
    if (first == nullptr || last == nullptr)
        return;

    const double p0 = first->getPosition();
    const double pL = last->getPosition();
    // With length 4 and nodes from 0.1 to 1.0 the span is 0.9 * 1.2 * 4 = 4.32, so the loop grows.
    // If the nodes cover less than 1/1.2 of the loop, the span is shorter than the length and
    // nothing changes.
    const float span = juce::jmax (0.1f, (float)(pL - p0) * 1.2f * (float)length);

    if (span <= length)
        return;

    const double oldLength = length;
    length = span;

    for (int i = 0; i < size(); ++i)
    {
        auto* node = getNode (i);
        if (node == nullptr)
            continue;

        // The first node moves to 0, which is why p0 was read before the loop. In the example
        // above the last node lands at 0.9 * 4 / 4.32 = 0.833, still 3.6 beats after the first.
        node->setPosition (false, (node->getPosition() - p0) * (oldLength / length));
        node->sendChangeMessage();
    }
}

void AutomationLoop::renderToTable (double* table, int n) const
{
    if (table == nullptr || n <= 0 || size() < 2)
        return;

    for (int i = 0; i + 1 < size(); ++i)
    {
        auto* a = getNode (i);
        auto* b = getNode (i + 1);
        const double pa = a->getPosition();
        const double pb = b->getPosition();

        // Positions come from files clamped only to their own limits, and neighbours may be
        // unsorted after a drag: only an ordered pair inside the table is written.
        if (!std::isfinite (pa) || !std::isfinite (pb))
            continue;

        // The end is exclusive: with n = 100, nodes at 0.25 and 0.5 fill entries 25 to 49, and
        // entry 50 belongs to the next segment.
        const int start = (int)(juce::jlimit (0.0, 1.0, pa) * n);
        const int end = juce::jmin (n, (int)(juce::jlimit (0.0, 1.0, pb) * n));
        if (end <= start)
            continue;

        const int len = end - start;
        const double va = a->getValue();
        const double vb = b->getValue();

        for (int j = 0; j < len; ++j)
            table[start + j] = 1.0 - va - a->getCurveShape (va < vb, (double)j / len) * (vb - va);
    }
}

void AutomationLoop::changeListenerCallback (juce::ChangeBroadcaster*)
{
    notifyLoopListeners();
}

void AutomationLoop::handleAsyncUpdate()
{
    notifyLoopListeners();
}
