/*
 * Keeps a tag's row in memory, writes it back, links it to the selected results and builds the SQL
 * that searches and counts by tag. An undoable change copies a state into the live tag, writes it
 * and copies the former state back if the write fails. Model and grid are weak references, so a
 * tag that outlives them reports an empty state, zero counts or a failed write.
 */
#include "Tag.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "SQLLiteTransaction.h"
#include "Sortelle.h"
#include "TagGrit.h"
#include "TagListComponent.h"
#include "TaggedItem.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/gui/BriskoLook.h"

Tag::Tag (Sortelle& s, int tagId, int tagColumn, const juce::String& tagName, int sort)
    : id (tagId)
    , column (tagColumn)
    , sortPosition (sort)
    , grid (&s.getTagGrid())
    , sortelle (&s)
{
    setName (tagName);
}

// The bases are built fresh, so a copy is in no tree and has no running timer.
Tag::Tag (const Tag& other)
    : juce::TreeViewItem()
    , CopyableObject<Tag>()
    , juce::Timer()
    , SimpleNamableObject()
    , DraggableObject()
    , id (other.id)
    , column (other.column)
    , sortPosition (0)
    , grid (other.grid)
    , sortelle (other.sortelle)
{
    setName (other.getName());
}

Tag::~Tag()
{
    // Nulls the weak references held by buttons and undo actions before any part of the tag is
    // torn down.
    masterReference.clear();
}

int Tag::getItemHeight() const
{
    return BriskoLook::getInstance()->rowHeight;
}

void Tag::itemSelectionChanged (bool isNowSelected)
{
    if (auto* g = grid.get())
    {
        if (isNowSelected)
            g->getSelectedTags().addToSelection (id);
        else
            g->getSelectedTags().deselect (id);
    }

    sendChangeMessage();
}

void Tag::copyFrom (const Tag& other)
{
    sortelle = other.sortelle;
    grid = other.grid;
    id = other.id;
    column = other.column;
    // Set last, so whoever hears of the new name finds the other fields already replaced.
    setName (other.getName());
}

bool Tag::writeToDatabase (juce::String* error) const
{
    auto* s = sortelle.get();
    if (s == nullptr)
    {
        if (error != nullptr)
            *error = "no database";
        return false;
    }

    auto transaction = s->getDatabase().createTransaction ("UPDATE tags SET name=?,col=?,sort=? WHERE id=?");
    // The values follow the placeholders, with the id last for the WHERE clause; commit runs only
    // after a successful execute.
    const bool stored = transaction->execute ({getName(), column, sortPosition, id}) && transaction->commit();

    if (!stored && error != nullptr)
        *error = transaction->getError();

    return stored;
}

// If two of three selected items carry the tag, the first call links all three ids and a second
// call unlinks all three. With nothing selected, carriedByAll stays true and the unlinking branch
// runs.
void Tag::assignToSelection()
{
    auto* s = sortelle.get();
    if (s == nullptr)
        return;

    auto& results = s->getResults();
    const auto chosen = results.getSelectedItems();

    bool carriedByAll = true;
    for (auto* item : chosen)
        carriedByAll = carriedByAll && item->hasTag (id);

    const auto fileIds = results.getSelectedIds();

    // Memory follows only links that were stored.
    if (!carriedByAll)
    {
        if (s->tagFile (fileIds, id))
            for (auto* item : chosen)
                item->addTagId (id);
    }
    else if (s->untagFile (fileIds, id))
    {
        for (auto* item : chosen)
            item->removeTagId (id);
    }

    sendChangeMessage();
}

juce::String Tag::getSelectionState() const
{
    auto* s = sortelle.get();
    if (s == nullptr)
        return "empty";

    const auto chosen = s->getResults().getSelectedItems();
    int carrying = 0;
    for (auto* item : chosen)
        if (item->hasTag (id))
            ++carrying;

    // Tested before the comparison below, because an empty selection would otherwise give 0 == 0
    // and read as "checked".
    if (carrying == 0)
        return "empty";

    return carrying == chosen.size() ? "checked" : "semiChecked";
}

int Tag::getTotalCount() const
{
    if (auto* g = grid.get())
        return g->getTotalCounts()[id];

    return 0;
}

int Tag::getResultCount() const
{
    if (auto* g = grid.get())
        return g->getCurrentCounts()[id];

    return 0;
}

juce::Component* Tag::createComponent()
{
    return new TagListComponent (*this);
}

juce::String Tag::buildTagQuery (const juce::Array<int>& tagIds, const juce::String& filter)
{
    // The left join keeps files without tags, with a NULL tag. WHERE 1=1 lets the filter start
    // with AND; in the query below such a filter extends the ON clause instead.
    if (tagIds.isEmpty())
        return "SELECT id AS file,tags_files.tag AS tag,quality,type FROM data LEFT JOIN tags_files ON "
               "tags_files.file = data.id WHERE 1=1 " +
               filter;

    juce::String q =
        "SELECT file,tag,quality,type FROM tags_files JOIN data ON data.id = tags_files.file " + filter;

    // Each layer keeps the files that carry one tag and joins all their tags back in, so the next
    // layer can test another. For ids 3 and 7 the inner layer tests 7 and the outer one 3. The
    // filter stays in the innermost query, so its placeholders occur only once.
    for (int i = tagIds.size(); --i >= 0;)
        q = "SELECT distinct(moreTags.file) AS file , moreTags.tag as tag, t.quality, t.type FROM (" + q +
            ") t JOIN tags_files AS moreTags ON t.file = moreTags.file WHERE t.tag = " +
            juce::String (tagIds[i]);

    // An order set inside a subquery need not survive the layers around it, so it is requested
    // again outside.
    if (filter.contains ("random"))
        q << " ORDER BY random()";

    return q;
}

juce::String Tag::buildCountQuery (const juce::Array<int>& tagIds, const juce::String& filter)
{
    return "SELECT t.tag,count(t.file) FROM (" + buildTagQuery (tagIds, filter) + ") t GROUP BY t.tag;";
}

//==============================================================================
Tag::UndoableChange::UndoableChange (Tag& t, const Tag& state)
    : tag (&t)
    , oldState (t)
    , newState (state)
    , sortPosition (t.getSortPosition())
{
}

bool Tag::UndoableChange::perform()
{
    return apply (newState);
}

bool Tag::UndoableChange::undo()
{
    return apply (oldState);
}

bool Tag::UndoableChange::apply (const Tag& state)
{
    juce::String error;
    juce::String path;

    if (auto* live = tag.get())
    {
        // The way back is the live state of this moment, not oldState, since the tag may have
        // changed after the action was made.
        const Tag before (*live);
        live->copyFrom (state);

        if (live->writeToDatabase (&error))
            return true;

        live->copyFrom (before);

        if (auto* s = live->getSortelle())
            path = s->getDatabase().getFile().getFullPathName();
    }
    else
    {
        // A temporary tag carries the state's id and model, so the same write method serves a tag
        // that is gone.
        Tag stored (state);
        stored.setSortPosition (sortPosition);

        auto* s = stored.getSortelle();
        // Without a model there is no database file to name, so this ends without an alert.
        if (s == nullptr)
            return false;

        if (stored.writeToDatabase (&error))
        {
            s->readTags();
            return true;
        }

        path = s->getDatabase().getFile().getFullPathName();
    }

    ErrorAlert::show ("could not write: " + path + ": " + error);
    return false;
}
