#pragma once

#include <juce_core/juce_core.h>

struct sqlite3;
struct sqlite3_stmt;
class SQLLiteDB;

/**
    One prepared statement run many times inside one transaction, on a connection of its own to
    the database's file. Other connections see the changes after the commit: commit answers
    whether it succeeded; a transaction destroyed without commit commits then.
*/
class SQLLiteTransaction
{
public:
    /** Opens the connection, begins the transaction and prepares the statement; a failure makes
        every execute answer false. */
    SQLLiteTransaction (const juce::String& sql, SQLLiteDB& database);

    /** Commits what no commit took, then closes the connection (which rolls back a failed commit). */
    ~SQLLiteTransaction();

    /**
        Binds the values from position 1 on (integers, and texts as SQLite's own copy; a value of
        another kind leaves its position's previous binding, NULL at first) and steps once.
        Answers whether the step ran to its end.
    */
    bool execute (const juce::Array<juce::var>& values);

    /** Commits the transaction; false when it could not be stored. */
    bool commit();

    /** SQLite's message about the last failure. */
    juce::String getError() const { return error; }

private:
    void takeError (const juce::String& fallback);

    juce::String sql;
    juce::WeakReference<SQLLiteDB> database;
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool begun = false;
    bool finished = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (SQLLiteTransaction)
};
