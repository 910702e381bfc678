/*
 * Drives the editor of a sample slot by clicks, file drops, internal drags and menu choices, then
 * checks what the slot holds and what the undo history recorded. The fixture places the editor in
 * a panel that carries the history, and hooks answer in place of the popup menu and the file
 * chooser. A load or clear made in the editor applies at once, whereas undo and redo post their
 * change to the message loop. Many tests therefore compare the state before and after pumping.
 * Others delete the slot first and expect the editor and any posted changes to cope.
 */
#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/AudioPart.h"
#include "Orbolib/audiodata/AudioPartGUI.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/ResourceManager.h"
#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/SVGIcon.h"
#include "TestHelpers.h"
#include "gui/DragTestWindow.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <future>
#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
// The menu the slot would show, and how often one was shown.
struct MenuAnswer
{
    // While this object lives, a menu is not shown but recorded, and the given id is returned as
    // if the user had picked it; 0 stands for no choice. The hook captures this, so the object has
    // to stay where it was built.
    explicit MenuAnswer (int answer)
        : scoped (AudioPartGUI::menuHook,
                  [this, answer] (juce::PopupMenu& menu)
                  {
                      ++shown;
                      // Copied out, as the menu belongs to the caller and is not kept after the
                      // hook returns.
                      entries = menuEntries (menu);
                      juce::PopupMenu::MenuItemIterator it (menu);
                      // Items whose image is not a DrawablePath add nothing, so this list can be
                      // shorter than the entries.
                      while (it.next())
                          if (auto* path = dynamic_cast<juce::DrawablePath*> (it.getItem().image.get()))
                              iconPaths.add (path->getPath().toString());
                      return answer;
                  })
    {
    }

    int shown = 0;
    std::vector<MenuEntry> entries;
    juce::StringArray iconPaths;
    // Declared last on purpose: the hook writes to the members above, so they must exist before it
    // is installed and still exist until it is removed.
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> scoped;
};

// Icons are compared by the text of their path, because every drawable is an object of its own.
juce::String iconPath (const juce::String& id)
{
    return SVGIcon::getInstance()->createIconDrawable (id, false)->getPath().toString();
}

// Whether another thread could take the lock now (the lock is recursive: this thread always can).
bool isFreeForOthers (juce::CriticalSection& lock)
{
    // The async policy forces a real second thread. A deferred call would run inside get() on this
    // thread, where a recursive lock it already holds can be taken again, and the answer would be
    // true regardless.
    return std::async (std::launch::async,
                       [&lock]
                       {
                           if (!lock.tryEnter())
                               return false;
                           // Released on the thread that took it, before the answer is returned,
                           // so the probe leaves the lock as it found it.
                           lock.exit();
                           return true;
                       })
        .get();
}

// Records, whenever the slot's data changes, whether the history's lock was free for others.
struct LockProbe : AudioDataClientListener
{
    // Registers with the slot here and leaves it in the destructor, so the slot has to outlive the
    // probe.
    LockProbe (AudioPart& s, juce::CriticalSection& l)
        : slot (s)
        , lock (l)
    {
        slot.addListener (this);
    }
    ~LockProbe() override { slot.removeListener (this); }

    // Asked from inside the notification, since it is the state of the lock at the moment of the
    // change that counts.
    void audioDataWillChange() override { freeWhenChanging.push_back (isFreeForOthers (lock)); }
    void audioDataChanged (AudioDataPart*) override {}

    AudioPart& slot;
    juce::CriticalSection& lock;
    std::vector<bool> freeWhenChanging;
};

struct AudioPartGUITest : ::testing::Test
{
    // The editor has to sit inside the panel: the tests read the steps it makes from the panel's
    // history.
    AudioPartGUITest()
    {
        panel.setSize (200, 80);
        panel.addAndMakeVisible (editor);
        editor.setBounds (panel.getLocalBounds());
    }

    void TearDown() override
    {
        // The slot goes first, and pumping then lets changes still posted run out against a slot
        // that is gone. Only after that are the two singletons emptied, so that no missing-file
        // record or pooled part reaches the next test.
        slot.reset();
        pumpMessages();
        FindelFileList::getInstance()->clear();
        ResourceManager::getInstance()->purge();
    }

    // The frame count doubles as a fingerprint: tests compare it with getNumSamples() to see that
    // the data, not just the file name, was replaced.
    juce::File sample (const juce::String& name, int channels = 1, int frames = 1000)
    {
        return folder.audio (name, makeSignal (channels, frames));
    }

    juce::File garbage (const juce::String& name)
    {
        // The 23 bytes are the text without its terminating zero. The file exists whatever
        // extension it is given, but its content is not audio, which is a different case from a
        // missing file.
        juce::MemoryBlock bytes ("this is no audio at all", 23);
        return folder.bytes (name, bytes);
    }

    // Undoes and lets the posted change land. A test that wants to see the state in between calls
    // the history directly. A failed ASSERT leaves only this helper, not the test that called it.
    void undo()
    {
        ASSERT_TRUE (panel.history.undoLast());
        pumpMessages();
    }

    void redo()
    {
        ASSERT_TRUE (panel.history.redoLast());
        pumpMessages();
    }

    TempFolder folder;
    ErrorCatcher errors;
    HistoryPanel panel;
    std::unique_ptr<AudioPart> slot = std::make_unique<AudioPart>();
    // Takes the raw pointer, so the slot must be declared above it. The editor does not own the
    // slot, which is what lets tests delete the slot under it.
    AudioPartGUI editor{slot.get()};
};
} // namespace

TEST_F (AudioPartGUITest, ofThreeDroppedFilesOnlyTheReadableOneLoadsAndUndoRestores)
{
    const auto before = sample ("before.wav");
    // Set on the slot itself and not through the editor, so no undo step comes from it and
    // canUndo() can be expected to be false below.
    slot->setFile (before, true, false);
    pumpMessages();
    EXPECT_EQ (editor.getWaveView().getOverviewImage(), slot->getAudioDataPart()->getOverviewImage())
        << "the view follows the slot";

    const auto readable = sample ("second.wav", 2, 500);
    const auto notes = garbage ("notes.txt");
    // The readable file stands between a damaged and a missing one, so neither taking the first
    // entry nor taking the last would pass.
    const juce::StringArray dropped{garbage ("first.wav").getFullPathName(), readable.getFullPathName(),
                                    folder.file ("missing.wav").getFullPathName()};

    // Interest goes by the extension (a drag hovers over many views); the load opens the file.
    EXPECT_TRUE (editor.isInterestedInFileDrag (dropped));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({notes.getFullPathName()}));
    editor.filesDropped ({dropped[0], dropped[2]}, 10, 10);
    EXPECT_EQ (slot->getLoadedFile(), before) << "nothing readable, nothing changes";
    EXPECT_FALSE (panel.history.canUndo());

    editor.filesDropped (dropped, 10, 10);
    EXPECT_EQ (slot->getLoadedFile(), readable);
    EXPECT_EQ (panel.history.getUndoDescription(), "load sample");
    pumpMessages();
    ASSERT_NE (slot->getAudioDataPart(), nullptr);
    EXPECT_EQ (editor.getWaveView().getOverviewImage(), slot->getAudioDataPart()->getOverviewImage());

    undo();
    EXPECT_EQ (slot->getLoadedFile(), before);
    // The first file has 1000 frames and the dropped one 500, so this shows that the audio was
    // really read again.
    EXPECT_EQ (slot->getNumSamples(), 1000.0);
    redo();
    EXPECT_EQ (slot->getLoadedFile(), readable);
}

TEST_F (AudioPartGUITest, aStillRightClickOpensTheMenuAndADragDoesNot)
{
    struct Case
    {
        const char* name;
        float dragBy;
        juce::ModifierKeys buttons;
        bool menu;
    };

    for (const auto& c : {Case{"still right click", 0.0f, juce::ModifierKeys::rightButtonModifier, true},
                          Case{"right drag", 12.0f, juce::ModifierKeys::rightButtonModifier, false},
                          Case{"left click", 0.0f, juce::ModifierKeys::leftButtonModifier, false}})
    {
        SCOPED_TRACE (c.name);
        MenuAnswer answer (0);
        HandlerGesture gesture (editor);
        gesture.press ({50.0f, 40.0f}, c.buttons);
        // At 0 no drag event is sent at all, which makes it a still click and not a drag of no
        // distance.
        if (c.dragBy != 0.0f)
            gesture.dragBy (c.dragBy, 0.0f);
        gesture.release();

        EXPECT_EQ (answer.shown, c.menu ? 1 : 0);

        if (c.menu)
        {
            // An ASSERT, because the lines below index both entries.
            ASSERT_EQ (answer.entries.size(), 2u);
            EXPECT_EQ (answer.entries[0].id, AudioPartGUI::loadSampleId);
            EXPECT_EQ (answer.entries[0].text, "load sample");
            EXPECT_EQ (answer.entries[1].id, AudioPartGUI::clearSampleId);
            EXPECT_EQ (answer.entries[1].text, "clear");
            EXPECT_EQ (answer.iconPaths, juce::StringArray (iconPath ("load"), iconPath ("clear")));
            // If both ids gave the same drawing, the comparison above could not tell swapped icons
            // apart.
            EXPECT_NE (iconPath ("load"), iconPath ("clear"));
        }
    }

    EXPECT_FALSE (panel.history.canUndo()) << "no choice, no step";
}

TEST_F (AudioPartGUITest, loadingFromTheMenuTakesTheChoosersFile)
{
    using Hook = AudioFormatManagerEx::FileChooserHook;
    const auto chosen = sample ("chosen.wav");
    const auto unreadable = garbage ("bad.wav");

    struct Case
    {
        const char* name;
        juce::File answer;
        bool loads;
    };

    // The cases share one slot and one history, so the readable file must come last: the two
    // before it expect an empty slot and no undo step.
    for (const auto& c : {Case{"unreadable", unreadable, false}, Case{"nothing chosen", {}, false},
                          Case{"readable", chosen, true}})
    {
        SCOPED_TRACE (c.name);
        // The previous hook is put back by hand right after the click. This lambda refers to the
        // loop variable and must not outlive the iteration.
        const auto previous = AudioFormatManagerEx::setFileChooserHook (
            [&] (const juce::String&, const juce::File&, const juce::String&) { return c.answer; });
        MenuAnswer answer (AudioPartGUI::loadSampleId);
        HandlerGesture (editor).click ({20.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
        AudioFormatManagerEx::setFileChooserHook (previous);

        EXPECT_EQ (answer.shown, 1);
        EXPECT_EQ (slot->getLoadedFile(), c.loads ? chosen : juce::File());
        EXPECT_EQ (panel.history.canUndo(), c.loads);
    }

    EXPECT_EQ (panel.history.getUndoDescription(), "load sample");
}

TEST_F (AudioPartGUITest, clearThenUndoReloadsWithTheLockFreeWhileReading)
{
    const auto file = sample ("kept.wav", 2, 2000);
    slot->setFile (file, true, false);
    // Attached after the first load, so only the clear, its undo and its redo are recorded.
    LockProbe probe (*slot, panel.history.getLock());

    {
        MenuAnswer answer (AudioPartGUI::clearSampleId);
        HandlerGesture (editor).click ({20.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
    }
    EXPECT_FALSE (slot->hasAudioDataPart()) << "the first perform applies at once";
    EXPECT_EQ (panel.history.getUndoDescription(), "clear sample");

    // Not the undo() helper, which pumps: the next check needs the moment between the undo and the
    // change it posted.
    ASSERT_TRUE (panel.history.undoLast());
    EXPECT_FALSE (slot->hasAudioDataPart()) << "undo posts the change";
    ASSERT_TRUE (pumpUntil ([&] { return slot->hasAudioDataPart(); }, 5000));
    EXPECT_EQ (slot->getLoadedFile(), file);
    EXPECT_EQ (slot->getNumSamples(), 2000.0);

    ASSERT_TRUE (panel.history.redoLast());
    EXPECT_TRUE (slot->hasAudioDataPart()) << "redo posts the change too";
    ASSERT_TRUE (pumpUntil ([&] { return !slot->hasAudioDataPart(); }, 5000));

    // Every change, the clear included, ran with the lock free for the audio thread.
    ASSERT_FALSE (probe.freeWhenChanging.empty());
    // The check before this loop matters, as with no recorded change the loop would pass without
    // testing anything.
    for (size_t i = 0; i < probe.freeWhenChanging.size(); ++i)
        EXPECT_TRUE (probe.freeWhenChanging[i]) << "change " << i;
}

TEST_F (AudioPartGUITest, undoOnASlotWithAMissingSampleRestoresItsReference)
{
    const auto missing = folder.file ("gone.wav");
    const juce::String storedMd5 = "0123456789abcdef0123456789abcdef";
    const auto replacement = sample ("new.wav");

    struct Case
    {
        const char* name;
        int menuId;
    };

    for (const auto& c :
         {Case{"clear", AudioPartGUI::clearSampleId}, Case{"load", AudioPartGUI::loadSampleId}})
    {
        SCOPED_TRACE (c.name);
        auto* records = FindelFileList::getInstance();
        // Brings the slot back to empty, since the second case starts with what the first one left
        // behind.
        slot->setFile ({}, false, false);
        records->clear();

        juce::XmlElement stored ("audioloop");
        // Builds the stored form by hand: a child element with path and checksum, pointing to a
        // file that was never written.
        auto* reference = stored.createNewChildElement ("audiodataclient");
        reference->setAttribute ("path", missing.getFullPathName());
        reference->setAttribute ("md5", storedMd5);
        slot->restoreFromXml (stored);
        ASSERT_EQ (records->getNumRecords(), 1);
        // The restore has just filed one record. Emptying the list here means that the single
        // record expected after the undo can come only from the undo.
        records->clear();

        const auto previous = AudioFormatManagerEx::setFileChooserHook (
            [&] (const juce::String&, const juce::File&, const juce::String&) { return replacement; });
        {
            MenuAnswer answer (c.menuId);
            HandlerGesture (editor).click ({20.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
        }
        AudioFormatManagerEx::setFileChooserHook (previous);
        EXPECT_NE (slot->getFile(), missing);

        undo();
        EXPECT_EQ (slot->getFile(), missing);
        // The file cannot be read, so this checksum cannot have been computed anew. It has to be
        // the stored one, carried through the undo step.
        EXPECT_EQ (slot->getMd5(), storedMd5);
        EXPECT_TRUE (slot->isMd5Known());
        EXPECT_FALSE (slot->hasAudioDataPart());
        ASSERT_EQ (records->getNumRecords(), 1) << "the missing file is filed again";
        EXPECT_EQ (records->getRecord (0)->getFile(), missing);
        EXPECT_EQ (slot->createClientXml()->getStringAttribute ("md5"), storedMd5);

        // The next case must not be able to undo into this one.
        panel.history.clearHistory();
    }
}

TEST_F (AudioPartGUITest, aDroppedInternalDragOfAFileLoadsIt)
{
    const auto file = sample ("dragged.wav");
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addFile (file.getFullPathName());

    EXPECT_TRUE (editor.canAcceptPayload (*payload));
    editor.payloadDropped (5, 5, *payload);
    EXPECT_EQ (slot->getLoadedFile(), file);
    EXPECT_EQ (panel.history.getUndoDescription(), "load sample");

    // A second drag that carries only a file with a .txt extension, which has to be refused before
    // any drop.
    payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addFile (garbage ("no.txt").getFullPathName());
    EXPECT_FALSE (editor.canAcceptPayload (*payload));
    payload->clear();
}

TEST_F (AudioPartGUITest, aDeletedSlotLeavesAnEditorThatDrawsNothingAndIgnoresInput)
{
    slot->setFile (sample ("s.wav", 2), true, false);
    pumpMessages();
    // Shows that the editor paints something while the slot lives; without this the empty painting
    // below would prove little.
    ASSERT_FALSE (paintedBounds (paintComponent (editor)).isEmpty());

    // Answers with the clear command, so a menu that opened in spite of the missing slot would be
    // counted and acted on.
    MenuAnswer answer (AudioPartGUI::clearSampleId);
    paintAndClickAfter (
        editor, [&] { slot.reset(); }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (answer.shown, 0);
    EXPECT_TRUE (paintedBounds (paintComponent (editor)).isEmpty());

    editor.filesDropped ({sample ("late.wav").getFullPathName()}, 1, 1);
    // Called directly, as when a menu was already open while the slot went and its result arrives
    // late.
    editor.menuResult (AudioPartGUI::clearSampleId);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (AudioPartGUITest, aSlotWhoseFileIsMissingShowsTheMissingFilesDialog)
{
    // A host with a modal slot that keeps what it is given.
    struct SlotHost : juce::Component, LayoutSlotProvider
    {
        void showInSlot (juce::Component* c, const void*, juce::Rectangle<int>,
                         juce::BorderSize<int>) override
        {
            ++shown;
            // The host takes ownership of the component it is given; hiding the slot deletes it.
            shownComponent.reset (c);
        }
        void hideSlot() override { shownComponent.reset(); }

        int shown = 0;
        std::unique_ptr<juce::Component> shownComponent;
    };

    SlotHost host;
    AudioPart other;
    AudioPartGUI otherEditor (&other);
    host.addAndMakeVisible (otherEditor);
    EXPECT_EQ (host.shown, 0) << "nothing is missing";

    // The file was never created, so this files one record in the shared list. The dialog itself
    // appears only once messages are pumped.
    other.setFile (folder.file ("lost.wav"), true, false);
    ASSERT_EQ (FindelFileList::getInstance()->getNumRecords(), 1);
    pumpMessages();
    EXPECT_EQ (host.shown, 1);
    EXPECT_EQ (FindelFileList::getInstance()->getDialog(), host.shownComponent.get());

    host.removeChildComponent (&otherEditor);
    // Deletes the dialog while the list and the slot are both still there, ahead of the clean-up
    // in TearDown.
    host.hideSlot();
}

TEST_F (AudioPartGUITest, aDropRightAfterAnUndoKeepsTheOrderOfBoth)
{
    const auto first = sample ("one.wav");
    const auto second = sample ("two.wav");
    const auto third = sample ("three.wav");
    editor.filesDropped ({first.getFullPathName()}, 1, 1);
    editor.filesDropped ({second.getFullPathName()}, 1, 1);

    ASSERT_TRUE (panel.history.undoLast()); // posted: back to the first
    // The undo is still pending here. It has to be applied before this drop: the slot goes from
    // two to one and then to three, so the drop records one as the state to return to.
    editor.filesDropped ({third.getFullPathName()}, 1, 1);
    EXPECT_EQ (slot->getLoadedFile(), third);
    pumpMessages();
    EXPECT_EQ (slot->getLoadedFile(), third) << "the undo landed before the drop, not after it";

    undo();
    EXPECT_EQ (slot->getLoadedFile(), first) << "the drop's undo goes back to what the undo restored";
}

TEST_F (AudioPartGUITest, filesDroppedFromAnotherProgramLoadThroughThePeer)
{
    DragTestWindow window;
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 200, 80);

    const auto file = sample ("desktop.wav", 2, 3000);
    DesktopGesture gesture (window);
    gesture.dropFiles (editor, {100, 40}, {garbage ("skip.wav").getFullPathName(), file.getFullPathName()});
    // The drop travels through the window's peer, so the test waits for the load and does not
    // expect it on return.
    ASSERT_TRUE (pumpUntil ([&] { return slot->getLoadedFile() == file; }, 3000));
    EXPECT_EQ (panel.history.getUndoDescription(), "load sample");
    EXPECT_EQ (slot->getNumSamples(), 3000.0);

    window.removeChildComponent (&panel);
}

// Posted changes wait for the loop; whatever runs before it may not reorder them or reach a slot
// that has gone.
TEST_F (AudioPartGUITest, postedUndoAndRedoLandInOrderAndOnlyOnALiveSlot)
{
    const auto first = sample ("a.wav", 1, 100);
    const auto second = sample ("b.wav", 2, 200);

    struct Case
    {
        const char* name;
        std::vector<bool> steps; // true: undo, false: redo; none pumped in between
        juce::File expected;
    };

    // Two drops give the states empty, a, b. Undo twice ends at empty, with one redo at a and with
    // two at b. If posted changes overtook each other, the slot would end in another of these
    // states.
    for (const auto& c : {Case{"undo twice", {true, true}, {}}, Case{"undo then redo", {true, false}, second},
                          Case{"undo twice, redo once", {true, true, false}, first},
                          Case{"undo twice, redo twice", {true, true, false, false}, second}})
    {
        SCOPED_TRACE (c.name);
        AudioPart part;
        AudioPartGUI view (&part);
        panel.addAndMakeVisible (view);
        // Steps from an earlier case refer to a slot that no longer exists, so each case starts
        // with an empty history.
        panel.history.clearHistory();
        view.filesDropped ({first.getFullPathName()}, 1, 1);
        view.filesDropped ({second.getFullPathName()}, 1, 1);
        ASSERT_EQ (part.getLoadedFile(), second);

        for (auto isUndo : c.steps)
            ASSERT_TRUE (isUndo ? panel.history.undoLast() : panel.history.redoLast());

        EXPECT_EQ (part.getLoadedFile(), second) << "nothing lands before the loop runs";
        pumpMessages();
        EXPECT_EQ (part.getLoadedFile(), c.expected);
        // The reference and the loaded audio are checked separately, as a slot can name a file
        // without having its data.
        EXPECT_EQ (part.getFile(), c.expected);
        panel.removeChildComponent (&view);
    }

    // Undone, then the slot goes before the loop runs: the change finds no slot (ASan).
    {
        auto part = std::make_unique<AudioPart>();
        AudioPartGUI view (part.get());
        panel.addAndMakeVisible (view);
        panel.history.clearHistory();
        view.filesDropped ({first.getFullPathName()}, 1, 1);
        view.filesDropped ({second.getFullPathName()}, 1, 1);
        ASSERT_TRUE (panel.history.undoLast());
        ASSERT_TRUE (panel.history.redoLast());
        // Leaves three changes waiting in the loop when the slot is deleted on the next line.
        ASSERT_TRUE (panel.history.undoLast());
        part.reset();
        pumpMessages();
        snapshot (view);
        // The last undo took back only the second load, so the step of the first is still there
        // and the call reports success, although its slot is gone.
        EXPECT_TRUE (panel.history.undoLast()) << "undo of a gone slot does nothing";
        pumpMessages();
        panel.removeChildComponent (&view);
    }
}

// The loader's own error would name a damaged file; choosing before loading must not swallow it.
TEST_F (AudioPartGUITest, aRefusedDropOrChoiceSaysWhichFileAndWhy)
{
    const auto before = sample ("kept.wav");
    slot->setFile (before, true, false);
    const auto damaged = garbage ("damaged.wav");

    struct Case
    {
        const char* name;
        std::function<void()> act;
        juce::String reported; // empty: nothing
    };

    // Answers the chooser with the given file and picks the load entry from the menu. An empty
    // file means that the user closed the chooser without a choice.
    const auto choose = [this] (const juce::File& answer)
    {
        const auto previous = AudioFormatManagerEx::setFileChooserHook (
            [answer] (const juce::String&, const juce::File&, const juce::String&) { return answer; });
        MenuAnswer menu (AudioPartGUI::loadSampleId);
        HandlerGesture (editor).click ({20.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier);
        AudioFormatManagerEx::setFileChooserHook (previous);
    };

    for (const auto& c : {Case{"dropped", [&] { editor.filesDropped ({damaged.getFullPathName()}, 1, 1); },
                               damaged.getFullPathName()},
                          Case{"chosen", [&] { choose (damaged); }, damaged.getFullPathName()},
                          Case{"nothing chosen", [&] { choose ({}); }, {}}})
    {
        SCOPED_TRACE (c.name);
        // The catcher serves all the cases, so it is emptied to make the count below belong to
        // this one alone.
        errors.errors.clear();
        c.act();
        const auto reported = errors.snapshot();

        // A refusal must give exactly one message, beginning with the full path and a colon.
        // Closing the chooser is no failure and must stay silent.
        if (c.reported.isEmpty())
            EXPECT_TRUE (reported.isEmpty()) << reported.joinIntoString ("; ");
        else
            EXPECT_TRUE (reported.size() == 1 && reported[0].startsWith (c.reported + ": "))
                << reported.joinIntoString ("; ");

        // Refused or cancelled, the earlier sample stays loaded and no empty step enters the
        // history.
        EXPECT_EQ (slot->getLoadedFile(), before);
        EXPECT_FALSE (panel.history.canUndo());
    }
}
