#pragma once

#include "Orbolib/core/PropertySource.h"
#include "SQLLiteDBClient.h"
#include "SortelleFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SQLLiteDB;
class TagCollection;
class TagGrit;

/**
    The model of the sample browser and tagger, its database side: the database file, its four
    tables and their check, the tags read from it, the tag grid, the switch to another file and
    the property rows that choose or create the file. Message thread.
*/
class Sortelle : public SQLLiteDBClient, public PropertySource, public juce::ChangeListener
{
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

    /** Opens the file, or "default.db" (created when missing) when it is not an existing file. */
    explicit Sortelle (const juce::File& databaseFile);

    /** Removes the links whose tag or file is gone, then deletes the database, grid and tags. */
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

    /** The condition every search and count query appends. */
    SortelleFilter buildFilter (bool forSearch) const;

    SQLLiteDB& getDatabase() const { return *database; }
    TagCollection& getTags() const { return *tags; }
    TagGrit& getTagGrid() const { return *tagGrid; }

    juce::String getPropertySectionName() override { return "Sortelle"; }

    /** The grid's "cols" and "rows", the "create DB" button and the "db" file row. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** A change of the grid's tag selection refreshes the counts. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void refreshAfterSelection();

    std::unique_ptr<TagCollection> tags;
    std::unique_ptr<TagGrit> tagGrid;
    std::unique_ptr<SQLLiteDB> database;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sortelle)
    JUCE_DECLARE_NON_COPYABLE (Sortelle)
};
