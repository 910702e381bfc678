// A browser database file from outside ("default.db" of another machine, a damaged disk) opened as
// the browser opens it: the schema check without reset, the tags read, both count queries and
// the clean-up at the end.
#include "BrowserFuzzDatabase.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"

#include <juce_events/juce_events.h>

using namespace fuzzChecks;

namespace
{
const browserFuzz::WorkFolder& workFolder()
{
    static const browserFuzz::WorkFolder work ("browser-db-fuzz");
    return work;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The model's broadcasters need the message manager; shutting it down after each input also
    // drops the messages the model left, which would otherwise pile up run after run.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto file = browserFuzz::writeDatabase (workFolder(), data, size);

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
