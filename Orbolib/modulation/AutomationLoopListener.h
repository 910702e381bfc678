#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationNode;

/** Told about the edits of an automation loop; every callback runs on the message thread. */
class AutomationLoopListener
{
public:
    virtual ~AutomationLoopListener() = default;

    /** Nodes were added, removed, re-read or changed. */
    virtual void loopChanged() {}

    /** A node handle was pressed and released without a drag. */
    virtual void nodeClicked (AutomationNode* node, const juce::MouseEvent& event)
    {
        juce::ignoreUnused (node, event);
    }

    /** A node was dragged (every drag step and once after the drag). */
    virtual void nodeMoved (AutomationNode* node) { juce::ignoreUnused (node); }
};
