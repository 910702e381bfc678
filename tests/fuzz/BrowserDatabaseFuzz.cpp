// A browser database file from outside ("default.db" of another machine, a damaged disk) opened as
// the browser opens it: the schema check without reset, the tags read, both count queries and
// the clean-up at the end.
#include "FuzzChecks.h"
#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/Sortelle.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

using namespace fuzzChecks;

namespace
{
// One folder per process, so that parallel fuzzing processes do not share the file; the data
// folders point into it, so no default tags are read and nothing reaches the real folders.
struct WorkFolder
{
    WorkFolder()
    {
        folder.getChildFile ("common").createDirectory();
        folder.getChildFile ("user").createDirectory();
        setenv ("ORBO_COMMON_DATA_DIR", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_USER_DATA_DIR", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        Sortelle::setTagNamesAsker ([] (juce::String&) { return false; });
        SQLLiteDB::setBusyTimeout (0);
    }
    ~WorkFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("browser-db-fuzz");
};

const juce::File& workFolder()
{
    static const WorkFolder work;
    return work.folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The model's broadcasters need the message manager; shutting it down after each input also
    // drops the messages the model left, which would otherwise pile up run after run.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto file = workFolder().getChildFile ("default.db");

    // A journal left by the previous input would be played into this one.
    for (const auto* suffix : {"-wal", "-shm", "-journal"})
        workFolder().getChildFile (juce::String ("default.db") + suffix).deleteFile();

    require (file.replaceWithData (data, size) || size == 0, "the database file cannot be written");
    if (size == 0)
        require (file.create().wasOk(), "the empty database file cannot be made");

    {
        Sortelle browser (file);
        require (browser.getDatabase().getFile() == file, "the browser did not take the file");

        auto& grid = browser.getTagGrid();
        grid.recount (grid.getTotalCounts(), {}, browser.buildFilter (false));

        // The count of a search for the first two tags, as a selection in the grid asks for it.
        juce::Array<int> ids;
        for (auto* t : browser.getTags())
            if (ids.size() < 2)
                ids.addIfNotAlreadyThere (t->getId());
        ids.sort();
        grid.recount (grid.getCurrentCounts(), ids, browser.buildFilter (true));

        for (auto* list : grid.getTagLists())
            require (list->size() <= browser.getTags().size(), "a column lists more tags than there are");
    }
    return 0;
}
