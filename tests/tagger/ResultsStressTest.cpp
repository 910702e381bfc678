/*
 * Searches a database that another thread keeps writing to, and destroys models in mid-search, to
 * bring out races between the threads. In the first test Writer commits rows on its own connection
 * while the test restarts or refreshes the search, clicks rows and reads their tags. The writer
 * has to stop before the last search, because the results are then compared with plain SQL and a
 * later write would make the two differ.
 */
#include "SearchFixture.h"

#include <atomic>
#include <set>
#include <thread>

namespace
{
constexpr int initialFiles = 3000;
constexpr int rounds = 60;

/** Adds files linked to tag 1 or 2 on a thread of its own, with the real wait, until stopped. */
class Writer
{
public:
    // The thread keeps its own copy of the file, so it does not depend on the caller's argument.
    explicit Writer (const juce::File& file)
        : thread ([this, file] { run (file); })
    {
    }

    ~Writer() { stop(); }

    // Can be called twice: after the first join the thread is no longer joinable, so the
    // destructor's call does nothing. Destroying a joinable std::thread would end the program.
    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> writes{0};

private:
    void run (const juce::File& file)
    {
        SideConnection side (file, SQLLiteDB::defaultBusyTimeoutMs);
        for (int i = 0; !stopping.load(); ++i)
        {
            const auto path = "'/written/" + juce::String (i) + ".wav'";
            // One transaction for both inserts, so no reader meets a file without its tag. Even i
            // links tag 1, odd i tag 2. After a failure the rollback clears a transaction that may
            // still be open and would make the next BEGIN fail.
            if (side.exec ("BEGIN IMMEDIATE; INSERT INTO data (name, path, type) VALUES ('w', " + path +
                           ", 'WAV file'); INSERT INTO tags_files VALUES (last_insert_rowid(), " +
                           juce::String (1 + i % 2) + "); COMMIT"))
                ++writes;
            else
                side.exec ("ROLLBACK");

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::atomic<bool> stopping{false};
    // Declared last because it starts running in the constructor and uses the two atomics above at
    // once.
    std::thread thread;
};
} // namespace

using ResultsStressTest = SearchTest;

TEST_F (ResultsStressTest, searchesRestartedAndReadWhileRowsArriveEndWithTheTableContents)
{
    addManyRows (initialFiles);
    {
        SideConnection side (defaultDb(), 5000);
        side.exec ("INSERT INTO tags_files (file, tag) SELECT id, 1 + id % 3 FROM data");
        // Id 10 has tag 2 from the statement before and gets tag 1 here, so the last search for
        // both tags has files to find.
        side.exec ("INSERT INTO tags_files (file, tag) SELECT id, 1 FROM data WHERE id % 5 = 0");
    }

    // A fixed seed repeats the same choices in each run; only the timing of the threads varies.
    juce::Random random (7);
    Writer writer (defaultDb());
    const juce::Array<int> selections[] = {{}, {1}, {2}, {1, 2}, {3, 1}};

    for (int round = 0; round < rounds; ++round)
    {
        auto& grid = browser->getTagGrid().getSelectedTags();
        grid.deselectAll();
        for (auto id : selections[random.nextInt ((int)std::size (selections))])
            grid.addToSelection (id);

        // A restart takes its tags from the grid, so the selection has to be set first; a refresh
        // is handed them.
        if (random.nextBool())
            results().restartSearch();
        else
            results().refreshSearch (browser->getTagGrid().getSelectedTagIds());

        // Read rows and tag lists while the thread appends to them.
        for (int i = 0; i < 20; ++i)
        {
            const int rows = results().getNumRows();
            if (rows > 0)
                results().clickRow (random.nextInt (rows), juce::ModifierKeys (random.nextBool()
                                                                                  ? juce::ModifierKeys::shiftModifier
                                                                                  : 0));

            for (auto* item : results().getSelectedItems())
                EXPECT_FALSE (item->hasTag (-1));

            // A file without links carries tag 0, so even its list is not empty.
            if (auto* current = results().getCurrentItem())
                EXPECT_FALSE (current->getTagIds().isEmpty());

            pumpMessages (1);
        }
    }

    writer.stop();
    EXPECT_GT (writer.writes.load(), 0);

    search ({1, 2});

    SideConnection side (defaultDb());
    std::set<int> expected;
    for (auto& id : side.rows ("SELECT a.file FROM tags_files a JOIN tags_files b ON a.file = b.file "
                               "WHERE a.tag = 1 AND b.tag = 2"))
        expected.insert (id.getIntValue());

    const auto ids = rowIds();
    EXPECT_EQ (std::set<int> (ids.begin(), ids.end()), expected);
    // The set hides repeats, so the sizes are compared too: a file listed twice would pass the
    // line before.
    EXPECT_EQ ((size_t)ids.size(), expected.size());

    for (int r = 0; r < results().getNumRows(); ++r)
    {
        auto* item = results().getItem (r);
        juce::Array<int> stored;
        for (auto& t : side.rows ("SELECT tag FROM tags_files WHERE file=" + juce::String (item->getId()) +
                                  " ORDER BY tag"))
            stored.add (t.getIntValue());
        EXPECT_EQ (distinctTags (*item), stored) << "file " << item->getId();
    }
}

TEST_F (ResultsStressTest, modelsDestroyedWhileTheirSearchRunsLeaveNothingBehind)
{
    addManyRows (initialFiles);

    for (int i = 0; i < 8; ++i)
    {
        openBrowser();
        results().restartSearch();
        // Round 0 waits for more than 0 rows and round 7 for more than 70, so the models go at
        // different depths of the search.
        pumpUntil ([this, i] { return results().getNumRows() > i * 10; }, 2000);
        browser.reset();
        pumpMessages (2);
    }
}
