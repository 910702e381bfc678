/*
 * Keeps a list box in step with a provider that may die before it. Provider changes arrive in
 * changeListenerCallback and end in refresh, which compares the provider's sources with the weak
 * references in shown and touches the box only on a difference. The list box then asks getNumRows
 * and refreshComponentForRow, which answer from shown, while made remembers the source each row
 * component was built for.
 */
#include "ModulationSourceListGUI.h"
#include "BriskoLook.h"

#include "Orbolib/core/ModulationSource.h"

ModulationSourceListGUI::ModulationSourceListGUI (ModulationSourceProvider* p)
    : juce::ListBox ({}, nullptr)
    , provider (p)
{
    setModel (this);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    juce::ListBox::setRowHeight (BriskoLook::getInstance()->rowHeight);

    if (p != nullptr)
        p->addChangeListener (this);

    refresh();
}

ModulationSourceListGUI::~ModulationSourceListGUI()
{
    if (auto* p = provider.get())
        p->removeChangeListener (this);

    // The rows go while the model can still be asked about them.
    setModel (nullptr);
}

void ModulationSourceListGUI::setRowHeight (int height)
{
    juce::ListBox::setRowHeight (height);
    refresh();
}

juce::Array<ModulationSource*> ModulationSourceListGUI::getShownSources() const
{
    juce::Array<ModulationSource*> sources;
    for (auto& s : shown)
        if (auto* live = s.get())
            sources.add (live);
    return sources;
}

juce::Component* ModulationSourceListGUI::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* source = juce::isPositiveAndBelow (row, shown.size()) ? shown.getReference (row).get() : nullptr;

    // JUCE asks again on every resize and scroll; a row that shows the same source stays, as
    // rebuilding it would drop its hover and its gesture.
    for (int i = made.size(); --i >= 0;)
    {
        auto& m = made.getReference (i);
        if (m.row == nullptr)
            made.remove (i);
        else if (m.row == existing && source != nullptr && m.source.get() == source)
            return existing;
    }

    // The list box hands over existing and expects it back or deleted. Deleting it nulls the safe
    // pointer in made, so that entry is dropped on the next call.
    delete existing;

    auto* newRow = source != nullptr ? source->createGUI() : nullptr;
    if (newRow != nullptr)
        made.add ({newRow, source});

    return newRow;
}

void ModulationSourceListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void ModulationSourceListGUI::refresh()
{
    auto* p = provider.get();
    const auto sources = p != nullptr ? p->getSources() : juce::Array<ModulationSource*>();
    const int height = getRowHeight() * sources.size();

    // A source that has died reads as null in shown and so counts as a change. The height test
    // catches a new row height: three rows going from 20 to 24 give 72 against 60.
    bool changed = sources.size() != shown.size() || height != getHeight();
    for (int i = sources.size(); --i >= 0 && !changed;)
        changed = shown.getReference (i).get() != sources.getUnchecked (i);

    if (!changed)
        return;

    shown.clearQuick();
    for (auto* s : sources)
        shown.add (s);

    // shown must be filled by now, as updateContent asks getNumRows.
    updateContent();
    setSize (getWidth(), height);
}
