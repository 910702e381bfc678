/*
 * Opens SQLite connections to the current file and runs queries along two paths. runQuery goes
 * through the query thread object, either on the caller's thread or on its own, and its outcome
 * stays in fields that the getters read. queryInt and readOneRow open, use and close a private
 * connection instead, leaving the main connection and those fields alone. A file switch is tried
 * first and announced to the clients once the trial connection has closed.
 */
#include "SQLLiteDB.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include "Orbolib/core/GuardedReader.h"
#include "SQLLiteDBClient.h"
#include "SQLLiteTransaction.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

std::atomic<int> SQLLiteDB::busyTimeoutMs{SQLLiteDB::defaultBusyTimeoutMs};

void SQLLiteDB::setBusyTimeout (int milliseconds)
{
    // A negative wait is stored as 0, which switches SQLite's waiting off: a locked file then
    // answers SQLITE_BUSY at once.
    busyTimeoutMs.store (juce::jmax (0, milliseconds));
}

int SQLLiteDB::getBusyTimeout()
{
    return busyTimeoutMs.load();
}

sqlite3* SQLLiteDB::openConnection (const juce::File& f, int* resultCode)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open (f.getFullPathName().toRawUTF8(), &db);

    if (resultCode != nullptr)
        *resultCode = rc;

    // A failed open can still leave a handle that must be closed.
    if (rc != SQLITE_OK)
    {
        sqlite3_close (db);
        return nullptr;
    }

    // SQLite keeps the wait per connection, so each new one needs it, and a later setBusyTimeout
    // leaves this one as it is.
    sqlite3_busy_timeout (db, getBusyTimeout());
    return db;
}

int SQLLiteDB::readOneRow (const juce::File& f, const char* sql, const juce::Array<juce::var>& values,
                           const std::function<void (sqlite3_stmt*)>& read)
{
    auto* db = openConnection (f);
    if (db == nullptr)
        return SQLITE_CANTOPEN;

    sqlite3_stmt* statement = nullptr;
    // Stays when the text does not compile or holds no statement; for the latter SQLite answers
    // SQLITE_OK with a null statement.
    int step = SQLITE_ERROR;

    if (sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) == SQLITE_OK && statement != nullptr)
    {
        bindValues (statement, values);
        step = sqlite3_step (statement);

        // The reader must copy what it needs: texts SQLite hands out for this row end with the
        // finalize below.
        if (step == SQLITE_ROW)
            read (statement);
    }

    // The statement goes first, since sqlite3_close refuses a connection with unfinalized
    // statements; finalizing null does nothing.
    sqlite3_finalize (statement);
    sqlite3_close (db);
    return step;
}

SQLLiteDB::SQLLiteDB()
    : queryThread (std::make_unique<QueryThread> (*this))
{
}

SQLLiteDB::SQLLiteDB (const juce::File& f)
    : file (f)
    , queryThread (std::make_unique<QueryThread> (*this))
{
}

SQLLiteDB::~SQLLiteDB()
{
    // Never killed: it may hold the lock and the main connection.
    queryThread->signalThreadShouldExit();
    queryThread->waitForThreadToExit (-1);

    close();
    masterReference.clear();
    results.clear();
    queryThread.reset();
}

bool SQLLiteDB::acceptsFile (const juce::File& f)
{
    // A separate object, so the file and main connection in use stay untouched; its destructor
    // closes the trial connection.
    SQLLiteDB candidate (f);
    return candidate.open();
}

void SQLLiteDB::receiveFile (const juce::File& f)
{
    switchToFile (f);
}

juce::File SQLLiteDB::getFile() const
{
    return file;
}

bool SQLLiteDB::switchToFile (const juce::File& f)
{
    const auto previous = file;
    // open reads this member, so it is set before the file is known to work and put back below on
    // failure.
    file = f;
    close();

    if (open() && connection != nullptr)
    {
        close();

        for (int i = clients.size(); --i >= 0;)
            if (auto* client = clients[i])
                client->databaseChanged (*this);

        return true;
    }

    file = previous;
    return false;
}

bool SQLLiteDB::open()
{
    close();
    connection = openConnection (file);
    return connection != nullptr;
}

bool SQLLiteDB::close()
{
    if (connection == nullptr)
        return false;

    sqlite3_close (connection);
    connection = nullptr;
    return true;
}

bool SQLLiteDB::runQuery (const juce::String& sql, bool runNow, const juce::Array<juce::var>& values)
{
    if (!runNow)
    {
        // One run at a time: a run still going ends before the next text is set. Not under the
        // lock, which that run takes.
        queryThread->waitForThreadToExit (-1);
        queryThread->setQuery (sql, values);
        queryThread->startThread();
        return false;
    }

    // Held from setting the text to reading the outcome, so no other run under the lock comes
    // between; run executes on the caller's thread here.
    const juce::ScopedLock sl (lock);
    queryThread->setQuery (sql, values);
    queryThread->run();
    return queryThread->lastRunSucceeded();
}

// A count over an empty table answers 0, over a missing table -1, and a stored -1 looks the same
// as no row. A NULL in column 0 reads as 0.
int SQLLiteDB::queryInt (const juce::String& sql, const juce::Array<juce::var>& values)
{
    auto* db = openConnection (file);
    if (db == nullptr)
        return -1;

    int answer = -1;
    sqlite3_stmt* statement = nullptr;

    if (sqlite3_prepare_v2 (db, sql.toRawUTF8(), (int)sql.getNumBytesAsUTF8(), &statement, nullptr) ==
            SQLITE_OK &&
        statement != nullptr)
    {
        bindValues (statement, values);

        if (sqlite3_step (statement) == SQLITE_ROW)
            answer = sqlite3_column_int (statement, 0);
    }

    sqlite3_finalize (statement);
    sqlite3_close (db);
    return answer;
}

bool SQLLiteDB::testQuery (const juce::String& sql)
{
    return probe (sql) == SQLITE_OK;
}

int SQLLiteDB::probe (const juce::String& sql)
{
    int rc = SQLITE_CANTOPEN;

    if (open())
    {
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2 (connection, sql.toRawUTF8(), (int)sql.getNumBytesAsUTF8(), &statement,
                                 nullptr);
        sqlite3_finalize (statement);
    }

    close();
    return rc;
}

std::unique_ptr<SQLLiteTransaction> SQLLiteDB::createTransaction (const juce::String& sql)
{
    return std::make_unique<SQLLiteTransaction> (sql, *this);
}

void SQLLiteDB::addClient (SQLLiteDBClient* client)
{
    if (client == nullptr)
        return;

    clients.addIfNotAlreadyThere (client);
    client->database = this;
}

void SQLLiteDB::bindValues (sqlite3_stmt* statement, const juce::Array<juce::var>& values, bool bindDoubles)
{
    for (int i = 0; i < values.size(); ++i)
    {
        const auto& v = values.getReference (i);
        // SQLite counts placeholders from 1: of the values {"kick", 3}, the text goes to position
        // 1 and the 3 to position 2.
        const int position = i + 1;

        // A kind that matches no branch, such as a bool, binds nothing, but its position still
        // counts.
        if (v.isInt())
            sqlite3_bind_int (statement, position, (int)v);
        else if (v.isInt64())
            sqlite3_bind_int64 (statement, position, (juce::int64)v);
        else if (v.isDouble() && bindDoubles)
            sqlite3_bind_double (statement, position, (double)v);
        else if (v.isString())
        {
            const auto text = v.toString();
            sqlite3_bind_text (statement, position, text.toRawUTF8(), (int)text.getNumBytesAsUTF8(),
                               SQLITE_TRANSIENT);
        }
    }
}

juce::String SQLLiteDB::textFromUTF8 (const char* text)
{
    if (text == nullptr)
        return {};

    // JUCE sizes a string by decoding it and may then copy the raw bytes: a broken sequence from
    // a damaged file would write past the end. So only well-formed UTF-8 reaches it.
    const auto length = std::strlen (text);
    auto invalid = GuardedReader::findInvalidUtf8 (text, length);

    if (invalid == length)
        return juce::String::fromUTF8 (text, (int)length);

    juce::MemoryOutputStream clean (length + 3);

    // For the five bytes a, b, 0xff, c, d the first bad index is 2: the loop writes ab, then the
    // three replacement bytes, moves on to index 3, finds cd well formed and ends at 5, giving
    // seven bytes.
    for (size_t i = 0;;)
    {
        clean.write (text + i, invalid);
        i += invalid;

        if (i >= length)
            break;

        clean.write ("\xef\xbf\xbd", 3);
        ++i;
        invalid = GuardedReader::findInvalidUtf8 (text + i, length - i);
    }

    return juce::String::fromUTF8 (static_cast<const char*> (clean.getData()), (int)clean.getDataSize());
}

juce::String SQLLiteDB::columnText (sqlite3_stmt* statement, int column)
{
    return textFromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (statement, column)));
}

int SQLLiteDB::toInt (const juce::String& text)
{
    // Through a double: JUCE's integer parse overflows on "-2147483648", and a damaged file can
    // hold any number there.
    const double v = readStoredNumber (text);
    if (!std::isfinite (v))
        return 0;

    // Limited while still a double, since casting one beyond int's range is undefined: 3000000000
    // becomes 2147483647, and -2.7 becomes -2.
    return (int)juce::jlimit ((double)std::numeric_limits<int>::min(),
                              (double)std::numeric_limits<int>::max(), std::trunc (v));
}
