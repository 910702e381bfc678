#include "TaggerTestTypes.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace
{
constexpr int numTags = 12;
constexpr int numRenames = 120;
constexpr int minOtherWrites = 60;

// Spins until the condition holds or the time is up.
template <typename Condition> bool waitFor (Condition&& condition, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/**
    A second connection on its own thread, with the real wait: reads in a transaction, then adds a
    file linked to tag 1, over and over. A short pause between rounds leaves the write lock free
    now and then, as a second instance of the plug-in would; without it neither side's waits
    could ever be sure to get the lock.
*/
class OtherConnection
{
public:
    explicit OtherConnection (const juce::File& file)
        : thread ([this, file] { run (file); })
    {
    }

    ~OtherConnection() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> reads{0}, writes{0}, failedReads{0}, failedWrites{0};

private:
    void run (const juce::File& file)
    {
        SideConnection side (file, SQLLiteDB::defaultBusyTimeoutMs);
        for (int i = 0; !stopping.load(); ++i)
        {
            if (side.exec ("BEGIN; SELECT count(*) FROM tags_files; SELECT name FROM tags; COMMIT"))
                ++reads;
            else
            {
                ++failedReads;
                side.exec ("ROLLBACK");
            }

            const auto path = "'/other/" + juce::String (i) + ".wav'";
            if (side.exec ("BEGIN IMMEDIATE; INSERT INTO data (name, path) VALUES ('f', " + path +
                           "); INSERT INTO tags_files VALUES (last_insert_rowid(), 1); COMMIT"))
                ++writes;
            else
            {
                ++failedWrites;
                side.exec ("ROLLBACK");
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace

// Tag renames, their undo and redo, tag reads and count updates on the message thread, while a
// second connection on its own thread reads in transactions and adds linked files, both with the
// real busy timeout: every write of both sides is stored and the last name written wins.
TEST (DatabaseStress, RenamesAgainstAnotherConnectionsReadsAndWrites)
{
    TestDataFolders folders;
    ScopedTagNamesAnswer noDialog;
    ScopedAlertCatcher alerts;
    const ScopedBusyTimeout realWait (SQLLiteDB::defaultBusyTimeoutMs);

    juce::StringArray lines;
    for (int k = 0; k < numTags; ++k)
        lines.add ("tag" + juce::String (k));
    Sortelle::getDefaultTagsFile().getParentDirectory().createDirectory();
    Sortelle::getDefaultTagsFile().replaceWithText (lines.joinIntoString ("\n"));

    Sortelle browser ({});
    ASSERT_EQ (browser.getTags().size(), numTags);
    OrboHistory history;
    const auto file = browser.getDatabase().getFile();

    OtherConnection other (file);

    ASSERT_TRUE (waitFor ([&] { return other.reads.load() > 0 && other.writes.load() > 0; },
                          std::chrono::seconds (10)));

    // Both sides go on until each has written its share; the message thread pauses between
    // gestures as a user would, which gives the other side's waits their chance too.
    std::map<int, juce::String> lastWritten;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (int r = 0; r < numRenames || other.writes.load() < minOtherWrites; ++r)
    {
        ASSERT_LT (std::chrono::steady_clock::now(), deadline)
            << "the other connection made " << other.writes.load() << " writes";
        auto& tag = *browser.getTags()[r % numTags];
        Tag renamed (tag);
        renamed.setName ("round " + juce::String (r));
        history.beginNewTransaction ("rename tag");
        ASSERT_TRUE (history.perform (new Tag::UndoableChange (tag, renamed))) << "rename " << r;
        lastWritten[tag.getId()] = renamed.getName();

        if (r % 10 == 9)
        {
            ASSERT_TRUE (history.undoLast());
            ASSERT_TRUE (history.redoLast());
        }

        if (r % 25 == 24)
        {
            // The objects go; the next undo and redo write through their stored copies.
            browser.readTags();
            ASSERT_TRUE (history.undoLast());
            ASSERT_TRUE (history.redoLast());
        }

        pumpMessages (2);
    }

    other.stop();
    pumpMessages();

    EXPECT_EQ (other.failedReads.load(), 0);
    EXPECT_EQ (other.failedWrites.load(), 0);
    EXPECT_TRUE (alerts.messages.isEmpty()) << alerts.messages.joinIntoString ("\n");

    SideConnection check (file);
    for (const auto& [id, name] : lastWritten)
        EXPECT_EQ (check.value ("SELECT name FROM tags WHERE id = " + juce::String (id)), name)
            << "tag " << id;
    EXPECT_EQ (check.value ("SELECT count(*) FROM tags"), juce::String (numTags));

    browser.readTags();
    for (auto* t : browser.getTags())
        EXPECT_EQ (t->getName(), lastWritten[t->getId()]);

    EXPECT_EQ (check.value ("SELECT count(*) FROM data"), juce::String (other.writes.load()));
    EXPECT_EQ (check.value ("SELECT count(*) FROM tags_files"), juce::String (other.writes.load()));
}
