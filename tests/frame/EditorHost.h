#pragma once

#include "TestDataFolders.h"
#include "TestProduct.h"

#include <Orbolib/core/LockSource.h>
#include <Orbolib/frame/FrameToolbar.h>
#include <Orbolib/gui/BriskoLook.h>
#include <Orbolib/gui/LayoutSlots.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/** A stand-in for the editor as its toolbar sees it: layout slots on the frame's store with the
    main area as slot "product", a processing lock of its own, the toolbar on top at its
    preferred height. */
class EditorHost : public juce::Component, public LayoutSlots, public LockSource
{
public:
    EditorHost (OrboFrame& frame, int width, int height = 300)
        : LayoutSlots (&frame, *this)
    {
        addAndMakeVisible (main);
        main.setComponentID ("product");
        registerSlot (&main, FrameToolbar::settingsSlotName);
        setSize (width, height);
    }

    ~EditorHost() override { toolbar.reset(); }

    /** Takes the toolbar over and lays it out. */
    FrameToolbar& adopt (FrameToolbar* newToolbar)
    {
        toolbar.reset (newToolbar);
        addAndMakeVisible (*toolbar);
        resized();
        return *toolbar;
    }

    void showOnDesktop()
    {
        addToDesktop (0);
        setVisible (true);
    }

    void resized() override
    {
        int top = 0;
        if (toolbar != nullptr)
        {
            toolbar->setBounds (0, 0, getWidth(), toolbar->getPreferredHeight (0));
            top = toolbar->getBottom();
        }
        main.setBounds (0, top, getWidth(), getHeight() - top);
    }

    juce::CriticalSection& getLock() override { return *lock; }

    juce::CriticalSection processingLock;
    /** What the host's children find as the processing lock; the frame's callback lock in an editor. */
    juce::CriticalSection* lock = &processingLock;
    juce::Component main;
    std::unique_ptr<FrameToolbar> toolbar;
};

/** A frame with a test product, made in the test's own data folders. */
struct FrameWithProduct
{
    explicit FrameWithProduct (bool withPresetList = false)
    {
        BriskoLook::getInstance();
        frame = std::make_unique<OrboFrame>();
        product = new TestProduct (*frame, withPresetList);
    }

    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame;
    TestProduct* product = nullptr;
};

/** Whether another thread can take the lock now (the lock is recursive, so the caller can't tell). */
inline bool isFreeForAnotherThread (juce::CriticalSection& lock)
{
    std::atomic<bool> free{false};
    std::thread other ([&] {
        if (lock.tryEnter())
        {
            free = true;
            lock.exit();
        }
    });
    other.join();
    return free;
}

/** What a lock was doing whenever a step acted or went: held (by the acting thread) or free. */
struct LockLog
{
    explicit LockLog (juce::CriticalSection& l)
        : lock (l)
    {
    }

    void note (const std::string& what)
    {
        if (armed)
            (isFreeForAnotherThread (lock) ? freeDuring : heldDuring).push_back (what);
    }

    juce::CriticalSection& lock;
    bool armed = true;
    std::vector<std::string> heldDuring, freeDuring;
};

/** An undoable step on a shared value that notes the lock whenever it acts or goes. */
struct ProbedAction : juce::UndoableAction
{
    ProbedAction (std::shared_ptr<int> v, std::shared_ptr<LockLog> l)
        : value (std::move (v))
        , log (std::move (l))
    {
    }
    ~ProbedAction() override
    {
        if (log != nullptr)
            log->note ("delete");
    }

    bool perform() override
    {
        if (log != nullptr)
            log->note ("perform");
        ++*value;
        return true;
    }

    bool undo() override
    {
        if (log != nullptr)
            log->note ("undo");
        --*value;
        return true;
    }

    std::shared_ptr<int> value;
    std::shared_ptr<LockLog> log;
};
