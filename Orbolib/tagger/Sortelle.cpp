#include "Sortelle.h"
#include "DBResetButton.h"
#include "DatabaseFileRow.h"
#include "SQLLiteDB.h"
#include "TagCollection.h"
#include "TagGrit.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include <sqlite3.h>

#include <utility>

namespace
{
struct TableSchema
{
    const char* probe;
    const char* drop;
    const char* create;
};

// In the order they are checked; the second holds the tags.
const TableSchema tableSchemas[] = {
    {"SELECT id,name,path,type,date,size,deleted,quality FROM data", "DROP TABLE data",
     "CREATE TABLE data (deleted NUMERIC default 0,size NUMERIC,date DATE, name TEXT, type TEXT, id INTEGER "
     "PRIMARY KEY, path TEXT UNIQUE,quality NUMERIC default -1)"},
    {"SELECT sort,parent,name,id,col,deleted FROM tags", "DROP TABLE tags",
     "CREATE TABLE tags (deleted Numeric default 0,  col Numeric, sort Numeric, parent NUMERIC, name TEXT, "
     "id "
     "INTEGER PRIMARY KEY)"},
    {"select file,tag from tags_files", "drop table tags_files",
     "CREATE TABLE tags_files (  file NUMERIC, tag NUMERIC , UNIQUE (file,tag))"},
    {"select id, path from paths", "drop table paths",
     "CREATE TABLE paths ( path TEXT, id INTEGER PRIMARY KEY)"},
};

constexpr int tagsTable = 1;
constexpr int defaultTagColumns = 3;
constexpr int defaultTagRows = 50;

Sortelle::TagNamesAsker& currentAsker()
{
    static Sortelle::TagNamesAsker asker;
    return asker;
}

bool askWithDialog (juce::String& names)
{
    juce::AlertWindow window ("add tag", {}, juce::MessageBoxIconType::QuestionIcon);
    window.addTextBlock ("add multiple text by dividing texts with a \";\"");
    window.addTextEditor ("text", {});
    window.addButton ("ok", 1, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::spaceKey));
    window.addButton ("cancel", 2, juce::KeyPress (juce::KeyPress::escapeKey),
                      juce::KeyPress (juce::KeyPress::endKey));

    if (window.runModalLoop() != 1)
        return false;

    names = window.getTextEditorContents ("text");
    return true;
}

bool askForTagNames (juce::String& names)
{
    if (auto& asker = currentAsker())
        return asker (names);

    return askWithDialog (names);
}
} // namespace

Sortelle::TagNamesAsker Sortelle::setTagNamesAsker (TagNamesAsker asker)
{
    return std::exchange (currentAsker(), std::move (asker));
}

juce::File Sortelle::getDefaultDatabaseFile()
{
    return getUserDataFolder().getChildFile ("Sortelle").getChildFile ("default.db");
}

juce::File Sortelle::getDefaultTagsFile()
{
    return getCommonDataFolder().getChildFile ("Sortelle").getChildFile ("defaultTags.txt");
}

Sortelle::Sortelle (const juce::File& databaseFile)
{
    tags = std::make_unique<TagCollection>();
    tagGrid = std::make_unique<TagGrit> (*this);
    database = std::make_unique<SQLLiteDB>();
    database->addClient (this);
    tagGrid->getSelectedTags().addChangeListener (this);

    auto chosen = databaseFile;
    if (!chosen.existsAsFile())
    {
        chosen = getDefaultDatabaseFile();
        chosen.getParentDirectory().createDirectory();
    }

    // SQLite takes an empty file for an empty database.
    if (!chosen.existsAsFile())
        chosen.create();

    // A refused file leaves the database without one: every connection then gets a private
    // temporary database, so the browser shows and keeps nothing.
    if (database->acceptsFile (chosen))
    {
        database->receiveFile (chosen);
        checkSchema (false);
    }

    readTags();
    tagGrid->triggerCountUpdate (1);
    refreshAfterSelection();
}

Sortelle::~Sortelle()
{
    tagGrid->getSelectedTags().removeChangeListener (this);

    database->runQuery (
        "DELETE FROM tags_files WHERE tag NOT IN (SELECT id FROM tags) OR file NOT IN (SELECT id "
        "FROM data)",
        true);

    masterReference.clear();
    database.reset();
    tagGrid.reset();
    tags.reset();
}

void Sortelle::checkSchema (bool reset)
{
    // Readers on other connections then never block a write.
    database->runQuery ("PRAGMA journal_mode=WAL", true);

    for (int i = 0; i < (int)std::size (tableSchemas); ++i)
    {
        const auto& table = tableSchemas[i];

        if (!reset)
        {
            // Only a missing table or column rebuilds: a lock held past the wait, a file that is
            // no database or a damaged one must never cost the user's files and ratings.
            const int answer = database->probe (table.probe);
            if (answer == SQLITE_OK)
                continue;
            if (answer != SQLITE_ERROR)
                return;
        }

        database->runQuery (table.drop, true);
        database->runQuery (table.create, true);

        if (i != tagsTable)
            continue;

        juce::StringArray lines;
        getDefaultTagsFile().readLines (lines);

        // No file or an empty line leaves the cell empty: asking here would open a dialog per
        // cell while a host builds the plug-in.
        for (int c = defaultTagColumns; --c >= 0;)
            for (int s = defaultTagRows; --s >= 0;)
            {
                const auto& line = lines[c * defaultTagRows + s];
                if (line.isNotEmpty())
                    addTagsDialog (line, c, s);
            }

        readTags();
    }
}

void Sortelle::readTags()
{
    database->runQuery ("SELECT col,name,id,sort FROM tags WHERE deleted = 0 ORDER BY sort", true);
    tags->clear (true);

    const auto& results = database->getResults();
    if (!results.isEmpty())
    {
        const auto& rows = *results.getFirst();
        for (int r = rows.size(); --r >= 0;)
        {
            const auto& row = *rows.getUnchecked (r);
            tags->add (new Tag (*this, SQLLiteDB::toInt (row[2]), SQLLiteDB::toInt (row[0]), row[1],
                                SQLLiteDB::toInt (row[3])));
        }
    }

    // The lists point at the tags just deleted: they are rebuilt now, not at the change message.
    tagGrid->rebuildLists();
    tags->sendChangeMessage();
    tagGrid->triggerCountUpdate (1);
}

void Sortelle::addTagsDialog (const juce::String& name, int column, int position)
{
    auto names = name;
    if (names.isEmpty() && !askForTagNames (names))
        return;

    const auto parts = juce::StringArray::fromTokens (names, ";", "");

    for (int i = parts.size(); --i >= 0;)
    {
        const auto part = parts[i].isEmpty() ? juce::String ("unnamed") : parts[i];
        database->runQuery ("INSERT INTO tags (name,col,deleted,sort) VALUES (?,?,?,?)", true,
                            {part, column, 0, position});
    }
}

void Sortelle::databaseChanged (SQLLiteDB&)
{
    checkSchema (false);
    readTags();
    refreshAfterSelection();
}

SortelleFilter Sortelle::buildFilter (bool forSearch) const
{
    juce::ignoreUnused (forSearch);
    return {" AND deleted = 0  ORDER BY id DESC", {}};
}

juce::Array<juce::PropertyComponent*> Sortelle::getPropertyComponents()
{
    return {new ParameterPropertyComp (tagGrid->getColsParameter()),
            new ParameterPropertyComp (tagGrid->getRowsParameter()), new DBResetButton (*this),
            new DatabaseFileRow (*database)};
}

void Sortelle::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &tagGrid->getSelectedTags())
        refreshAfterSelection();
}

void Sortelle::refreshAfterSelection()
{
    tagGrid->triggerCountUpdate (0);
}
