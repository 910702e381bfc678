/*
 * Searches the tag database on a background thread and keeps the found items together with the
 * list's selection. startSearch puts the query into request, run reads its rows over a connection
 * of its own, and handleRow merges them into items and idMap, which itemLock guards against the
 * message thread. Change messages tell listeners of new rows and selections. The selection is kept
 * as row ranges in selectedRows and mirrored as item pointers in selectedItems. A running search
 * has to be stopped before request is rewritten or the items are cleared.
 */
#include "Results.h"
#include "ResultListComponent.h"
#include "SQLLiteDB.h"
#include "Sortelle.h"
#include "Tag.h"
#include "TagGrit.h"
#include "TaggedItem.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/HistorySource.h"

#include <sqlite3.h>

namespace
{
// Ends a long step (a sort over every row) as soon as a stop is asked for.
int stopRequested (void* thread)
{
    // A non-zero answer makes SQLite abandon the step with an error, which run treats as the end
    // of the rows. The pointer must have been converted from a juce::Thread*, as run does: with
    // several base classes, the address of the Results object itself could differ.
    return static_cast<juce::Thread*> (thread)->threadShouldExit() ? 1 : 0;
}

// The approximate number of SQLite virtual machine instructions between two calls of
// stopRequested; a larger value delays the reaction to a stop.
constexpr int progressSteps = 1000;
} // namespace

Results::Results (Sortelle& model)
    : juce::Thread ("sortelleresaultsthread")
    , sortelle (model)
{
}

Results::~Results()
{
    stopSearch();

    const juce::ScopedLock sl (itemLock);
    // The map holds plain pointers to the items, so it is emptied first.
    idMap.clear();
    items.clear();
}

void Results::restartSearch()
{
    clear();
    tagIds = sortelle.getTagGrid().getSelectedTagIds();
    startSearch();
}

// Unlike restartSearch, this keeps the items and the selection; handleRow finds known ids in idMap
// and adds only the new ones.
void Results::refreshSearch (const juce::Array<int>& ids)
{
    stopSearch();

    if (&ids != &tagIds)
        tagIds = ids;

    startSearch();
}

// Call this without holding itemLock: the search takes that lock for each row, and the unlimited
// wait would then deadlock.
void Results::stopSearch()
{
    // Never killed: it may hold the item lock and its connection.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void Results::startSearch()
{
    // Built here, so that the thread reads nothing the message thread changes meanwhile.
    tagIds.sort();
    const auto filter = sortelle.buildFilter (true);
    request.sql = Tag::buildTagQuery (tagIds, filter.text);
    request.values = filter.values;
    request.file = sortelle.getDatabase().getFile();
    request.sortelle = &sortelle;

    // Has no effect on a thread that is still running, so callers stop the search first. Starting
    // also resets the exit flag that stopSearch set.
    startThread();
}

void Results::clear()
{
    // A search still running would add its later rows to what comes next.
    stopSearch();

    const juce::ScopedLock sl (itemLock);
    currentRow = -1;
    selectedRows.clear();
    // With no rows selected this just empties selectedItems, which must happen before the items it
    // points to are removed. The inner call takes itemLock again, which a JUCE CriticalSection
    // allows on the same thread.
    updateSelectedItems();
    idMap.clear();
    items.clear();
}

void Results::addItem (std::unique_ptr<TaggedItem> item, bool select)
{
    if (item == nullptr)
        return;

    auto* added = item.get();
    {
        const juce::ScopedLock sl (itemLock);
        items.add (item.release());
        idMap.set (added->getId(), added);
    }

    if (select)
        selectedItems.addToSelection (added);

    sendChangeMessage();
}

void Results::selectAll()
{
    selectedRows.clear();

    if (const int rows = getNumRows(); rows >= 1)
        selectedRows.addRange ({0, rows});

    sendChangeMessage();
    updateSelectedItems();
}

TaggedItem* Results::getCurrentItem()
{
    return currentRow >= 0 ? getItem (currentRow) : nullptr;
}

juce::Array<int> Results::getSelectedIds()
{
    juce::Array<int> ids;

    for (auto* item : getSelectedItems())
        ids.add (item->getId());

    return ids;
}

// Runs from the last row to the first: with rows 1, 2 and 5 selected the order is 5, 2, 1.
// getSelectedIds returns its ids in the same order.
juce::Array<TaggedItem*> Results::getSelectedItems()
{
    juce::Array<TaggedItem*> found;
    const juce::ScopedLock sl (itemLock);

    for (int r = selectedRows.getNumRanges(); --r >= 0;)
    {
        const auto range = selectedRows.getRange (r);
        for (int row = range.getEnd(); --row >= range.getStart();)
            if (auto* item = itemAt (row))
                found.add (item);
    }

    return found;
}

void Results::deleteSelected (juce::Component* component)
{
    beginTransaction ("delete tagged items", component);
    performUndoable (std::make_unique<TaggedItem::UndoableDeleteAction> (getSelectedIds(), sortelle), component);
}

int Results::getNumRows()
{
    const juce::ScopedLock sl (itemLock);
    return idMap.size();
}

juce::Component* Results::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row >= getNumRows())
        return existing;

    if (existing != nullptr)
    {
        if (auto* rowComponent = dynamic_cast<ResultListComponent*> (existing))
            rowComponent->setRow (row);

        return existing;
    }

    return new ResultListComponent (*this, row);
}

void Results::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    clickRow (row, event.mods);
}

void Results::selectedRowsChanged (int lastRowSelected)
{
    // A negative row means that nothing is selected any more. currentRow stays, so a later shift
    // click still extends from it.
    if (lastRowSelected < 0)
    {
        selectedRows.clear();
        updateSelectedItems();
        return;
    }

    clickRow (lastRowSelected, HeldModifiers::selectionModifiers());
}

// A plain click selects the row alone, and Ctrl or Command toggles it. Shift adds the span from
// currentRow without clearing: from row 5, a shift click on row 2 adds the range 2 to 6, end
// excluded, so rows 2 to 5. The clicked row then becomes currentRow, the start of the next span.
void Results::clickRow (int row, juce::ModifierKeys modifiers)
{
    const bool shift = modifiers.isShiftDown();
    const bool adding = modifiers.isCtrlDown() || modifiers.isCommandDown();

    if (!shift && !adding)
        selectedRows.clear();

    if (shift && currentRow >= 0)
        selectedRows.addRange ({juce::jmin (currentRow, row), juce::jmax (currentRow, row) + 1});
    else if (selectedRows.contains (row))
        selectedRows.removeRange ({row, row + 1});
    else
        selectedRows.addRange ({row, row + 1});

    sendChangeMessage();
    currentRow = row;
    updateSelectedItems();
}

TaggedItem* Results::getItem (int row)
{
    const juce::ScopedLock sl (itemLock);
    return itemAt (row);
}

// The caller holds itemLock.
TaggedItem* Results::itemAt (int row)
{
    return items[row];
}

// Has to follow a change of selectedRows, or selectedItems keeps the former selection.
void Results::updateSelectedItems()
{
    selectedItems.deselectAll();

    for (auto* item : getSelectedItems())
        selectedItems.addToSelection (item);
}

void Results::run()
{
    const auto& r = request;
    // Sent before the first row, so that listeners also hear of a search that finds nothing.
    sendChangeMessage();

    // An empty path would give a private temporary database; a missing file is not created.
    if (r.file == juce::File() || !r.file.existsAsFile())
        return;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (r.file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close (db);
        return;
    }

    // No busy timeout: a wait inside SQLite would not see a stop request, so busy answers are
    // retried here.
    sqlite3_progress_handler (db, progressSteps, stopRequested, static_cast<juce::Thread*> (this));
    sqlite3_exec (db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);

    sqlite3_stmt* statement = nullptr;
    int rc = SQLITE_OK;

    while ((rc = sqlite3_prepare_v2 (db, r.sql.toRawUTF8(), (int)r.sql.getNumBytesAsUTF8(), &statement,
                                     nullptr)) == SQLITE_BUSY &&
           !threadShouldExit())
    {
        sqlite3_finalize (statement);
        statement = nullptr;
        sleep (busyRetryMs);
    }

    if (rc == SQLITE_OK && statement != nullptr)
    {
        SQLLiteDB::bindValues (statement, r.values);
        bool firstStep = true;

        while (!threadShouldExit())
        {
            const int step = sqlite3_step (statement);

            // Retried only until the first step gets past the busy state: a reset after that would
            // deliver the earlier rows again.
            if (step == SQLITE_BUSY && firstStep)
            {
                sqlite3_reset (statement);
                sleep (busyRetryMs);
                continue;
            }

            firstStep = false;

            if (step != SQLITE_ROW || threadShouldExit())
                break;

            // The query must deliver file id, tag id, quality and type in this column order.
            handleRow (r, sqlite3_column_int (statement, 0), sqlite3_column_int (statement, 1),
                       sqlite3_column_double (statement, 2), SQLLiteDB::columnText (statement, 3));
            sendChangeMessage();
        }
    }

    sqlite3_finalize (statement);
    // Removed before the commit, which a pending stop request would otherwise interrupt.
    sqlite3_progress_handler (db, 0, nullptr, nullptr);
    sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close (db);
}

// The query gives a row per file and tag: rows (7, 1) and (7, 4) become one item with id 7 and two
// tags. Type and quality are taken from the row that creates the item.
void Results::handleRow (const Request& r, int fileId, int tagId, double quality, const juce::String& type)
{
    const juce::ScopedLock sl (itemLock);
    auto* item = idMap[fileId];

    if (item == nullptr)
    {
        item = items.add (new TaggedItem (r.sortelle, fileId, type, quality));
        idMap.set (fileId, item);
    }

    item->addTagId (tagId);
}
