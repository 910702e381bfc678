#pragma once

#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/XmlAble.h"
#include "SQLLiteDBClient.h"
#include "SortelleFilter.h"
#include "TaggedItemType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AudioFilePlayer;
class FileReciever;
class OrboHistory;
class Results;
class SQLLiteDB;
class TagCollection;
class TagGrit;
class TaggedItem;

/**
    The model of the sample browser and tagger: the database file, its four tables and their
    check, the tags read from it, the tag grid, the search and its results, the item types with
    their switches and handlers, the filter every query appends, the preview player, and the
    writes that add, import, rate and tag files. Message thread.
*/
class Sortelle : public SQLLiteDBClient,
                 public PropertySource,
                 public juce::ChangeListener,
                 public ParameterListener,
                 public juce::FilenameComponentListener,
                 public LayoutStore,
                 public virtual XmlAble
{
    ORBO_XMLABLE (Sortelle)

public:
    /** Asks the user for the names of one grid cell (texts divided by ";"); false when cancelled. */
    using TagNamesAsker = std::function<bool (juce::String& names)>;

    /** Replaces the "add tag" dialog; an empty asker brings the dialog back. Answers the asker
        that was installed. Tests install one, so no dialog ever opens. */
    static TagNamesAsker setTagNamesAsker (TagNamesAsker asker);

    /** "default.db" in the user data folder's "Sortelle" folder. */
    static juce::File getDefaultDatabaseFile();

    /** "defaultTags.txt" in the common data folder's "Sortelle" folder. */
    static juce::File getDefaultTagsFile();

    /** Opens the file, or "default.db" (created when missing) when it is not an existing file.
        The model owns the preview player (a plain one when none is given). */
    Sortelle (const juce::File& databaseFile, std::unique_ptr<AudioFilePlayer> previewPlayer);
    explicit Sortelle (const juce::File& databaseFile);

    /** Ends the search, removes the links whose tag or file is gone, then deletes the rest. */
    ~Sortelle() override;

    /**
        Checks the four tables and rebuilds those that fail, or all of them with reset. Without
        reset, only a missing table or column rebuilds a table; any other failure (a lock held past
        the wait, a file that is no database, a damaged file) ends the check with nothing touched.
        A file that is a database is put in WAL mode, so the search's reads never block writes.
    */
    void checkSchema (bool reset);

    /** Reloads the tag collection from the table tags and rebuilds the grid's lists at once. */
    void readTags();

    /** Adds the tags named by the ";"-parts of the name to one cell, the last part first (an empty
        part becomes "unnamed"); an empty name asks the user first. */
    void addTagsDialog (const juce::String& name, int column, int position);

    /** Checks the new file's schema, reads its tags and refreshes the counts. */
    void databaseChanged (SQLLiteDB& switched) override;

    //==============================================================================
    /** Creates an entry for the type (the model owns the descriptor); a later entry of the same
        name takes over the name's mapping. */
    TaggedItemType& addType (std::unique_ptr<TaggedItemTypeDescriptor> descriptor,
                             TaggedItemHandler* handler);

    /** The five sample file types, each previewed by the preview player. */
    void registerFileTypes();

    /** The entry mapped to the type name, or null. */
    TaggedItemType* findType (const juce::String& itemTypeName) const;

    /** The entries in registration order. */
    const juce::OwnedArray<TaggedItemType>& getTypes() const noexcept { return types; }

    /** The names of the switched-on types, each in single quotes (a quote inside doubled), in
        registration order. */
    juce::StringArray getEnabledTypes() const;

    /**
        The condition every search and count query appends, and its values in placeholder order:
        the search text's pattern and the rating threshold, both only for a search.
    */
    SortelleFilter buildFilter (bool forSearch) const;

    /** Change messages of the results, the grid's selection and threshold, and the search text. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** "quality" set other than by showing a result rates the selected results; "random" and the
        type switches restart the search. */
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    void filenameComponentChanged (juce::FilenameComponent*) override {}

    /** Writes "rows", "cols", tune, "vol", "listen", "random" and the attribute "database". */
    void writeXml (juce::XmlElement* element, int flags) override;

    /** Restores the parameters and switches to the stored database when it is an absolute path
        (creating it when gone); a switch clears the undo history. */
    void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* undoManager) override;

    /** The history a restored database switch clears (the frame's); any other history given to
        readXml is cleared instead when it is an OrboHistory. */
    void setHistory (OrboHistory* frameHistory) { history = frameHistory; }

    //==============================================================================
    /** A file record of a bulk add: name with extension, item type name, full path. */
    struct FileRecord
    {
        juce::String name;
        juce::String type;
        juce::String path;
    };

    /** Adds the files and folders (the last first) with the tags, or the grid's selected ones
        when none are given, and shows exactly them, selected. */
    void addPaths (const juce::StringArray& paths, const juce::Array<int>& tagIds);

    /** Appends the records of a file, or of a folder's files at any depth (links followed once,
        entries by name, case-insensitively); files no format reads are skipped. */
    void collectFiles (const juce::File& file, juce::Array<FileRecord>& records);

    /**
        Stores the records (reviving removed ones under their id) and shows them as results,
        selected. An id comes only from a statement that ran; a failing COMMIT is rolled back and
        gives no ids and no results. Answers whether the transaction was stored.
    */
    bool addFiles (const juce::Array<FileRecord>& records, juce::Array<int>& ids,
                   const juce::Array<int>& tagIds);

    /** Links every file to every tag; a pair already linked is skipped. */
    bool setTags (const juce::Array<int>& fileIds, const juce::Array<int>& tagIds);

    /** Gives the items the rating, in their rows and in memory. */
    bool setQuality (const juce::Array<TaggedItem*>& items, double rating);

    /** Link or unlink the files and one tag, then recount. */
    bool tagFile (const juce::Array<int>& fileIds, int tagId);
    bool untagFile (const juce::Array<int>& fileIds, int tagId);

    /** Imports one item by path (reviving a removed one with its links cleared) and links it to
        the first tag; answers the item's id, or 0 when nothing was stored. */
    int importFile (const juce::String& name, const juce::String& itemTypeName, const juce::String& path,
                    const juce::Array<int>& tagIds);

    /** The results' current item, or null. */
    TaggedItem* getCurrentResult();

    /** The "error" alert of a write to the database file that did not take. */
    void reportWriteError (const juce::String& error) const;

    //==============================================================================
    SQLLiteDB& getDatabase() const { return *database; }
    TagCollection& getTags() const { return *tags; }
    TagGrit& getTagGrid() const { return *tagGrid; }
    Results& getResults() const { return *results; }
    AudioFilePlayer& getPreviewPlayer() const { return *previewPlayer; }

    SimpleParameter& getQualityParameter() noexcept { return quality; }
    OnOffParameter& getListenParameter() noexcept { return listen; }
    OnOffParameter& getRandomParameter() noexcept { return random; }

    /** The text of the search field; a change message when it changes. */
    SimpleNamableObject& getSearchText() noexcept { return searchText; }

    juce::String getPropertySectionName() override { return "Sortelle"; }

    /** The grid's "cols" and "rows", the "create DB" button and the "db" file row, which switches
        only to a new or empty file or another browser database. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

private:
    bool runLinks (const juce::String& sql, const juce::Array<int>& fileIds, const juce::Array<int>& tagIds);
    void restartAndRecount();
    void previewCurrentResult();

    std::unique_ptr<TagCollection> tags;
    std::unique_ptr<TagGrit> tagGrid;
    std::unique_ptr<SQLLiteDB> database;
    std::unique_ptr<AudioFilePlayer> previewPlayer;
    // What the "db" row hands a chosen file to.
    std::unique_ptr<FileReciever> databaseChoice;

    SimpleParameter quality{"quality", 0.0, 1.0, 0.0};
    OnOffParameter listen{"listen", true};
    OnOffParameter random{"random", false};
    SimpleNamableObject searchText;

    juce::OwnedArray<TaggedItemType> types;
    juce::HashMap<juce::String, TaggedItemType*> typeMap;

    OrboHistory* history = nullptr;
    // Set while a shown result's rating is put on the control, which then rates nothing.
    bool showingRating = false;

    std::unique_ptr<Results> results;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sortelle)
    JUCE_DECLARE_NON_COPYABLE (Sortelle)
};
