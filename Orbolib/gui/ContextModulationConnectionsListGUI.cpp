/*
 * Turns the context's connections into a column of rows. A change message leads to
 * connectionsOf(), whose result is compared with shownConnections; a difference makes rebuild()
 * replace all rows and set the height, and resized() then places them.
 */
#include "ContextModulationConnectionsListGUI.h"

#include "BriskoLook.h"

#include "Orbolib/core/ModulationConnection.h"

namespace
{
// The context is held as a ModulationSourceProvider, hence the cast. A null or deleted context
// gives an empty list.
juce::Array<ListItem*> connectionsOf (ModulationSourceProvider* context)
{
    juce::Array<ListItem*> items;
    if (auto* source = dynamic_cast<ModulationConnectionSource*> (context))
        for (auto* c : source->getConnections())
            items.add (c);

    return items;
}
} // namespace

ContextModulationConnectionsListGUI::ContextModulationConnectionsListGUI (ModulationConnectionSource* c)
    : context (c)
{
    if (c != nullptr)
        c->addChangeListener (this);

    // The first build sizes the list even when there is nothing to show.
    rebuild (connectionsOf (c));
}

ContextModulationConnectionsListGUI::~ContextModulationConnectionsListGUI()
{
    if (auto* c = context.get())
        c->removeChangeListener (this);

    // Deletes the rows one by one, the last made first.
    while (!rows.empty())
        rows.pop_back();
}

juce::Component* ContextModulationConnectionsListGUI::getRow (int index) const
{
    // Rows are kept in the order they were made: the context's first connection is the last one.
    const int n = (int)rows.size();
    // Indexes count rows, not connections: if the second of A, B, C makes no row, rows holds C, A,
    // and index 0 gives A and 1 gives C. Out of range gives null.
    return index >= 0 && index < n ? rows[(size_t)(n - 1 - index)].get() : nullptr;
}

void ContextModulationConnectionsListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto connections = connectionsOf (context.get());
    // Rows survive messages that leave the connections as they were.
    if (!shownConnections.matches (connections))
        rebuild (connections);
}

void ContextModulationConnectionsListGUI::rebuild (const juce::Array<ListItem*>& connections)
{
    while (!rows.empty())
        rows.pop_back();

    const int minimum = BriskoLook::getInstance()->rowHeight / 2;
    int total = 0;

    for (int i = connections.size(); --i >= 0;)
    {
        auto* connection = dynamic_cast<ModulationConnection*> (connections.getUnchecked (i));
        std::unique_ptr<juce::Component> row (connection != nullptr ? connection->createGUI() : nullptr);
        if (row == nullptr)
            continue;

        addAndMakeVisible (*row);
        // With a minimum of 12, rows 20 and 8 high count as 20 + 12 = 32.
        total += juce::jmax (row->getHeight(), minimum);
        rows.push_back (std::move (row));
    }

    shownConnections.set (connections);

    // An unchanged height would make setSize() skip resized() and leave the new rows without
    // bounds.
    if (total == getHeight())
        resized();
    else
        setSize (getWidth(), total);
}

void ContextModulationConnectionsListGUI::paint (juce::Graphics&)
{
    // Nothing tells the list when its context is deleted; the first paint after finds out.
    if (context == nullptr)
        for (auto& row : rows)
            row->setVisible (false);
}

void ContextModulationConnectionsListGUI::resized()
{
    int y = 0;
    // Backwards through the making order, which puts the context's first connection on top.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        auto& row = **it;
        row.setBounds (0, y, getWidth(), row.getHeight());
        y += row.getHeight();
    }
}
