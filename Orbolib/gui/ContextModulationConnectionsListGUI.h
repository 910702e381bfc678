#pragma once

#include "ShownItems.h"

#include "Orbolib/core/ModulationSourceProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ModulationConnection;

/**
    A stack of the rows of every connection an editing context (an effect element, a chain, a
    layer) reports, top to bottom in the context's order. It rebuilds only when the context's
    connections differ from the shown ones, then sizes itself to its rows (a row counts at least
    12 high) so that its parent can follow. Message thread only.
*/
class ContextModulationConnectionsListGUI : public juce::ChangeListener, public juce::Component
{
public:
    explicit ContextModulationConnectionsListGUI (ModulationConnectionSource* context);
    ~ContextModulationConnectionsListGUI() override;

    /** Rebuilds the rows when the context's connections differ from the shown ones. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The rows, the context's first connection first. */
    int getNumRows() const { return (int)rows.size(); }
    juce::Component* getRow (int index) const;

private:
    void rebuild (const juce::Array<ListItem*>& connections);

    juce::WeakReference<ModulationSourceProvider> context;
    // Made from the last connection to the first, so the context's first row is made last.
    std::vector<std::unique_ptr<juce::Component>> rows;
    // Held weakly as well: a connection made at a deleted one's address must not pass as the old one.
    ShownItems shownConnections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextModulationConnectionsListGUI)
};
