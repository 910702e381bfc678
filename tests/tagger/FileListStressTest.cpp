#include "BrowserViewFixtures.h"

#include "Orbolib/tagger/FileList.h"
#include "Orbolib/tagger/ResultListComponent.h"
#include "Orbolib/tagger/SortelleGUI.h"

namespace
{
// Enough that the search streams for a while: 3000 rows were all in before the first rebind.
constexpr int fileCount = 20000;
}

class FileListStressTest : public BrowserViewTest
{
};

// The rows read items under the item lock and names under the database lock while the search
// thread appends items; restarts delete the items the rows were bound to.
TEST_F (FileListStressTest, rowsBindWhileTheSearchStreamsAndRestarts)
{
    addManyRows (fileCount);
    auto& gui = show (new SortelleGUI (*browser), {0, 0, 300, 690});
    auto& list = *dynamic_cast<FileList*> (findById (gui, "Results"));

    // Rebinds done while the search had found some rows but not all: the race this test is for.
    // The loop rebinds without waiting, so that it binds while the thread streams.
    int racingSteps = 0;
    int misbound = 0;

    for (int round = 0; round < 6; ++round)
    {
        results().restartSearch();
        const auto deadline = juce::Time::getMillisecondCounter() + 60000u;

        for (int step = 0; results().isThreadRunning(); ++step)
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), deadline);

            // Meanwhile the user clicks, scrolls and the list rebinds its rows.
            const int found = results().getNumRows();
            if (found > 0)
                results().clickRow (juce::jmin (step % 7, found - 1), {});
            list.scrollToEnsureRowIsOnscreen ((step * 37) % juce::jmax (1, found));
            list.changeListenerCallback (nullptr);

            // Rows only arrive at the end meanwhile: a bound row shows the item at its place.
            const int top = list.getRowContainingPosition (1, 1);
            if (auto* row = dynamic_cast<ResultListComponent*> (list.getComponentForRowNumber (top));
                row != nullptr && top < found && row->getItem() != results().getItem (top))
                ++misbound;

            if (found > 0 && found < fileCount && results().isThreadRunning())
                ++racingSteps;
            if (step % 8 == 7)
                pumpMessages (0);
        }
    }
    EXPECT_GT (racingSteps, 0);
    EXPECT_EQ (misbound, 0);

    waitForSearch();
    ASSERT_EQ (results().getNumRows(), fileCount);

    list.scrollToEnsureRowIsOnscreen (0);
    list.changeListenerCallback (nullptr);
    int checked = 0;
    for (int r = 0; r < 10; ++r)
        if (auto* row = dynamic_cast<ResultListComponent*> (list.getComponentForRowNumber (r)))
        {
            EXPECT_EQ (row->getItem(), results().getItem (r)) << r;
            EXPECT_EQ (row->getNameLabel().getText(), "f" + juce::String (fileCount - r) + ".wav") << r;
            ++checked;
        }
    EXPECT_GT (checked, 5);
    EXPECT_EQ (gui.getPreviewSlot()->getNumChildComponents(), 1);
}
