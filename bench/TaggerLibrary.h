#pragma once

// The browser database on a library of 100 000 files, shared by the tagger benchmarks. The fixture
// is built once, untimed, in a temporary folder.

#include "BenchHelpers.h"

#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/Sortelle.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace taggerLibrary
{
constexpr int numFiles = 100000;
constexpr int numTags = 150;
constexpr int linksPerFile = 5;

/**
    A browser on a library of numFiles files with numTags tags in the default grid layout, five
    distinct tags linked to every file and ratings spread over unrated (NULL, -1, 0) and 0.1 to
    1. The data folders point into the temporary folder, which goes when JUCE shuts down (the
    model needs the message manager until then).
*/
class LibraryFixture : public juce::DeletedAtShutdown
{
public:
    LibraryFixture()
    {
        folder.createDirectory();
        setenv ("ORBO_USER_DATA_DIR", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_COMMON_DATA_DIR", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        Sortelle::setTagNamesAsker ([] (juce::String&) { return false; });

        // The browser makes the tables (and WAL mode); the rows go in through one transaction.
        browser = std::make_unique<Sortelle> (juce::File());
        file = browser->getDatabase().getFile();
        fill();
        browser->readTags();
    }

    ~LibraryFixture() override
    {
        browser.reset();
        folder.deleteRecursively();
    }

    const juce::File folder = juce::File::createTempFile ("tagger-bench");
    juce::File file;
    std::unique_ptr<Sortelle> browser;

private:
    void fill()
    {
        sqlite3* db = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, "BEGIN", nullptr, nullptr, nullptr);

        sqlite3_stmt* tag = nullptr;
        sqlite3_prepare_v2 (db, "INSERT INTO tags (col, sort, name) VALUES (?, ?, ?)", -1, &tag, nullptr);
        for (int k = 0; k < numTags; ++k)
        {
            const auto name = "tag " + juce::String (k);
            sqlite3_bind_int (tag, 1, k / 50);
            sqlite3_bind_int (tag, 2, k % 50);
            sqlite3_bind_text (tag, 3, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_step (tag);
            sqlite3_reset (tag);
        }
        sqlite3_finalize (tag);

        std::mt19937 random (2024);
        sqlite3_stmt* item = nullptr;
        sqlite3_stmt* link = nullptr;
        sqlite3_prepare_v2 (
            db, "INSERT INTO data (id, name, type, path, quality) VALUES (?, ?, 'WAV file', ?, ?)", -1, &item,
            nullptr);
        sqlite3_prepare_v2 (db, "INSERT INTO tags_files (file, tag) VALUES (?, ?)", -1, &link, nullptr);

        for (int f = 1; f <= numFiles; ++f)
        {
            const auto name = "sample " + juce::String (f) + ".wav";
            const auto path = "/library/pack " + juce::String (f % 97) + "/" + name;
            sqlite3_bind_int (item, 1, f);
            sqlite3_bind_text (item, 2, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text (item, 3, path.toRawUTF8(), -1, SQLITE_TRANSIENT);

            switch (const int rating = (int)(random() % 13))
            {
                case 0:
                    sqlite3_bind_null (item, 4);
                    break;
                case 1:
                    sqlite3_bind_double (item, 4, -1.0);
                    break;
                default:
                    sqlite3_bind_double (item, 4, (rating - 2) / 10.0);
            }
            sqlite3_step (item);
            sqlite3_reset (item);

            // Five distinct tags, from a narrow choice for some files so that tags co-occur.
            juce::SortedSet<int> chosen;
            while (chosen.size() < linksPerFile)
                chosen.add (1 + (int)(random() % (f % 3 == 0 ? 20 : numTags)));
            for (auto t : chosen)
            {
                sqlite3_bind_int (link, 1, f);
                sqlite3_bind_int (link, 2, t);
                sqlite3_step (link);
                sqlite3_reset (link);
            }
        }

        sqlite3_finalize (item);
        sqlite3_finalize (link);
        sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close (db);
    }
};

inline LibraryFixture& library()
{
    static auto* fixture = new LibraryFixture();
    return *fixture;
}

/** The same statement and values through the C interface: its own connection for the call, as
    the layer opens one per run, every row stepped and its columns read. */
inline void stepWithCApi (const juce::File& file, const juce::String& sql, int columns)
{
    sqlite3* db = nullptr;
    sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
    sqlite3_busy_timeout (db, SQLLiteDB::getBusyTimeout());
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2 (db, sql.toRawUTF8(), (int)sql.getNumBytesAsUTF8(), &statement, nullptr);

    while (sqlite3_step (statement) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize (sqlite3_column_text (statement, c));

    sqlite3_finalize (statement);
    sqlite3_close (db);
}
} // namespace taggerLibrary
