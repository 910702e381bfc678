/*
 * Checks what tag renames, their undo and the schema check do when another SQLite connection has
 * the database open in a transaction or locked. A wait for a lock blocks the test's own thread, so
 * the competing writer lives on a second thread and is steered by signals. A test waits until the
 * lock is held, sets how long the browser may wait, acts, and joins the writer before it reads the
 * results. Names are compared both in the browser's objects and in the file, because the two must
 * agree after a failure too.
 */
#include "TaggerTestTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;

/** A one-way signal between threads; wait gives up after the timeout. */
class Signal
{
public:
    // The flag is set under the mutex, so a waiter can't miss it between its check and its sleep.
    // It is never cleared, so a wait that starts after the raise returns at once.
    void raise()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            raised = true;
        }
        condition.notify_all();
    }

    bool wait (std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> guard (mutex);
        // The predicate covers spurious wake-ups, and its value is the result, so a timeout
        // answers false.
        return condition.wait_for (guard, timeout, [this] { return raised; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool raised = false;
};

/** Another connection on a thread of its own: takes its lock, says so, and keeps it until told. */
class LockHolder
{
public:
    // The file and the SQL are captured by value because the thread goes on after the
    // constructor's arguments are gone.
    LockHolder (const juce::File& file, juce::String lockingSql,
                std::chrono::milliseconds holdAfterRelease = 0ms)
        : thread (
              [this, file, lockingSql, holdAfterRelease]
              {
                  SideConnection side (file);
                  // Stored before the signal is raised, so a test that has waited for holding
                  // reads the final value. The signal comes even if the SQL failed, which is why
                  // tests check locked as well.
                  locked = side.exec (lockingSql);
                  holding.raise();
                  // The limit lets the thread end by itself if no release ever comes.
                  release.wait (20s);
                  // Lets the other side reach its wait before the lock goes.
                  std::this_thread::sleep_for (holdAfterRelease);
                  side.exec ("COMMIT");
              })
    {
    }

    // Destroying a std::thread that is still joinable ends the process, so this join is needed
    // when a failed assertion leaves a test early.
    ~LockHolder() { stop(); }

    // Can be called again, as the destructor does after an explicit stop: the signal stays raised
    // and a joined thread is skipped.
    void stop()
    {
        release.raise();
        if (thread.joinable())
            thread.join();
    }

    Signal holding, release;
    std::atomic<bool> locked{false};

private:
    // Keep this the last member: the thread uses the signals and the flag as soon as it starts, so
    // they must be constructed before it.
    std::thread thread;
};

class LocksTest : public BrowserTest
{
protected:
    void SetUp() override { openWithTags ({"0|kick|0|0"}); }

    // The new name is set on a copy, and the live tag is left for the undoable change to alter. A
    // change that can't be stored makes this answer false.
    bool rename (const juce::String& newName)
    {
        auto& kick = *browser->getTags().getFirst();
        Tag renamed (kick);
        renamed.setName (newName);
        history.beginNewTransaction ("rename tag");
        return history.perform (new Tag::UndoableChange (kick, renamed));
    }

    // Reads through a fresh connection, so it sees what was committed and not what the browser
    // holds in memory.
    juce::String storedName() { return SideConnection (defaultDb()).value ("SELECT name FROM tags"); }

    OrboHistory history;
    ScopedAlertCatcher alerts;
};
} // namespace

TEST_F (LocksTest, aRenameWhileAnotherConnectionReadsIsStoredAtOnce)
{
    // A plain BEGIN takes no lock yet; the SELECT is what starts the read snapshot that the rename
    // then has to write past.
    SideConnection reader (defaultDb());
    ASSERT_TRUE (reader.exec ("BEGIN; SELECT count(*) FROM tags;"));

    // With no waiting allowed, a conflict with the reader would fail at once instead of being
    // hidden by a retry.
    const ScopedBusyTimeout noWait (0);
    EXPECT_TRUE (rename ("bd"));
    EXPECT_EQ (storedName(), "bd");
    EXPECT_EQ (reader.value ("SELECT name FROM tags"), "kick") << "the reader keeps its snapshot";
    reader.exec ("COMMIT");
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (LocksTest, aRenameWaitsForAWriteLockThatEndsWithinTheWait)
{
    const ScopedBusyTimeout wait (SQLLiteDB::defaultBusyTimeoutMs);
    // The lock stays for 200 ms after the release, so the rename meets it and has to wait. The
    // default timeout must stay well above that.
    LockHolder writer (defaultDb(), "BEGIN IMMEDIATE; INSERT INTO paths (path) VALUES ('/p')", 200ms);
    ASSERT_TRUE (writer.holding.wait());
    ASSERT_TRUE (writer.locked);

    // Has to come before the rename, which blocks this thread and could not raise the signal while
    // waiting.
    writer.release.raise();
    EXPECT_TRUE (rename ("bd"));
    writer.stop();

    EXPECT_EQ (storedName(), "bd");
    EXPECT_EQ (browser->getTags().getFirst()->getName(), "bd");
    EXPECT_EQ (SideConnection (defaultDb()).value ("SELECT count(*) FROM paths"), "1") << "both writes kept";
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (LocksTest, aRenamePastTheWaitFailsVisiblyAndKeepsTheOldName)
{
    const ScopedBusyTimeout shortWait (50);
    // This lock is kept until stop is called after the rename, so the 50 ms wait is bound to run
    // out.
    LockHolder writer (defaultDb(), "BEGIN IMMEDIATE; UPDATE tags SET parent = 1");
    ASSERT_TRUE (writer.holding.wait());
    ASSERT_TRUE (writer.locked);

    EXPECT_FALSE (rename ("bd"));
    writer.stop();

    EXPECT_EQ (browser->getTags().getFirst()->getName(), "kick");
    EXPECT_EQ (storedName(), "kick");
    EXPECT_FALSE (history.canUndo()) << "no undo step for a change that was not stored";
    ASSERT_EQ (alerts.messages.size(), 1);
    EXPECT_TRUE (alerts.messages[0].startsWith ("could not write: " + defaultDb().getFullPathName() + ": "));
    EXPECT_TRUE (alerts.messages[0].contains ("locked")) << alerts.messages[0];
}

TEST_F (LocksTest, anUndoPastTheWaitFailsVisiblyAndKeepsTheNewName)
{
    // Stored before the writer takes its lock, so that the undo alone runs into it.
    ASSERT_TRUE (rename ("bd"));

    const ScopedBusyTimeout shortWait (50);
    LockHolder writer (defaultDb(), "BEGIN IMMEDIATE; UPDATE tags SET parent = 1");
    ASSERT_TRUE (writer.holding.wait());

    history.undoLast();
    writer.stop();

    EXPECT_EQ (browser->getTags().getFirst()->getName(), "bd");
    EXPECT_EQ (storedName(), "bd");
    EXPECT_EQ (alerts.messages.size(), 1);
}

TEST_F (LocksTest, aSchemaCheckMeetingALockPastTheWaitDropsNothing)
{
    // A row and a link that would be lost if the check dropped and rebuilt the tables.
    SideConnection (defaultDb())
        .exec ("INSERT INTO data (name, path) VALUES ('kept', '/kept');"
               "INSERT INTO tags_files VALUES (1, 1);");

    // The lock goes while a check that went on after its failed probes would be dropping: the
    // WAL switch and the first probe each give up after the wait, and the lock ends in the
    // middle of the wait that comes next.
    constexpr int wait = 300;
    // The hold is 300 * 5 / 2 = 750 ms. Two waits of 300 ms end at about 600, and the third would
    // last until 900, so the lock goes inside it. In WAL mode an exclusive transaction still lets
    // others read; the locking mode is what shuts readers out too.
    LockHolder exclusive (defaultDb(),
                          "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE data SET size = 1",
                          std::chrono::milliseconds (wait * 5 / 2));
    ASSERT_TRUE (exclusive.holding.wait());
    ASSERT_TRUE (exclusive.locked);

    {
        const ScopedBusyTimeout shortWait (wait);
        exclusive.release.raise();
        browser->checkSchema (false);
    }
    // Joining also closes the writer's connection, and that matters here: exclusive locking mode
    // keeps its lock past the COMMIT until the connection closes.
    exclusive.stop();

    SideConnection after (defaultDb());
    // The size of 1 comes from the writer's update, so the row survived and the writer's commit
    // did too.
    EXPECT_EQ (after.rows ("SELECT name, size FROM data"), juce::StringArray ("kept|1"));
    EXPECT_EQ (after.value ("SELECT count(*) FROM tags_files"), "1");
    EXPECT_EQ (after.rows ("SELECT name FROM tags"), juce::StringArray ("kick"));
}
