// The write operations of the browser model: adding, importing, rating and tagging files.
#include "Results.h"
#include "SQLLiteDB.h"
#include "SQLLiteTransaction.h"
#include "Sortelle.h"
#include "TagGrit.h"
#include "TaggedItem.h"

#include "Orbolib/core/ErrorAlert.h"

#include <sqlite3.h>

#include <limits>
#include <vector>

namespace
{
// One connection holding one transaction; statements are finalized before the commit, and a
// connection closed without a commit rolls back.
class WriteConnection
{
public:
    // Ends in one of three states: no connection, a connection without a transaction, or a begun
    // one. The first two leave a message in error, and isOpen() tells them from the third. A plain
    // BEGIN takes no write lock yet, so a lock held elsewhere can still show up later as a failed
    // step or commit.
    explicit WriteConnection (const juce::File& file)
    {
        int rc = SQLITE_OK;
        // Without a handle there is nothing to ask sqlite3_errmsg about, so the message for a
        // failed open is made from the result code.
        connection = SQLLiteDB::openConnection (file, &rc);
        if (connection == nullptr)
            error = "cannot open (" + SQLLiteDB::textFromUTF8 (sqlite3_errstr (rc)) + ")";
        else if (sqlite3_exec (connection, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK)
            begun = true;
        else
            takeError();
    }

    ~WriteConnection()
    {
        // The order matters: sqlite3_close refuses a connection that still has unfinalized
        // statements and would leave it open.
        finalizeAll();
        if (connection == nullptr)
            return;

        // Autocommit is off exactly while a transaction is open. After a commit, or when SQLite
        // has already rolled back by itself, there is nothing left to undo.
        if (sqlite3_get_autocommit (connection) == 0)
            sqlite3_exec (connection, "ROLLBACK", nullptr, nullptr, nullptr);

        sqlite3_close (connection);
    }

    bool isOpen() const noexcept { return begun; }

    /** Null when it does not compile; the connection finalizes it. */
    sqlite3_stmt* prepare (const char* sql)
    {
        // Needs a connection, so callers test isOpen() first. The pointer handed out is valid
        // until commit() or the destructor finalizes it.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
        {
            takeError();
            sqlite3_finalize (statement);
            return nullptr;
        }

        statements.push_back (statement);
        return statement;
    }

    /** Steps once and resets; SQLITE_DONE or SQLITE_ROW, else the error is kept. */
    int step (sqlite3_stmt* statement)
    {
        // The statement is not reset here, so a caller can still read the row's columns. Callers
        // then reset it themselves, because SQLite refuses new bindings on a statement that is
        // still in progress.
        const int rc = sqlite3_step (statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW && error.isEmpty())
            takeError();

        return rc;
    }

    // Invalidates the prepared statements even when it fails. A failing COMMIT replaces an earlier
    // step's message, so callers that need that one copy it beforehand.
    bool commit()
    {
        finalizeAll();
        if (!begun)
            return false;

        if (sqlite3_exec (connection, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;

        // Taken before the ROLLBACK, since a statement that succeeds replaces the message
        // sqlite3_errmsg gives.
        takeError();
        // A COMMIT that failed on a busy lock leaves the transaction open.
        if (sqlite3_get_autocommit (connection) == 0)
            sqlite3_exec (connection, "ROLLBACK", nullptr, nullptr, nullptr);

        return false;
    }

    sqlite3_int64 lastInsertId() const { return sqlite3_last_insert_rowid (connection); }

    /** Keeps a failure found outside SQLite, unless one came first. */
    void fail (const juce::String& message)
    {
        if (error.isEmpty())
            error = message;
    }

    /** The first failure's message; empty while everything ran. */
    const juce::String& getError() const noexcept { return error; }

private:
    void takeError()
    {
        const auto message = SQLLiteDB::textFromUTF8 (sqlite3_errmsg (connection));
        error = message.isNotEmpty() ? message : juce::String ("failed");
    }

    void finalizeAll()
    {
        for (auto* statement : statements)
            sqlite3_finalize (statement);

        statements.clear();
    }

    sqlite3* connection = nullptr;
    // Set once BEGIN has run and not cleared by commit(), so it does not tell whether the
    // transaction is still open.
    bool begun = false;
    // Owned here; finalizeAll() empties the list, so running it in commit() and again in the
    // destructor finalizes nothing twice.
    std::vector<sqlite3_stmt*> statements;
    juce::String error;
};

// Items keep ids as int: a row id beyond that range would be cut to another row's id.
bool isItemId (sqlite3_int64 id) noexcept
{
    // 2147483647 is the last id accepted. Cast to int, 4294967297 would become 1 and point at an
    // unrelated row.
    return id > 0 && id <= std::numeric_limits<int>::max();
}

void bindText (sqlite3_stmt* statement, int position, const juce::String& text)
{
    // The length is in bytes, not characters: "é" counts 2. SQLITE_TRANSIENT makes SQLite copy the
    // text at once, so the string need not outlive the call.
    sqlite3_bind_text (statement, position, text.toRawUTF8(), (int)text.getNumBytesAsUTF8(),
                       SQLITE_TRANSIENT);
}

// Folders before their names' files would not matter; what matters is one order on every file
// system: path segments compared by name, case-insensitively.
struct RelativePathOrder
{
    juce::File root;

    int compareElements (const juce::File& a, const juce::File& b) const
    {
        // Comparing by segment differs from comparing whole paths: "a/z.wav" sorts before
        // "a-b/c.wav" because "a" comes before "a-b", whereas as plain text "-" comes before "/".
        const auto sa = juce::StringArray::fromTokens (a.getRelativePathFrom (root), "/", "");
        const auto sb = juce::StringArray::fromTokens (b.getRelativePathFrom (root), "/", "");

        for (int i = 0; i < juce::jmin (sa.size(), sb.size()); ++i)
        {
            if (const int c = sa[i].compareIgnoreCase (sb[i]))
                return c;
            // Breaks a tie between names that differ only in case, so that distinct files never
            // compare as equal: "Kick" comes before "kick". The tie is settled before the next
            // segment is looked at, so "A/z.wav" precedes "a/b.wav".
            if (const int c = sa[i].compare (sb[i]))
                return c;
        }

        return sa.size() - sb.size();
    }
};
} // namespace

void Sortelle::reportWriteError (const juce::String& error) const
{
    ErrorAlert::show ("could not write: " + database->getFile().getFullPathName() + ": " + error);
}

void Sortelle::addPaths (const juce::StringArray& paths, const juce::Array<int>& tagIds)
{
    results->clear();

    // Fixed once, so that the items in memory and the links in the database get the same tags.
    const auto tagsToGive = tagIds.isEmpty() ? tagGrid->getSelectedTagIds() : tagIds;

    juce::Array<FileRecord> records;
    // addFiles walks the records backwards as well. For folders A and B holding a1, a2 and b1, b2,
    // the records are b1, b2, a1, a2, and they are stored as a2, a1, b2, b1. Relative paths are
    // passed over without a report, since juce::File expects absolute ones.
    for (int i = paths.size(); --i >= 0;)
        if (juce::File::isAbsolutePath (paths[i]))
            collectFiles (juce::File (paths[i]), records);

    juce::Array<int> ids;
    addFiles (records, ids, tagsToGive);
    // The links need the ids, which exist once addFiles has committed. If it failed, ids is still
    // empty and setTags does nothing.
    setTags (ids, tagsToGive);

    results->selectAll();
    tagGrid->triggerCountUpdate (1);
}

void Sortelle::collectFiles (const juce::File& file, juce::Array<FileRecord>& records)
{
    const auto addRecord = [&records] (const juce::File& f)
    {
        const auto type = TaggedItem::typeForFile (f);
        if (type.isNotEmpty())
            records.add ({f.getFileName(), type, f.getFullPathName()});
    };

    if (!file.isDirectory())
    {
        if (file.existsAsFile())
            addRecord (file);
        return;
    }

    // A link to a folder already on the way would recurse until the stack overflows.
    auto files = file.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles);
    RelativePathOrder order{file};
    files.sort (order);

    for (const auto& f : files)
        addRecord (f);
}

// Looks each path up, then revives or inserts its row, all in one transaction. A record that fails
// is left out while the others go on, so false can also mean partly stored: if the second of three
// records fails its insert, ids gets two entries, both are shown, and the answer is false.
bool Sortelle::addFiles (const juce::Array<FileRecord>& records, juce::Array<int>& ids,
                         const juce::Array<int>& tagIds)
{
    results->clear();

    WriteConnection connection (database->getFile());
    // A statement that does not compile passes null down the chain, so the single test of insert
    // below covers the open and all three statements.
    auto* select = connection.isOpen() ? connection.prepare ("SELECT id FROM data WHERE path=?;") : nullptr;
    auto* revive = select != nullptr ? connection.prepare ("UPDATE data SET deleted=0 where id=?;") : nullptr;
    auto* insert = revive != nullptr
                       ? connection.prepare ("INSERT INTO data (name,path,type,quality) VALUES (?,?,?,?);")
                       : nullptr;

    if (insert == nullptr)
    {
        reportWriteError (connection.getError());
        return false;
    }

    const juce::WeakReference<Sortelle> self (this);
    // Items wait here until the commit succeeds; on an early return they are deleted without
    // having been shown.
    juce::OwnedArray<TaggedItem> added;
    juce::Array<int> addedIds;

    for (int i = records.size(); --i >= 0;)
    {
        const auto& record = records.getReference (i);
        sqlite3_int64 fileId = 0;

        // The lookup sees this transaction's own uncommitted rows, so a path listed twice finds
        // the row of its first insert and gets no second one.
        bindText (select, 1, record.path);
        const int found = connection.step (select);
        const bool looked = found == SQLITE_ROW || found == SQLITE_DONE;
        if (found == SQLITE_ROW)
            fileId = sqlite3_column_int64 (select, 0);
        // The id has to be read before this reset, which ends the current row.
        sqlite3_reset (select);

        // An id only from a statement that ran: a failed step leaves the last insert id of an
        // earlier record.
        if (!looked)
            continue;

        if (fileId != 0)
        {
            if (!isItemId (fileId))
            {
                connection.fail ("row id out of range: " + juce::String (fileId));
                continue;
            }

            sqlite3_bind_int64 (revive, 1, fileId);
            const bool ran = connection.step (revive) == SQLITE_DONE;
            sqlite3_reset (revive);
            if (!ran)
                continue;
        }
        else
        {
            // The INSERT takes name, path, type, while FileRecord holds name, type, path.
            bindText (insert, 1, record.name);
            bindText (insert, 2, record.path);
            bindText (insert, 3, record.type);
            // Placeholder 4 stays NULL: a file added in bulk counts as unrated, not as -1.
            const bool ran = connection.step (insert) == SQLITE_DONE;
            sqlite3_reset (insert);
            if (!ran)
                continue;

            fileId = connection.lastInsertId();
            if (!isItemId (fileId))
            {
                connection.fail ("row id out of range: " + juce::String (fileId));
                continue;
            }
        }

        auto item = std::make_unique<TaggedItem> (self, (int)fileId, record.type, 0.0);
        item->setTagIds (tagIds);
        added.add (item.release());
        addedIds.add ((int)fileId);
    }

    // Copied now because a failing commit would overwrite it. From here a commit failure discards
    // everything, while a step failure is merely reported after the rest is stored.
    const auto stepError = connection.getError();

    if (!connection.commit())
    {
        reportWriteError (connection.getError());
        return false;
    }

    if (stepError.isNotEmpty())
        reportWriteError (stepError);

    ids.addArray (addedIds);
    while (!added.isEmpty())
        results->addItem (std::unique_ptr<TaggedItem> (added.removeAndReturn (0)), true);

    return stepError.isEmpty();
}

// The sql must take the file as its first placeholder and the tag as its second. It runs for each
// pair, so 3 files and 2 tags make 6 executions. A failing pair does not stop the loop, and the
// first error is the one reported.
bool Sortelle::runLinks (const juce::String& sql, const juce::Array<int>& fileIds,
                         const juce::Array<int>& tagIds)
{
    // Nothing to link counts as success and opens no transaction.
    if (fileIds.isEmpty() || tagIds.isEmpty())
        return true;

    auto transaction = database->createTransaction (sql);
    juce::String error;

    for (int f = fileIds.size(); --f >= 0;)
        for (int t = tagIds.size(); --t >= 0;)
            if (!transaction->execute ({fileIds[f], tagIds[t]}) && error.isEmpty())
                error = transaction->getError();

    if (!transaction->commit() && error.isEmpty())
        error = transaction->getError();

    if (error.isEmpty())
        return true;

    reportWriteError (error);
    return false;
}

bool Sortelle::setTags (const juce::Array<int>& fileIds, const juce::Array<int>& tagIds)
{
    // A pair already linked is skipped; any other failure is one.
    return runLinks ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?);", fileIds, tagIds);
}

bool Sortelle::tagFile (const juce::Array<int>& fileIds, int tagId)
{
    const bool stored =
        runLinks ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?);", fileIds, {tagId});
    // The recount is triggered whether or not the write was stored.
    tagGrid->triggerCountUpdate (1);
    return stored;
}

bool Sortelle::untagFile (const juce::Array<int>& fileIds, int tagId)
{
    const bool stored = runLinks ("DELETE FROM tags_files WHERE file=? AND tag=?;", fileIds, {tagId});
    tagGrid->triggerCountUpdate (1);
    return stored;
}

// Writes the rating as given, without clamping it. An id that matches no row changes nothing and
// still counts as success. The items must stay alive through the call, as they are touched again
// after the commit.
bool Sortelle::setQuality (const juce::Array<TaggedItem*>& items, double rating)
{
    if (items.isEmpty())
        return true;

    WriteConnection connection (database->getFile());
    auto* update =
        connection.isOpen() ? connection.prepare ("UPDATE data SET quality=? WHERE id=?;") : nullptr;

    if (update != nullptr)
    {
        for (int i = items.size(); --i >= 0;)
        {
            sqlite3_bind_double (update, 1, rating);
            sqlite3_bind_int (update, 2, items.getUnchecked (i)->getId());
            connection.step (update);
            sqlite3_reset (update);
        }
    }

    const auto stepError = connection.getError();
    // commit() is skipped when the statement did not compile, and a step's error takes precedence
    // over the commit's in the report.
    if (update == nullptr || !connection.commit() || stepError.isNotEmpty())
    {
        reportWriteError (stepError.isNotEmpty() ? stepError : connection.getError());
        return false;
    }

    // Memory follows the rows only once they are stored.
    for (int i = items.size(); --i >= 0;)
        items.getUnchecked (i)->setQuality (rating);

    return true;
}

int Sortelle::importFile (const juce::String& name, const juce::String& itemTypeName,
                          const juce::String& path, const juce::Array<int>& tagIds)
{
    // Held to the end so that no other holder of this lock can run a statement between an insert
    // and the reading of its id or error.
    const juce::ScopedLock sl (database->getLock());

    // Zero or less is taken as no such row. A row that exists and is not marked deleted skips both
    // branches and keeps its name and type.
    int fileId = database->queryInt ("SELECT id FROM data WHERE path=?", {path});

    if (fileId <= 0)
    {
        // The last insert id counts only after an insert that ran.
        const bool inserted =
            database->runQuery ("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)",
                                true, {name, path, itemTypeName});
        fileId = inserted ? database->getLastInsertId() : 0;

        if (fileId <= 0)
        {
            reportWriteError (database->getLastError());
            return 0;
        }
    }
    else if (database->queryInt ("SELECT deleted FROM data WHERE id=?", {fileId}) > 0)
    {
        // The links go first, and a failure there skips the UPDATE, so a file does not come back
        // with its old tags. addFiles, in contrast, leaves the links of a revived row alone. A
        // failure is reported, but the import goes on.
        const bool revived = database->runQuery ("DELETE FROM tags_files WHERE file=?", true, {fileId}) &&
                             database->runQuery ("UPDATE data SET deleted=0,type=?,name=? WHERE id=?", true,
                                                 {itemTypeName, name, fileId});
        if (!revived)
            reportWriteError (database->getLastError());
    }

    // With no tags given, the link is written with tag 0. A failure here is reported and the id is
    // still returned, since the file itself has its row.
    if (!database->runQuery ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)", true,
                             {fileId, tagIds.isEmpty() ? 0 : tagIds[0]}))
        reportWriteError (database->getLastError());

    results->refreshSearch (tagGrid->getSelectedTagIds());
    return fileId;
}
