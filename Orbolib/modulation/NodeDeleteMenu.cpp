/*
 * Offers and carries out the deletion of selected curve nodes: build() greys the item by the one
 * node it is given, while apply() checks each selected node for itself.
 */
#include "NodeDeleteMenu.h"
#include "AutomationLoop.h"
#include "AutomationNode.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

juce::PopupMenu NodeDeleteMenu::build (const AutomationNode& node)
{
    juce::PopupMenu menu;
    menu.addItem (deleteId, "delete", !node.isFixed());
    return menu;
}

void NodeDeleteMenu::apply (AutomationLoop& loop, int result, OrboHistory* history)
{
    if (result != deleteId || history == nullptr)
        return;

    // A copy of the selection, so the loop keeps its indices even if removing a node changes the
    // selection.
    const auto selected = loop.getNodeSelection().getItemArray();
    beginTransactionOn (*history, "remove nodes");

    for (int i = selected.size(); --i >= 0;)
        // Fixed nodes frame the curve (a map's ends) and stay, as "remove selected" keeps them.
        if (auto* node = selected.getUnchecked (i); node != nullptr && !node->isFixed())
            node->removeToTrash (history);
}
