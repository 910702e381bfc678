// The browser database on a library of 100 000 files: both count queries of the tag grid, reading
// the tags, and a tag rename, each next to the same statement and values stepped with SQLite's C
// interface in the same run, alternating. "speedup" is the C interface's time over ours (below 1:
// ours is slower). The fixture is built once, untimed, in a temporary folder.

#include "TaggerLibrary.h"

#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"

using namespace taggerLibrary;

namespace
{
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
