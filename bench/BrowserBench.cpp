// The browser's search on the library of 100 000 files: one and two tags through the results
// (restarted and waited for until its thread has ended, every row made into an item), next to the
// same statement and values stepped with SQLite's C interface in the same run, alternating, all
// four columns read. "speedup" is the C interface's time over ours (below 1: ours is slower).

#include "TaggerLibrary.h"

#include "Orbolib/tagger/Results.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagGrit.h"

using namespace taggerLibrary;

namespace
{
/** The search's own work through the C interface: a connection, a read transaction, the filter's
    values bound, every row stepped and its four columns read. Answers the rows. */
int searchWithCApi (const juce::File& file, const juce::String& sql, const juce::Array<juce::var>& values)
{
    sqlite3* db = nullptr;
    sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
    sqlite3_exec (db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2 (db, sql.toRawUTF8(), (int)sql.getNumBytesAsUTF8(), &statement, nullptr);
    SQLLiteDB::bindValues (statement, values);

    int rows = 0;
    while (sqlite3_step (statement) == SQLITE_ROW)
    {
        benchmark::DoNotOptimize (sqlite3_column_int (statement, 0));
        benchmark::DoNotOptimize (sqlite3_column_int (statement, 1));
        benchmark::DoNotOptimize (sqlite3_column_double (statement, 2));
        benchmark::DoNotOptimize (sqlite3_column_text (statement, 3));
        ++rows;
    }

    sqlite3_finalize (statement);
    sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close (db);
    return rows;
}

void search (benchmark::State& state, const juce::Array<int>& tagIds)
{
    auto& lib = library();
    auto& browser = *lib.browser;
    auto& results = browser.getResults();

    auto& selected = browser.getTagGrid().getSelectedTags();
    selected.deselectAll();
    for (auto id : tagIds)
        selected.addToSelection (id);

    const auto filter = browser.buildFilter (true);
    const auto sql = Tag::buildTagQuery (tagIds, filter.text);

    const auto searchOurs = [&]
    {
        results.restartSearch();
        results.waitForThreadToExit (-1);
    };

    searchOurs();
    const int rows = searchWithCApi (lib.file, sql, filter.values);
    if (results.getNumRows() == 0 || rows < results.getNumRows())
        state.SkipWithError ("the search found nothing");

    bench::versus (state, 1, 1, searchOurs,
                   [&] { benchmark::DoNotOptimize (searchWithCApi (lib.file, sql, filter.values)); },
                   {"ours searches/s", "C API searches/s"});

    state.counters["files"] = results.getNumRows();
    state.counters["rows"] = rows;
    results.clear();
}

void BrowserSearchOneTag (benchmark::State& state)
{
    search (state, {3});
    state.SetLabel ("files carrying tag 3, every row an item");
}

void BrowserSearchTwoTags (benchmark::State& state)
{
    search (state, {3, 7});
    state.SetLabel ("files carrying tags 3 and 7, every row an item");
}
} // namespace

BENCHMARK (BrowserSearchOneTag)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (4)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK (BrowserSearchTwoTags)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (4)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
