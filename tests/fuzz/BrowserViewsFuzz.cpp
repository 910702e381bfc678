// A browser database file from outside shown as the browser panel shows it: the tag buttons with
// their names and counts, the result rows with the names they read from the file, all painted;
// then the same file chosen in the "db" row of a browser whose panel is open.
#include "BrowserFuzzDatabase.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/gui/FilePropertyComp.h"
#include "Orbolib/tagger/FileList.h"
#include "Orbolib/tagger/ResultListComponent.h"
#include "Orbolib/tagger/Results.h"
#include "Orbolib/tagger/SortelleGUI.h"
#include "Orbolib/tagger/TagGrit.h"
#include "Orbolib/tagger/TaggedItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace fuzzChecks;

namespace
{
const browserFuzz::WorkFolder& workFolder()
{
    static const browserFuzz::WorkFolder work ("browser-views-fuzz");
    // A refused or failed write would otherwise open a modal alert and stall the run.
    static const bool silenced = (ErrorAlert::setHandler ([] (const juce::String&) {}), true);
    juce::ignoreUnused (silenced);
    return work;
}

FileList* findList (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* list = dynamic_cast<FileList*> (child))
            return list;
        if (auto* list = findList (*child))
            return list;
    }
    return nullptr;
}

void showAndPaint (Sortelle& browser, SortelleGUI& panel)
{
    auto& results = browser.getResults();
    results.waitForThreadToExit (-1);
    if (results.getNumRows() > 0)
        results.clickRow (0, {});

    auto* list = findList (panel);
    require (list != nullptr, "the panel has no result list");
    list->changeListenerCallback (nullptr);

    for (int r = 0; r < juce::jmin (results.getNumRows(), 20); ++r)
        if (auto* row = dynamic_cast<ResultListComponent*> (list->getComponentForRowNumber (r)))
            require (row->getItem() == results.getItem (r), "a row shows another item");

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto file = browserFuzz::writeDatabase (workFolder(), data, size);

    {
        Sortelle browser (file);
        browser.getTagGrid().getColsParameter().setValue (3);
        browser.getTagGrid().rebuildLists();

        SortelleGUI panel (browser);
        panel.setSize (400, 1400);

        browser.getResults().refreshSearch ({});
        showAndPaint (browser, panel);
    }

    // The row checks the file before the switch; what it takes, the open views read.
    {
        const auto start = workFolder().folder.getChildFile ("start.db");
        for (const auto* suffix : {"", "-wal", "-shm", "-journal"})
            workFolder().folder.getChildFile (juce::String ("start.db") + suffix).deleteFile();
        require (start.create().wasOk(), "the starting database file cannot be made");

        Sortelle browser (start);
        SortelleGUI panel (browser);
        panel.setSize (400, 1400);

        juce::OwnedArray<juce::PropertyComponent> rows;
        rows.addArray (browser.getPropertyComponents());
        auto* db = dynamic_cast<FilePropertyComp*> (rows[3]);
        require (db != nullptr, "the browser has no \"db\" row");

        // The first browser may have rebuilt the file's tables: the input again, as it came.
        browser.getResults().waitForThreadToExit (-1);
        const auto chosen = browserFuzz::writeDatabase (workFolder(), data, size);
        db->getChooser().setCurrentFile (chosen, false, juce::sendNotificationSync);
        showAndPaint (browser, panel);
    }
    return 0;
}
