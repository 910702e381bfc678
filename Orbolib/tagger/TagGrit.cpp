/*
 * Turns the grid's settings into one tag list per column and counts the files behind each tag. A
 * change message from the column count, the row count or the tag collection rebuilds the lists
 * directly. Count requests are gathered instead and answered later by one asynchronous update,
 * which queries the model's database.
 */
#include "TagGrit.h"
#include "SQLLiteDB.h"
#include "Sortelle.h"
#include "Tag.h"
#include "TagCollection.h"

#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/core/Translate.h"

TagGrit::CountUpdater::CountUpdater (TagGrit& g)
    : grid (&g)
{
}

void TagGrit::CountUpdater::handleAsyncUpdate()
{
    auto* g = grid.get();
    if (g == nullptr)
        return;

    auto& s = g->getSortelle();

    // Totals are counted without tag ids, so the selection does not narrow them, and only when a
    // request asked for them.
    if (totalsPending)
        g->recount (g->totalCounts, {}, s.buildFilter (false));

    g->recount (g->currentCounts, g->getSelectedTagIds(), s.buildFilter (true));
    // Sent after both recounts, so a listener that also reads the totals finds them updated.
    g->currentCounts.sendChangeMessage();
    totalsPending = false;
}

//==============================================================================
TagGrit::TagGrit (Sortelle& s)
    : sortelle (s)
    , countUpdater (*this)
{
    unrated.addOption (new ParameterOption ("on", juce::String(), 1.0));
    unrated.addOption (new ParameterOption ("off", juce::String(), 0.0));

    cols.setHelpText (Translate::translate ("Sortelle", "cols"));
    rows.setHelpText (Translate::translate ("Sortelle", "rows"));
    unrated.setHelpText (Translate::translate ("Sortelle", "zero"));
    quality.setHelpText (Translate::translate ("Sortelle", "qualityFilter"));

    cols.addChangeListener (this);
    rows.addChangeListener (this);
    sortelle.getTags().addChangeListener (this);
}

TagGrit::~TagGrit()
{
    cols.removeChangeListener (this);
    rows.removeChangeListener (this);
    // Reached through a plain reference, so the model's tag collection has to outlive the grid.
    sortelle.getTags().removeChangeListener (this);
    countUpdater.cancelPendingUpdate();
    masterReference.clear();
}

void TagGrit::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildLists();
}

void TagGrit::rebuildLists()
{
    // Deletes the old lists: pointers taken from getTagLists() end here, and the message below is
    // the cue to fetch new ones.
    tagLists.clear();

    // A restored "cols" of 1e9 would make a billion lists.
    for (int i = 0; i < getColumns(); ++i)
    {
        auto* list = tagLists.add (new TagList (*this));
        list->setColumn (i);
    }

    sendChangeMessage();
}

void TagGrit::triggerCountUpdate (int flags)
{
    // Only ever set here, so a request with 1 followed by one with 0 still recounts the totals.
    if (flags == 1)
        countUpdater.totalsPending = true;

    countUpdater.triggerAsyncUpdate();
}

juce::Array<int> TagGrit::getSelectedTagIds() const
{
    return selectedTags.getItemArray();
}

int TagGrit::getRows() const
{
    return (int)rows.getValueWithin (1.0, (double)maxRows, rows.getDefault());
}

int TagGrit::getColumns() const
{
    return (int)cols.getValueWithin (1.0, (double)maxColumns, cols.getDefault());
}

bool TagGrit::recount (TagCounts& counts, const juce::Array<int>& tagIds, const SortelleFilter& filter)
{
    auto& db = sortelle.getDatabase();
    const auto sql = Tag::buildCountQuery (tagIds, filter.text);

    // A statement that failed on the way leaves a short table: the map keeps its counts.
    if (!db.runQuery (sql, true, filter.values) || db.getResults().isEmpty())
        return false;

    // A tag that no file carries any more gets no row from the query; without clearing, it would
    // keep its old count.
    counts.clear();
    for (auto* row : *db.getResults().getFirst())
        counts.set (SQLLiteDB::toInt ((*row)[0]), SQLLiteDB::toInt ((*row)[1]));

    return true;
}
