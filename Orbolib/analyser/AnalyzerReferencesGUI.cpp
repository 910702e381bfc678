/*
 * Asks each reference for its row component, stacks the rows and sizes itself to fit them. A
 * change message that finds the references alive discards the old rows, so pointers from getRows
 * last only until the next rebuild. Row heights are fixed in rebuild; resized only places the rows
 * and gives them the current width.
 */
#include "AnalyzerReferencesGUI.h"

#include "Orbolib/gui/BriskoLook.h"

AnalyzerReferencesGUI::AnalyzerReferencesGUI (AnalyserReferences* r)
    : references (r)
{
    if (r != nullptr)
        r->addChangeListener (this);
    rebuild();
}

AnalyzerReferencesGUI::~AnalyzerReferencesGUI()
{
    if (auto* r = references.get())
        r->removeChangeListener (this);
}

juce::Array<juce::Component*> AnalyzerReferencesGUI::getRows() const
{
    juce::Array<juce::Component*> result;
    for (auto& row : rows)
        result.add (row.get());
    return result;
}

void AnalyzerReferencesGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void AnalyzerReferencesGUI::rebuild()
{
    auto* r = references.get();
    if (r == nullptr)
        return;

    rows.clear();

    const int rowHeight = BriskoLook::getInstance()->rowHeight;
    int total = 0;

    for (int i = 0; i < r->size(); ++i)
    {
        auto* entry = r->getReference (i);
        if (entry == nullptr)
            continue;

        std::unique_ptr<juce::Component> row (entry->createGUI());
        if (row == nullptr)
            continue;

        const bool own = entry->isOwnReference();
        // With a rowHeight of 20, the own row and two others add up to 20 + 40 + 40 = 100.
        row->setSize (getWidth(), own ? rowHeight : 2 * rowHeight);
        total += row->getHeight();
        addAndMakeVisible (*row);

        if (own)
            rows.insert (rows.begin(), std::move (row));
        else
            rows.push_back (std::move (row));
    }

    // setSize calls resized only when the size differs, so an unchanged total needs the direct
    // call to place the new rows.
    if (total == getHeight())
        resized();
    else
        setSize (getWidth(), total);
}

void AnalyzerReferencesGUI::resized()
{
    int y = 0;
    for (auto& row : rows)
    {
        row->setBounds (0, y, getWidth(), row->getHeight());
        y += row->getHeight();
    }
}
