/*
 * Runs one statement repeatedly inside a transaction that the constructor has already begun. Each
 * execute binds, steps and resets; commit or the destructor ends the transaction. A failed open,
 * begin or prepare leaves the statement null, which is what execute checks.
 */
#include "SQLLiteTransaction.h"
#include "SQLLiteDB.h"

#include <sqlite3.h>

SQLLiteTransaction::SQLLiteTransaction (const juce::String& text, SQLLiteDB& db)
    : sql (text)
    , database (&db)
{
    int rc = SQLITE_OK;
    connection = SQLLiteDB::openConnection (db.getFile(), &rc);

    if (connection == nullptr)
    {
        error = "cannot open (" + SQLLiteDB::textFromUTF8 (sqlite3_errstr (rc)) + ")";
        return;
    }

    // A plain BEGIN takes no lock yet, so a wait for another connection comes up at a later step.
    begun = sqlite3_exec (connection, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!begun)
    {
        takeError ("cannot begin");
        return;
    }

    if (sqlite3_prepare_v2 (connection, sql.toRawUTF8(), (int)sql.getNumBytesAsUTF8(), &statement, nullptr) !=
        SQLITE_OK)
    {
        takeError ("cannot prepare");
        sqlite3_finalize (statement);
        statement = nullptr;
    }
}

SQLLiteTransaction::~SQLLiteTransaction()
{
    sqlite3_finalize (statement);

    if (connection == nullptr)
        return;

    // SQLite rolls back by itself after some errors and returns to autocommit; nothing is left to
    // commit then.
    if (begun && !finished && sqlite3_get_autocommit (connection) == 0)
        sqlite3_exec (connection, "COMMIT", nullptr, nullptr, nullptr);

    sqlite3_close (connection);
}

bool SQLLiteTransaction::execute (const juce::Array<juce::var>& values)
{
    if (statement == nullptr || finished)
        return false;

    // Text is SQLite's own copy: a parameter left bound outlives this value list.
    SQLLiteDB::bindValues (statement, values, false);

    sqlite3_reset (statement);
    const int rc = sqlite3_step (statement);
    const bool ran = rc == SQLITE_DONE || rc == SQLITE_ROW;

    if (!ran)
        takeError ("cannot step");

    // Leaves the statement ready for the next call's values, as SQLite refuses to bind to one
    // still being stepped.
    sqlite3_reset (statement);
    return ran;
}

bool SQLLiteTransaction::commit()
{
    if (finished)
        return false;

    // Set before the attempt, so a failed commit is not tried again by the destructor.
    finished = true;

    if (connection == nullptr || !begun)
        return false;

    if (statement != nullptr)
        sqlite3_reset (statement);

    if (sqlite3_exec (connection, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;

    takeError ("cannot commit");
    return false;
}

void SQLLiteTransaction::takeError (const juce::String& fallback)
{
    const auto* message = connection != nullptr ? sqlite3_errmsg (connection) : nullptr;
    error = message != nullptr ? SQLLiteDB::textFromUTF8 (message) : fallback;
}
