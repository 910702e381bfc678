#include "EditorHost.h"

#include "../gui/GestureHelpers.h"
#include "TestHelpers.h"

#include <Orbolib/frame/MiniHistoryGUI.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Two halves of one model value that the audio thread must never see apart. */
struct SplitModel
{
    int first = 0;
    int second = 0;
};

/** An edit that changes both halves, the way list edits change what a block walks. */
struct SplitEdit : juce::UndoableAction
{
    explicit SplitEdit (SplitModel& m)
        : model (m)
    {
    }

    bool perform() override { return change (1); }
    bool undo() override { return change (-1); }

    bool change (int delta)
    {
        model.first += delta;
        // Long enough that a block that ignored the lock would see the halves apart.
        for (volatile int i = 0; i < 2000; i = i + 1)
        {
        }
        model.second += delta;
        return true;
    }

    SplitModel& model;
};
} // namespace

TEST (MiniHistoryGUIStressTest, blocksNeverSeeAHalfDoneUndoAndRunOnWhileClearIsAsked)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900, 300);
    host.lock = &f.frame->getCallbackLock();
    auto& bar = host.adopt (f.product->createToolbar()).getHistoryBar();
    auto& history = f.frame->getHistory();

    SplitModel model;
    for (int i = 0; i < 20; ++i)
    {
        history.beginNewTransaction ("add item");
        history.perform (new SplitEdit (model));
    }

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, torn{0};

    // The audio thread: every block holds the frame's callback lock and reads the model.
    std::thread audio ([&] {
        while (!stop)
        {
            {
                const juce::ScopedLock sl (f.frame->getCallbackLock());
                if (model.first != model.second)
                    ++torn;
            }
            ++blocks;
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 600;
    int steps = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        bar.buttonClicked (history.canUndo() && (steps / 20) % 2 == 0 ? &bar.undoButton : &bar.redoButton);
        if (!history.canRedo() && !history.canUndo())
            break;
        ++steps;
    }

    EXPECT_GT (steps, 40);
    EXPECT_EQ (model.first, model.second);

    // While the question is open, blocks go on.
    bool blocksRanWhileAsked = false;
    {
        ScopedHookAnswer<MiniHistoryGUI::ConfirmHook> answer (MiniHistoryGUI::confirmClearHook, [&] {
            const int before = blocks;
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (blocks < before + 10 && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
            blocksRanWhileAsked = blocks >= before + 10;
            return true;
        });
        bar.buttonClicked (&bar.clearButton);
    }

    stop = true;
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (blocksRanWhileAsked);
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}
