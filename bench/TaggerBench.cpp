// The browser database on a library of 100 000 files: both count queries of the tag grid, reading
// the tags, and a tag rename, each next to the same statement and values stepped with SQLite's C
// interface in the same run, alternating. "speedup" is the C interface's time over ours (below 1:
// ours is slower). The fixture is built once, untimed, in a temporary folder.

#include "BenchHelpers.h"

#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/Sortelle.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace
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

LibraryFixture& library()
{
    static auto* fixture = new LibraryFixture();
    return *fixture;
}

/** The same statement and values through the C interface: its own connection for the call, as
    the layer opens one per run, every row stepped and its columns read. */
void stepWithCApi (const juce::File& file, const juce::String& sql, int columns)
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

const bench::VersusNames names{"ours calls/s", "C API calls/s"};

void countQuery (benchmark::State& state, bool totals)
{
    auto& lib = library();
    auto& grid = lib.browser->getTagGrid();
    const auto filter = lib.browser->buildFilter (!totals);
    // Two tags that many files carry together.
    const juce::Array<int> ids = totals ? juce::Array<int>() : juce::Array<int> ({3, 7});
    const auto sql = Tag::buildCountQuery (ids, filter.text);
    auto& counts = totals ? grid.getTotalCounts() : grid.getCurrentCounts();

    if (!grid.recount (counts, ids, filter) || counts.size() == 0)
        state.SkipWithError ("the count query failed");

    bench::versus (
        state, 1, 1, [&] { benchmark::DoNotOptimize (grid.recount (counts, ids, filter)); },
        [&] { stepWithCApi (lib.file, sql, 2); }, names);
    state.SetLabel (totals ? "totals: every file, no tag" : "current: files carrying tags 3 and 7");
}

void TaggerCountTotals (benchmark::State& state)
{
    countQuery (state, true);
}

void TaggerCountCurrent (benchmark::State& state)
{
    countQuery (state, false);
}

void TaggerReadTags (benchmark::State& state)
{
    auto& lib = library();
    bench::versus (
        state, 4, 1, [&] { lib.browser->readTags(); },
        [&]
        { stepWithCApi (lib.file, "SELECT col,name,id,sort FROM tags WHERE deleted = 0 ORDER BY sort", 4); },
        names);
    state.SetLabel ("150 tags; ours also builds the tags and the grid's lists");
}

void TaggerRenameTag (benchmark::State& state)
{
    auto& lib = library();
    auto& tag = *lib.browser->getTags().getFirst();
    const auto id = juce::String (tag.getId());
    const auto where = ",col=" + juce::String (tag.getColumn()) +
                       ",sort=" + juce::String (tag.getSortPosition()) + " WHERE id=" + id;

    sqlite3* db = nullptr;
    sqlite3_open (lib.file.getFullPathName().toRawUTF8(), &db);
    sqlite3_busy_timeout (db, SQLLiteDB::getBusyTimeout());

    // Each call stores a new name, so every write changes the row.
    int round = 0;
    bench::versus (
        state, 8, 1,
        [&]
        {
            Tag renamed (tag);
            renamed.setName ("ours " + juce::String (++round % 2));
            Tag::UndoableChange change (tag, renamed);
            if (!change.perform())
                state.SkipWithError ("the rename was not stored");
        },
        [&]
        {
            const auto sql = "UPDATE tags SET name='c api " + juce::String (++round % 2) + "'" + where;
            sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
        },
        names);

    sqlite3_close (db);
    state.SetLabel ("WAL, one commit each; the C API on a connection kept open");
}
} // namespace

BENCHMARK (TaggerCountTotals)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (TaggerCountCurrent)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (TaggerReadTags)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (TaggerRenameTag)->UseManualTime()->Unit (benchmark::kMicrosecond);
