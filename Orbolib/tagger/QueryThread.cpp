/*
 * Splits a text of SQL into its statements and runs them in turn, gathering one table per
 * statement in the database object. A caller hands over text and values with setQuery, then calls
 * run or starts the thread. The outcome is left in the database's results, lastError and
 * lastInsertId and in the flag behind lastRunSucceeded.
 */
#include "QueryThread.h"
#include "SQLLiteDB.h"

#include <sqlite3.h>

QueryThread::QueryThread (SQLLiteDB& db)
    : juce::Thread ("sqllitedbquerythread")
    , database (db)
{
}

QueryThread::~QueryThread()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

// Takes the lock that run holds from start to end, so a call from another thread waits instead of
// replacing text that is being executed.
void QueryThread::setQuery (const juce::String& sql, const juce::Array<juce::var>& values)
{
    const juce::ScopedLock sl (database.lock);
    pendingSql = sql;
    pendingValues = values;
}

void QueryThread::run()
{
    const juce::ScopedLock sl (database.lock);
    succeeded = false;
    database.lastError.clear();
    database.open();
    database.results.clear();

    auto* db = database.connection;
    if (db == nullptr)
    {
        database.lastError = "cannot open " + database.file.getFullPathName();
        return;
    }

    // The text's own bytes: SQLite's tail points into them.
    const juce::MemoryBlock bytes (pendingSql.toRawUTF8(), pendingSql.getNumBytesAsUTF8());
    const auto* remaining = static_cast<const char*> (bytes.getData());
    const auto* end = remaining + bytes.getSize();
    bool complete = true;
    bool first = true;

    // For "SELECT 1; SELECT 2" the first pass ends at byte 9 and the second at byte 18, the end,
    // which gives two tables.
    while (remaining < end && !threadShouldExit())
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2 (db, remaining, (int)(end - remaining), &statement, &tail);

        if (rc != SQLITE_OK)
        {
            // The tables of the earlier statements stay; the last insert id is not taken.
            database.lastError = SQLLiteDB::textFromUTF8 (sqlite3_errmsg (db));
            sqlite3_finalize (statement);
            database.close();
            return;
        }

        if (first)
        {
            SQLLiteDB::bindValues (statement, pendingValues);
            first = false;
        }

        auto* table = new SQLLiteDB::Table();

        // White space or a comment alone compiles to no statement: an empty table, nothing stepped.
        if (statement != nullptr)
        {
            const int columns = sqlite3_column_count (statement);
            int step = SQLITE_ROW;

            while ((step = sqlite3_step (statement)) == SQLITE_ROW)
            {
                auto* row = new juce::StringArray();
                for (int c = 0; c < columns; ++c)
                    row->add (SQLLiteDB::columnText (statement, c));
                table->add (row);
            }

            // A failed step does not end the run: the rows read so far are kept, later statements
            // still execute, and lastError holds the latest failure.
            if (step != SQLITE_DONE)
            {
                complete = false;
                database.lastError = SQLLiteDB::textFromUTF8 (sqlite3_errmsg (db));
            }
        }

        database.results.add (table);
        sqlite3_finalize (statement);

        // A tail that has not advanced would prepare the same bytes again without end.
        if (tail == nullptr || tail <= remaining)
            break;

        remaining = tail;
    }

    // Read before close, as the value belongs to the connection.
    database.lastInsertId = (int)sqlite3_last_insert_rowid (db);
    database.close();
    succeeded = complete && !threadShouldExit();
}
