/*
 * Picks one column's tags out of the sortelle's collection, puts them in row order and makes the
 * row views on request. A new list is empty until setColumn() fills it.
 */
#include "TagList.h"
#include "Sortelle.h"
#include "Tag.h"
#include "TagCollection.h"
#include "TagGrit.h"

#include <algorithm>

TagList::TagList (TagGrit& g)
    : sortelle (g.getSortelle())
    , grid (g)
{
}

TagList::~TagList()
{
    masterReference.clear();
}

void TagList::setColumn (int c)
{
    clear();
    column = c;

    // The collection runs in descending sort position; a column shows position 0 at the top.
    juce::Array<Tag*> inColumn;
    for (auto* t : sortelle.getTags())
        if (t->getColumn() == c)
            inColumn.add (t);

    std::stable_sort (inColumn.begin(), inColumn.end(),
                      [] (const Tag* a, const Tag* b)
                      { return a->getSortPosition() < b->getSortPosition(); });

    for (auto* t : inColumn)
    {
        // Change messages arrive asynchronously and are merged, so listeners read the finished
        // list, not a half-filled one.
        add (t);
        sendChangeMessage();
    }
}

int TagList::getRowCount() const
{
    return grid.getRows();
}

juce::Component* TagList::createComponentForRow (int row, juce::Component* existingComponent)
{
    delete existingComponent;

    // The grid can have more rows than this column has tags: with 3 tags, row 3 gives null.
    if (!juce::isPositiveAndBelow (row, size()))
        return nullptr;

    return getUnchecked (row)->createComponent();
}
