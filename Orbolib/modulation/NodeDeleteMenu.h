#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationLoop;
class AutomationNode;
class OrboHistory;

/** The node menu of a map's curve: one item, "delete", greyed for fixed nodes; it removes the
    loop's whole selection in one undoable step. */
namespace NodeDeleteMenu
{
constexpr int deleteId = 1;

juce::PopupMenu build (const AutomationNode& node);

/** Acts on a chosen id: every selected free node, last selected first, goes to the trash in one
    transaction "remove nodes"; fixed nodes stay. Without a history nothing is removed. */
void apply (AutomationLoop& loop, int result, OrboHistory* history);
} // namespace NodeDeleteMenu
