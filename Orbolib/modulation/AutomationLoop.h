#pragma once

#include "AutomationLoopListener.h"
#include "AutomationNode.h"

#include "Orbolib/audiodata/Sequence.h"
#include "Orbolib/core/XmlAbleList.h"

class LoopSegmentGUI;

/**
    A breakpoint curve: nodes sorted by position over a length in beats. Envelopes, value maps and
    LFO shapes are loops; value maps render them into tables.
*/
class AutomationLoop : public Sequence,
                       public juce::AsyncUpdater,
                       public XmlAbleList<AutomationNode>,
                       public juce::ChangeListener
{
    ORBO_XMLABLE (AutomationLoop)

public:
    AutomationLoop();
    ~AutomationLoop() override;

    double getLength() const override { return length; }
    void setLength (double newLength) { length = newLength; }

    virtual void sendLoopChanged() { notifyLoopListeners(); }

    /** Every listener's loopChanged, last registered first. */
    virtual void notifyLoopListeners();

    /** A new editor of the segment starting at the node (a LoopSegmentGUI); the caller owns it. */
    virtual juce::Component* createSegmentComponent (AutomationNode* node);

    /** Every listener's nodeMoved, last registered first. */
    void notifyNodeMoved (AutomationNode* node);

    /** Every listener's nodeClicked, last registered first. */
    void notifyNodeClicked (AutomationNode* node, const juce::MouseEvent& event);

    /** A new empty node owned by this loop; the list reads the element afterwards. */
    virtual AutomationNode* createNode (const juce::XmlElement* element);
    AutomationNode* createNewItem (const juce::XmlElement* element) override { return createNode (element); }

    /** Inserts the node at its sorted place (after equal ones); a node already here stays. */
    void insertItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;

    AutomationNode* getNode (int index) const { return dynamic_cast<AutomationNode*> (getItem (index)); }

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Adds a node unless maxNodes is reached; undoable as "add node" with an undo manager. */
    void addNode (bool snap, juce::UndoManager* undoManager, float value, float position);

    /** Stable sort by position, then a change message. */
    void sortNodes();

    /** Lengthens the loop so the nodes fill 1/1.2 of it, keeping their absolute distances. */
    void growToFit();

    /** Writes the levels of the curve into table[0 .. n − 1]; entries outside the nodes stay. */
    void renderToTable (double* table, int n) const;

    static int compareNodes (AutomationNode* a, AutomationNode* b);

    void addLoopListener (AutomationLoopListener* listener) { listeners.add (listener); }
    void removeLoopListener (AutomationLoopListener* listener) { listeners.removeAllInstancesOf (listener); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;

    juce::SelectedItemSet<AutomationNode*>& getNodeSelection() { return nodeSelection; }

    int maxNodes = 0;
    int handleSize = 16;
    bool followTime = false;
    bool followValue = false;
    bool growOnDrag = true;

protected:
    juce::Array<AutomationLoopListener*> listeners;
    double length = 100.0;

private:
    juce::SelectedItemSet<AutomationNode*> nodeSelection;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationLoop)
    JUCE_DECLARE_NON_COPYABLE (AutomationLoop)
};
