// A browser database file from outside searched as the browser searches it: the search thread's
// rows turned into items, with and without the first two tags, and every item's row read back
// (path, name, type, icon) as the result list and a drag read it.
#include "BrowserFuzzDatabase.h"
#include "Orbolib/tagger/Results.h"
#include "Orbolib/tagger/Tag.h"
#include "Orbolib/tagger/TagCollection.h"
#include "Orbolib/tagger/TagGrit.h"
#include "Orbolib/tagger/TaggedItem.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"

#include <juce_events/juce_events.h>

using namespace fuzzChecks;

namespace
{
const browserFuzz::WorkFolder& workFolder()
{
    static const browserFuzz::WorkFolder work ("browser-search-fuzz");
    return work;
}

void searchAndReadItems (Sortelle& browser, const juce::Array<int>& tagIds)
{
    auto& results = browser.getResults();
    results.refreshSearch (tagIds);
    results.waitForThreadToExit (-1);

    const int rows = results.getNumRows();
    require (rows >= 0, "a negative row count");

    for (int r = 0; r < rows; ++r)
    {
        auto* item = results.getItem (r);
        require (item != nullptr, "a row without an item");

        item->ensureLoaded();
        const auto file = item->getFile();
        require (file == juce::File() || juce::File::isAbsolutePath (file.getFullPathName()),
                 "an item names a relative file");
        juce::ignoreUnused (item->getType(), item->getIconName(), item->getName(), item->getTagIds());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto file = browserFuzz::writeDatabase (workFolder(), data, size);

    {
        Sortelle browser (file);
        searchAndReadItems (browser, {});

        juce::Array<int> ids;
        for (auto* t : browser.getTags())
            if (ids.size() < 2)
                ids.addIfNotAlreadyThere (t->getId());
        searchAndReadItems (browser, ids);
    }
    return 0;
}
