#pragma once

#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/core/XmlAbleListItem.h"

class AutomationLoop;

/**
    One breakpoint of an automation loop: a position (the marker's own parameter, 0..1 of the loop),
    a value (0 top .. 1 bottom of the editor; the level it produces is 1 − value) and the curve mode
    that shapes the segment to the next node.
*/
class AutomationNode : public Marker, public XmlAbleListItem
{
    ORBO_XMLABLE (AutomationNode)

public:
    enum CurveMode
    {
        hold = -1,
        linear = 0,
        exponential = 1,
        flex = 2,
        sine = 3
    };

    explicit AutomationNode (AutomationLoop* ownerLoop, const juce::String& nodeName = {});
    ~AutomationNode() override;

    /** The shape at x (clamped to 0..1) for this node's mode; 0 at x = 0, 1 at x = 1 except for hold. */
    double getCurveShape (bool rising, double x) const;

    /** The same shapes for any mode and flex amount; modes outside 0..3 hold. */
    static double curveShape (int mode, double curveAmount, bool rising, double x);

    /** Clamps to 0..1; returns whether the value changed (then a change message follows). */
    bool setValue (float v);
    double getValue() const { return value.getValue(); }

    void setCurveAmount (double v);
    double getCurveAmount() const { return curve.getValue(); }

    void setMode (int newMode);
    int getMode() const { return mode; }

    void setFixed (bool shouldBeFixed) { fixed = shouldBeFixed; }
    bool isFixed() const { return fixed; }

    AutomationLoop* getLoop() const;
    void setLoop (AutomationLoop* newLoop);

    AutomationNode* getNextNode() const;
    AutomationNode* getPreviousNode() const;

    /** The next node's position, 1.0 for the last node. */
    double getNextPosition() const;

    /** The next node's value, the node's own for the last node. */
    float getNextValue() const;

    bool isSelected() const;
    bool isDrawnSelected() const { return selected; }

    void listChanged (List* newList) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Nodes are tagged by their class alone, whatever their name. */
    juce::String getPrefix() const override { return {}; }

    using Marker::getName;
    using Marker::setName;

    SimpleParameter& getValueParameter() { return value; }
    SimpleParameter& getCurveParameter() { return curve; }

protected:
    SimpleParameter curve{"curve", 0.01, 0.99, 0.5};
    SimpleParameter value{"value", 0.0, 1.0, 0.0};

private:
    void listenToSelection (bool shouldListen);

    int mode = flex;
    bool fixed = false;
    bool selected = false;
    bool listeningToSelection = false;
    juce::WeakReference<AutomationLoop> loop;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationNode)
    JUCE_DECLARE_NON_COPYABLE (AutomationNode)
};
