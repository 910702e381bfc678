#include "Sortelle.h"
#include "DBResetButton.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "TagCollection.h"
#include "TagGrit.h"
#include "TaggedItem.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/gui/FilePropertyComp.h"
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

// An empty file, or one that already holds every browser table: the schema check would rebuild
// the tables of any other database.
bool isEmptyOrBrowserDatabase (const juce::File& file)
{
    if (file.getSize() == 0)
        return true;

    SQLLiteDB candidate (file);
    for (const auto& table : tableSchemas)
        if (candidate.probe (table.probe) != SQLITE_OK)
            return false;

    return true;
}

// The file the "db" row chooses: a new or empty file or another browser database, never another
// program's database, whose tables the schema check would drop.
class DatabaseChoice : public FileReciever
{
public:
    explicit DatabaseChoice (SQLLiteDB& db)
        : database (db)
    {
    }

    bool acceptsFile (const juce::File& file) override
    {
        if (file != juce::File() && !file.isDirectory() && (!file.exists() || isEmptyOrBrowserDatabase (file)) &&
            database.acceptsFile (file))
            return true;

        // A refusal the user would not see looks like a switch that silently failed.
        ErrorAlert::show ("not a browser database: " + file.getFullPathName());
        return false;
    }

    void receiveFile (const juce::File& file) override { database.receiveFile (file); }
    juce::File getFile() const override { return database.getFile(); }

private:
    SQLLiteDB& database;
};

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
    : Sortelle (databaseFile, nullptr)
{
}

Sortelle::Sortelle (const juce::File& databaseFile, std::unique_ptr<AudioFilePlayer> player)
    : previewPlayer (player != nullptr ? std::move (player) : std::make_unique<AudioFilePlayer>())
{
    tags = std::make_unique<TagCollection>();
    tagGrid = std::make_unique<TagGrit> (*this);
    database = std::make_unique<SQLLiteDB>();
    databaseChoice = std::make_unique<DatabaseChoice> (*database);
    results = std::make_unique<Results> (*this);
    database->addClient (this);

    quality.setHelpText (Translate::translate ("Sortelle", "quality"));
    listen.setHelpText (Translate::translate ("Sortelle", "autoListen"));
    random.setHelpText (Translate::translate ("Sortelle", "random"));

    random.setUndoable (false);
    random.addParameterListener (this);
    // Synchronous, so a rating shown from a result can be told apart from one the user set.
    quality.addParameterListener (this);

    tagGrid->getSelectedTags().addChangeListener (this);
    tagGrid->getQualityParameter().addChangeListener (this);
    tagGrid->getUnratedParameter().addChangeListener (this);
    searchText.addChangeListener (this);
    results->addChangeListener (this);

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
    restartAndRecount();
}

Sortelle::~Sortelle()
{
    // The search reads the file and makes items that refer to this model.
    results->stopSearch();
    results->removeChangeListener (this);
    searchText.removeChangeListener (this);
    tagGrid->getUnratedParameter().removeChangeListener (this);
    tagGrid->getQualityParameter().removeChangeListener (this);
    tagGrid->getSelectedTags().removeChangeListener (this);
    quality.removeParameterListener (this);
    random.removeParameterListener (this);
    for (auto* type : types)
        type->getEnabled().removeParameterListener (this);

    database->runQuery (
        "DELETE FROM tags_files WHERE tag NOT IN (SELECT id FROM tags) OR file NOT IN (SELECT id "
        "FROM data)",
        true);

    masterReference.clear();
    results.reset();
    databaseChoice.reset();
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

    const auto& tables = database->getResults();
    if (!tables.isEmpty())
    {
        const auto& rows = *tables.getFirst();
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

    // Items found in the previous file carry its ids.
    if (results != nullptr)
        restartAndRecount();
}

//==============================================================================
TaggedItemType& Sortelle::addType (std::unique_ptr<TaggedItemTypeDescriptor> descriptor,
                                   TaggedItemHandler* handler)
{
    jassert (descriptor != nullptr);
    auto* type = types.add (new TaggedItemType (std::move (descriptor)));
    type->setHandler (handler);
    type->getEnabled().addParameterListener (this);
    typeMap.set (type->getDescriptor().getItemTypeName(), type);
    return *type;
}

void Sortelle::registerFileTypes()
{
    addType (std::make_unique<TaggedFLACFile>(), previewPlayer.get());
    addType (std::make_unique<TaggedWAVFile>(), previewPlayer.get());
    addType (std::make_unique<TaggedAIFFFile>(), previewPlayer.get());
    addType (std::make_unique<TaggedOGGAudioFormat>(), previewPlayer.get());
    addType (std::make_unique<TaggedCoreAudioFile>(), previewPlayer.get());
}

TaggedItemType* Sortelle::findType (const juce::String& itemTypeName) const
{
    return typeMap[itemTypeName];
}

juce::StringArray Sortelle::getEnabledTypes() const
{
    juce::StringArray names;
    for (auto* type : types)
        if (type->isEnabled())
            names.add ("'" + type->getDescriptor().getItemTypeName().replace ("'", "''") + "'");

    return names;
}

SortelleFilter Sortelle::buildFilter (bool forSearch) const
{
    SortelleFilter filter;
    filter.text = " AND deleted = 0 ";

    const auto enabled = getEnabledTypes();
    if (!enabled.isEmpty())
        filter.text << " AND type IN(" << enabled.joinIntoString (",") << ")";

    const auto text = searchText.getName();
    if (forSearch && text.isNotEmpty())
    {
        filter.text << " AND name LIKE ?";
        filter.values.add ("%" + text + "%");
    }

    const double threshold = tagGrid->getQualityParameter().getValue();
    if (forSearch && threshold > 0.0)
    {
        filter.text << " AND (quality >= ?";
        if (tagGrid->getUnratedParameter().getValue() != 0.0)
            filter.text << " OR quality = 0 OR quality IS NULL";
        filter.text << ")";
        filter.values.add (threshold);
    }

    if (forSearch && random.isOn())
        filter.text << " ORDER BY random()";
    else if (threshold != 0.0)
        filter.text << " ORDER BY quality DESC";
    else
        filter.text << " ORDER BY id DESC";

    return filter;
}

void Sortelle::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == results.get())
    {
        previewCurrentResult();
        return;
    }

    restartAndRecount();
}

void Sortelle::previewCurrentResult()
{
    auto* item = results->getCurrentItem();
    if (item == nullptr || !listen.isOn())
        return;

    {
        const juce::ScopedValueSetter<bool> showing (showingRating, true);
        quality.setValue (item->getQuality());
    }

    if (!HeldModifiers::isAltHeld())
        item->open();
}

void Sortelle::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == &quality)
    {
        // Showing a result's rating must not write it over every selected result.
        if (!showingRating)
            setQuality (results->getSelectedItems(), quality.getValue());
        return;
    }

    restartAndRecount();
}

void Sortelle::restartAndRecount()
{
    results->restartSearch();
    tagGrid->triggerCountUpdate (0);
}

//==============================================================================
void Sortelle::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    tagGrid->getRowsParameter().addToParentXml (*element, xmlFlags);
    tagGrid->getColsParameter().addToParentXml (*element, xmlFlags);
    previewPlayer->getTune().addToParentXml (*element, xmlFlags);
    previewPlayer->getVolume().addToParentXml (*element, xmlFlags);
    listen.addToParentXml (*element, xmlFlags);
    random.addToParentXml (*element, xmlFlags);
    element->setAttribute ("database", database->getFile().getFullPathName());
}

void Sortelle::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    tagGrid->getRowsParameter().restoreFromParentXml (*element, xmlFlags, undoManager);
    tagGrid->getColsParameter().restoreFromParentXml (*element, xmlFlags, undoManager);
    previewPlayer->getVolume().restoreFromParentXml (*element, xmlFlags, undoManager);
    previewPlayer->getTune().restoreFromParentXml (*element, xmlFlags, undoManager);
    listen.restoreFromParentXml (*element, xmlFlags, undoManager);
    random.restoreFromParentXml (*element, xmlFlags, undoManager);

    // A restore takes the stored value unclamped; a tuning of -1e300 would give the preview a
    // resampling ratio of 0.
    for (Parameter* restored : {static_cast<Parameter*> (&previewPlayer->getVolume()),
                                static_cast<Parameter*> (&previewPlayer->getTune())})
    {
        const auto limited =
            juce::jlimit (restored->getMinimum(), restored->getMaximum(), restored->getValue());
        if (limited != restored->getValue())
            restored->setValue (limited);
    }

    results->restartSearch();

    const auto current = database->getFile();
    const auto path = element->getStringAttribute ("database", current.getFullPathName());

    // SQLite opens an empty path as a private temporary database, and a relative one against
    // whatever folder the host runs in: both keep the current file.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;

    // A gone file is made again, but only in a folder that exists: a state from elsewhere must not
    // build folder trees.
    const juce::File stored (path);
    if (!stored.exists() && stored.getParentDirectory().isDirectory())
        stored.create();

    // A folder, or a place where no file can be made, is no database either; nor is another
    // program's database, whose tables the schema check would drop.
    if (stored == current || !stored.existsAsFile() || !isEmptyOrBrowserDatabase (stored) ||
        !database->acceptsFile (stored))
        return;

    database->receiveFile (stored);
    checkSchema (false);

    // Tag and item steps write by id: none of them may reach the new file.
    auto* cleared = dynamic_cast<OrboHistory*> (undoManager);
    if (cleared == nullptr)
        cleared = history;
    if (cleared != nullptr)
        cleared->clearHistory();
}

//==============================================================================
juce::Array<juce::PropertyComponent*> Sortelle::getPropertyComponents()
{
    return {new ParameterPropertyComp (tagGrid->getColsParameter()),
            new ParameterPropertyComp (tagGrid->getRowsParameter()), new DBResetButton (*this),
            new FilePropertyComp ("db", *databaseChoice, false, false, false, "*.*", {}, "choose file")};
}

TaggedItem* Sortelle::getCurrentResult()
{
    return results->getCurrentItem();
}
