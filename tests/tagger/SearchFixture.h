#pragma once

#include "TaggerTestTypes.h"

#include "Orbolib/tagger/Results.h"
#include "Orbolib/tagger/TaggedItem.h"

#include <map>
#include <optional>

/** Keeps every other connection out of the file while it lives: in WAL mode only an exclusive
    locking mode keeps readers out too. */
struct ScopedLockOut
{
    explicit ScopedLockOut (const juce::File& file)
        : holder (file)
    {
        locked = holder.exec ("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE data SET name=name");
    }
    ~ScopedLockOut() { holder.exec ("ROLLBACK"); }

    SideConnection holder;
    bool locked = false;
};

/**
    A browser whose grid holds the tags "drums" (id 1), "kick" (id 2) and "snare" (id 3), with rows
    and links written straight into its file, and waits for the search thread.
*/
class SearchTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        openWithTags ({"0|drums|0|0", "0|kick|1|0", "0|snare|2|0"});
        waitForSearch();
    }

    Results& results() const { return browser->getResults(); }

    /** Inserts a data row; no quality gives NULL. Answers its id. */
    int addRow (const juce::String& path, std::optional<double> quality = 0.5, int deleted = 0,
                const juce::String& type = "WAV file")
    {
        SideConnection side (defaultDb(), 5000);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2 (side.db, "INSERT INTO data (name,path,type,quality,deleted) VALUES (?,?,?,?,?)", -1,
                            &st, nullptr);
        const auto name = juce::File (path).getFileName();
        sqlite3_bind_text (st, 1, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (st, 2, path.toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (st, 3, type.toRawUTF8(), -1, SQLITE_TRANSIENT);
        if (quality)
            sqlite3_bind_double (st, 4, *quality);
        sqlite3_bind_int (st, 5, deleted);
        sqlite3_step (st);
        sqlite3_finalize (st);
        return (int)sqlite3_last_insert_rowid (side.db);
    }

    void link (int fileId, int tagId)
    {
        SideConnection side (defaultDb(), 5000);
        side.exec ("INSERT INTO tags_files (file,tag) VALUES (" + juce::String (fileId) + "," +
                   juce::String (tagId) + ")");
    }

    /** Many rows in one statement: paths "/many/f<i>.wav", names "f<i>.wav". */
    void addManyRows (int count)
    {
        SideConnection side (defaultDb(), 5000);
        side.exec ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + juce::String (count) +
                   ") INSERT INTO data (name,path,type,quality) SELECT 'f'||i||'.wav', '/many/f'||i||'.wav', "
                   "'WAV file', 0.5 FROM n");
    }

    /** Delivers messages until no search runs, then the change messages it left. */
    void waitForSearch()
    {
        ASSERT_TRUE (pumpUntil ([this] { return !browser->getResults().isThreadRunning(); }));
        pumpMessages (5);
    }

    void search (const juce::Array<int>& tagIds = {})
    {
        browser->getTagGrid().getSelectedTags().deselectAll();
        for (auto id : tagIds)
            browser->getTagGrid().getSelectedTags().addToSelection (id);

        results().restartSearch();
        waitForSearch();
    }

    /** The file ids of the rows in row order. */
    juce::Array<int> rowIds()
    {
        juce::Array<int> ids;
        for (int r = 0; r < results().getNumRows(); ++r)
            if (auto* item = results().getItem (r))
                ids.add (item->getId());
        return ids;
    }

    /** The item of a file id, or null. */
    TaggedItem* itemOf (int fileId)
    {
        for (int r = 0; r < results().getNumRows(); ++r)
            if (auto* item = results().getItem (r); item != nullptr && item->getId() == fileId)
                return item;
        return nullptr;
    }

    /** The tag ids of an item, ascending, each once. */
    static juce::Array<int> distinctTags (const TaggedItem& item)
    {
        juce::Array<int> tags;
        for (auto t : item.getTagIds())
            tags.addIfNotAlreadyThere (t);
        tags.sort();
        return tags;
    }
};
