#pragma once

#include "Orbolib/core/FileReciever.h"
#include "QueryThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class SQLLiteDBClient;
class SQLLiteTransaction;

/**
    One SQLite database file: a main connection opened and closed around each query run, the
    tables of the last run, and the clients told when the file switches. Every connection waits
    for another connection's lock up to the busy timeout, so a write meeting a reader or a short
    write of another thread is stored instead of failing. Message thread, except where noted.
*/
class SQLLiteDB : public juce::ChangeBroadcaster, public FileReciever
{
public:
    using Table = juce::OwnedArray<juce::StringArray>;

    /** How long any connection waits for a lock held by another one. */
    static constexpr int defaultBusyTimeoutMs = 5000;

    /** Replaces the wait of connections opened from now on (tests lower it); any thread. */
    static void setBusyTimeout (int milliseconds);
    static int getBusyTimeout();

    /** Opens a connection to the file (a file that does not exist is created) with the busy
        timeout set; null when it cannot be opened. Any thread. */
    static sqlite3* openConnection (const juce::File& file, int* resultCode = nullptr);

    /** No connection is opened; the query thread is made, not started. */
    SQLLiteDB();
    explicit SQLLiteDB (const juce::File& file);

    /** Stops a query thread that runs, waiting until it has ended. */
    ~SQLLiteDB() override;

    /** True when a connection to the file can be opened; the file's contents are not read. */
    bool acceptsFile (const juce::File& file) override;

    /** Switches to the file (see switchToFile). */
    void receiveFile (const juce::File& file) override;

    juce::File getFile() const override;

    /** Takes the file when a connection to it opens, then tells every client, the last
        registered first; otherwise keeps the previous file, tells no one and answers false. */
    bool switchToFile (const juce::File& file);

    /** Closes the main connection when open and opens it again; true when the open succeeded. */
    bool open();

    /** Closes the main connection; true when one was open. */
    bool close();

    /**
        Runs every statement of the text on the main connection under the lock, the values bound
        to the first one, and keeps one table per statement. Answers whether every statement
        prepared and stepped to its end; otherwise getLastError holds SQLite's message. With
        runNow false the query thread runs it and the answer is false.
    */
    bool runQuery (const juce::String& sql, bool runNow, const juce::Array<juce::var>& values = {});

    /** Column 0 of the first row on a connection of its own; -1 for no row and any failure. */
    int queryInt (const juce::String& sql, const juce::Array<juce::var>& values = {});

    /** True when the statement compiles against the file's schema; nothing is stepped. */
    bool testQuery (const juce::String& sql);

    /** Prepares the statement on a connection of its own, binds the values, steps once and hands
        a row to the reader; answers the step's code (SQLITE_ROW, SQLITE_DONE for no row),
        SQLITE_CANTOPEN or SQLITE_ERROR. Any thread. */
    static int readOneRow (const juce::File& file, const char* sql, const juce::Array<juce::var>& values,
                           const std::function<void (sqlite3_stmt*)>& read);

    /** SQLite's answer to preparing the statement on the main connection (SQLITE_OK, SQLITE_ERROR
        for a missing table or column, SQLITE_BUSY, SQLITE_NOTADB...); nothing is stepped. */
    int probe (const juce::String& sql);

    int getLastInsertId() const { return lastInsertId; }

    /** SQLite's message about the failure of the last query run; empty after one that ran. */
    juce::String getLastError() const { return lastError; }

    /** The tables of the last query run, one per statement. */
    const juce::OwnedArray<Table>& getResults() const { return results; }

    /** A transaction on a connection of its own, for one statement run many times. */
    std::unique_ptr<SQLLiteTransaction> createTransaction (const juce::String& sql);

    /** Adds the client once and points it at this database. */
    void addClient (SQLLiteDBClient* client);

    /** Held by every query run; re-entrant, so a caller can hold it across several runs. */
    juce::CriticalSection& getLock() { return lock; }

    /** Binds values to the statement's placeholders from 1 on: integers, floating-point numbers
        (unless bindDoubles is false: a transaction leaves them as they were bound) and texts
        (SQLite's own copy); a placeholder without a value keeps its binding, NULL when fresh. */
    static void bindValues (sqlite3_stmt* statement, const juce::Array<juce::var>& values,
                            bool bindDoubles = true);

    /** A column text as an integer, limited to int's range; 0 when it is no number. */
    static int toInt (const juce::String& text);

    /** Text that SQLite hands out (column texts, messages that quote a damaged file) as a string;
        every byte that is not part of a well-formed UTF-8 sequence reads as U+FFFD. */
    static juce::String textFromUTF8 (const char* text);

    /** The column as a text; NULL gives an empty string. */
    static juce::String columnText (sqlite3_stmt* statement, int column);

private:
    friend class QueryThread;

    juce::File file;
    sqlite3* connection = nullptr;
    juce::CriticalSection lock;
    juce::OwnedArray<Table> results;
    int lastInsertId = 0;
    juce::String lastError;
    juce::Array<SQLLiteDBClient*> clients;
    std::unique_ptr<QueryThread> queryThread;

    static std::atomic<int> busyTimeoutMs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SQLLiteDB)
    JUCE_DECLARE_NON_COPYABLE (SQLLiteDB)
};
