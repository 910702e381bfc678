#include "AllocationCounter.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "TestProduct.h"
#include "gui/PaintHelpers.h"

#include <Orbolib/frame/OrboFrameGUI.h>
#include <Orbolib/gui/BriskoLook.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The host switches "power" through its bypass parameter on its own thread while the editor
// paints: the editor follows through the notifier and ends showing the last value, and nothing
// the editor or its toolbar listens with allocates (posts a message) on the host's thread.
TEST (OrboFrameGUIStress, hostPowerChangesOnAnotherThreadEndInTheLastState)
{
    TestDataFolders folders;
    auto frame = std::make_unique<OrboFrame>();
    new TestProduct (*frame);
    auto editor = std::make_unique<OrboFrameGUI> (*frame);
    editor->setSize (400, 300); // small snapshots keep the run short under the sanitizers
    const auto inMain = editor->getMainComponent()->getBounds().getCentre();

    const auto lit = colourAt (snapshot (*editor), inMain);
    const auto veiled = lit.overlaidWith (
        BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f).withAlpha (0.75f));

    for (const double last : {0.0, 1.0, 0.0})
    {
        std::atomic<bool> done{false};
        int allocations = -1;
        auto* bypass = frame->getBypassParameter();
        std::thread host (
            [&]
            {
                AllocationCounter counter;
                for (int i = 0; i < 2000; ++i)
                    bypass->setValue ((i & 1) != 0 ? 1.0f : 0.0f);
                bypass->setValue (last == 0.0 ? 1.0f : 0.0f);
                allocations = counter.getCount();
                done = true;
            });

        int paints = 0;
        while (!done || paints < 3)
        {
            pumpMessages (2);
            snapshot (*editor);
            ++paints;
        }
        host.join();
        EXPECT_EQ (allocations, 0) << "last value " << last;

        const auto expected = last == 0.0 ? veiled : lit;
        EXPECT_TRUE (
            pumpUntil ([&] { return isNear (colourAt (snapshot (*editor), inMain), expected, 3); }, 5000))
            << "last value " << last;
    }

    editor.reset();
}
