#pragma once

#include "TestDataFolders.h"
#include "TestHelpers.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/Sortelle.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <memory>
#include <optional>

/** Lowers (or sets) the wait of every connection opened during the object's lifetime. */
struct ScopedBusyTimeout
{
    explicit ScopedBusyTimeout (int milliseconds)
        : previous (SQLLiteDB::getBusyTimeout())
    {
        SQLLiteDB::setBusyTimeout (milliseconds);
    }
    ~ScopedBusyTimeout() { SQLLiteDB::setBusyTimeout (previous); }
    const int previous;
};

/** Stands in for the "add tag" dialog: counts the asks and answers the given text, or cancels. */
struct ScopedTagNamesAnswer
{
    explicit ScopedTagNamesAnswer (std::optional<juce::String> answerToGive = std::nullopt)
        : answer (std::move (answerToGive))
    {
        previous = Sortelle::setTagNamesAsker (
            [this] (juce::String& names)
            {
                ++asked;
                if (!answer)
                    return false;
                names = *answer;
                return true;
            });
    }
    ~ScopedTagNamesAnswer() { Sortelle::setTagNamesAsker (previous); }

    std::optional<juce::String> answer;
    int asked = 0;
    Sortelle::TagNamesAsker previous;
};

/** Collects the "error" alerts instead of showing them. */
struct ScopedAlertCatcher
{
    ScopedAlertCatcher()
    {
        previous = ErrorAlert::setHandler ([this] (const juce::String& m) { messages.add (m); });
    }
    ~ScopedAlertCatcher() { ErrorAlert::setHandler (previous); }

    juce::StringArray messages;
    ErrorAlert::Handler previous;
};

/** A plain SQLite connection of its own, to look at a file or hold its locks from outside. It
    waits like the browser's own connections: the browser's search may hold the file a moment. */
class SideConnection
{
public:
    explicit SideConnection (const juce::File& file, int busyTimeoutMs = 5000)
    {
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        sqlite3_busy_timeout (db, busyTimeoutMs);
    }
    ~SideConnection() { sqlite3_close (db); }

    /** Runs the statements; false with the message kept when one fails. */
    bool exec (const juce::String& sql)
    {
        char* message = nullptr;
        const bool ok = sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, &message) == SQLITE_OK;
        lastError = message != nullptr ? juce::String (message) : juce::String();
        sqlite3_free (message);
        return ok;
    }

    /** The rows of one statement, columns joined by "|"; NULL reads "NULL". */
    juce::StringArray rows (const juce::String& sql)
    {
        juce::StringArray result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &statement, nullptr) != SQLITE_OK)
        {
            lastError = sqlite3_errmsg (db);
            result.add ("<failed>");
            return result;
        }

        while (sqlite3_step (statement) == SQLITE_ROW)
        {
            juce::StringArray columns;
            for (int c = 0; c < sqlite3_column_count (statement); ++c)
            {
                const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, c));
                columns.add (text != nullptr ? juce::String::fromUTF8 (text) : juce::String ("NULL"));
            }
            result.add (columns.joinIntoString ("|"));
        }
        sqlite3_finalize (statement);
        return result;
    }

    juce::String value (const juce::String& sql) { return rows (sql)[0]; }

    /** The user tables of the file, by name. */
    juce::StringArray tables()
    {
        return rows ("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    }

    sqlite3* db = nullptr;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (SideConnection)
};

/** The four tables of a browser database, by name. */
inline juce::StringArray browserTables()
{
    return juce::StringArray ("data", "paths", "tags", "tags_files");
}

/** A component that leads to a history, as the editor frame does. */
struct HistoryHolder : juce::Component, HistorySource
{
    explicit HistoryHolder (OrboHistory* h)
        : history (h)
    {
    }
    OrboHistory* getHistory() override { return history; }
    OrboHistory* history;
};

/**
    Fresh data folders and a stand-in for the tag dialog for every test; the browser is opened on
    demand, on the default file or a given one.
*/
class BrowserTest : public ::testing::Test
{
protected:
    juce::File defaultDb() const { return Sortelle::getDefaultDatabaseFile(); }

    /** Writes "defaultTags.txt" with one line per entry. */
    void writeDefaultTags (const juce::StringArray& lines)
    {
        auto f = Sortelle::getDefaultTagsFile();
        f.getParentDirectory().createDirectory();
        f.replaceWithText (lines.joinIntoString ("\n"));
    }

    Sortelle& openBrowser (const juce::File& file = {})
    {
        browser = std::make_unique<Sortelle> (file);
        return *browser;
    }

    /** A browser on a database whose tags table holds the rows given as "col|name|sort|deleted". */
    Sortelle& openWithTags (const juce::StringArray& tagRows)
    {
        openBrowser();
        {
            SideConnection side (defaultDb());
            side.exec ("DELETE FROM tags");
            for (auto& r : tagRows)
            {
                const auto c = juce::StringArray::fromTokens (r, "|", "");
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2 (side.db, "INSERT INTO tags (col,name,sort,deleted) VALUES (?,?,?,?)", -1,
                                    &st, nullptr);
                sqlite3_bind_int (st, 1, c[0].getIntValue());
                sqlite3_bind_text (st, 2, c[1].toRawUTF8(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int (st, 3, c[2].getIntValue());
                sqlite3_bind_int (st, 4, c[3].getIntValue());
                sqlite3_step (st);
                sqlite3_finalize (st);
            }
        }
        browser->readTags();
        return *browser;
    }

    /** The names of the collection's tags, in its order. */
    juce::StringArray tagNames() const
    {
        juce::StringArray names;
        for (auto* t : browser->getTags())
            names.add (t->getName());
        return names;
    }

    Tag* findTag (const juce::String& name) const
    {
        for (auto* t : browser->getTags())
            if (t->getName() == name)
                return t;
        return nullptr;
    }

    TestDataFolders folders;
    ScopedTagNamesAnswer tagNamesAnswer;
    std::unique_ptr<Sortelle> browser;
};
