// The browser's element in the host's state (its settings and its database file), read through
// the guarded reader with every stored file confined to the test folder. Whatever was read, the
// browser keeps an absolute database file that exists, its values are used within their ranges,
// and what it writes reads back to the same element.
#include "FuzzSoundFiles.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/tagger/Results.h"
#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/SortelleNode.h"
#include "Orbolib/tagger/TagGrit.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
SortelleNode& browser()
{
    testRoot();
    static auto* node = []
    {
        ErrorAlert::setHandler ([] (const juce::String&) {});
        Sortelle::setTagNamesAsker ([] (juce::String&) { return false; });
        return new SortelleNode (nullptr);
    }();
    return *node;
}

juce::String written (SortelleNode& node)
{
    juce::XmlElement parent ("state");
    node.addToXml (&parent, XmlFlags::fullState);
    return parent.toString (juce::XmlElement::TextFormat().singleLine());
}

void checkBrowser (SortelleNode& node)
{
    const auto file = node.getDatabase().getFile();
    require (juce::File::isAbsolutePath (file.getFullPathName()) && file.existsAsFile(),
             "the browser lost its database file");

    auto& grid = node.getTagGrid();
    require (grid.getRows() >= 1 && grid.getRows() <= TagGrit::maxRows, "rows are used outside 1..50");
    require (grid.getColumns() >= 1 && grid.getColumns() <= TagGrit::maxColumns,
             "columns are used outside 1..3");

    auto& player = node.getPreviewPlayer();
    const auto gain = player.getVolume().getGain();
    const auto ratio = player.getTune().getRatio();
    require (std::isfinite (gain) && gain >= 0.0, "the preview gain is not a finite level");
    require (std::isfinite (ratio) && ratio > 0.0, "the preview tuning is not a finite ratio");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& node = browser();
    const auto defaultFile = Sortelle::getDefaultDatabaseFile();

    if (auto element = readConfinedXml (data, size))
    {
        // The document as the node's own element and as the parent that holds it.
        node.readXml (element.get(), XmlFlags::fullState, nullptr);
        node.loadFromXml (element.get(), XmlFlags::fullState, nullptr);
        checkBrowser (node);

        const auto first = written (node);
        juce::XmlElement again ("state");
        node.addToXml (&again, XmlFlags::fullState);
        node.loadFromXml (&again, XmlFlags::fullState, nullptr);
        require (written (node) == first, "a written browser reads back differently");
    }

    // Back to the default file, so inputs do not pile up databases.
    if (node.getDatabase().getFile() != defaultFile)
        node.getDatabase().receiveFile (defaultFile);

    // Change messages and the searches they start run out before the next input.
    node.getResults().stopSearch();
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    node.getResults().stopSearch();
    return 0;
}
