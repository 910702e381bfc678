#include "ResultListComponent.h"
#include "Results.h"
#include "TaggedItem.h"

ResultListComponent::ResultListComponent (Results& r, int rowNumber)
    : results (&r)
    , row (rowNumber)
{
}

void ResultListComponent::setRow (int newRow)
{
    if (newRow == row)
        return;

    row = newRow;
    repaint();
}

juce::String ResultListComponent::getText() const
{
    auto* r = results.get();
    if (r == nullptr)
        return {};

    // Items are deleted on the message thread only, so the one read here stays valid.
    if (auto* item = r->getItem (row))
    {
        item->ensureLoaded();
        return item->getName();
    }

    return {};
}

void ResultListComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (getText(), getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, true);
}
