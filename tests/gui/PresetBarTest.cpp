/*
 * Drives a preset bar with synthetic mouse gestures inside a desktop editor and checks what
 * reaches the model, the undo history and the painted image. The fixture writes preset files with
 * known values, so the one number held by the target tells which file or snapshot was applied.
 * Menus and choosers are answered by hooks that run inside the modal call, which lets a test
 * inspect or change things while one is open. Edits travel from the target to the list and on to
 * the bar as messages, so a test must settle the message queue before it reads the bar. A witness
 * on the target's parameter counts changes, and among them those made outside the editor's
 * processing lock.
 */
#include "DragTestWindow.h"
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "SliderTestPanel.h"
#include "TestHelpers.h"
#include "core/PresetTestTypes.h"

#include "Orbolib/core/MenuIcons.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/PresetPropertyComp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** An object whose presets carry one parameter, so that a LockWitness sees every applied value. */
class LevelTarget : public XmlAble, public PresetSource, public PresetListListener
{
    ORBO_XMLABLE (LevelTarget)

public:
    void writeXml (juce::XmlElement* e, int) override { e->setAttribute ("value", level.getValue()); }

    // The present value serves as the default, so an element without a "value" attribute leaves
    // the level where it was. The undo manager is handed straight to the parameter; the tests pass
    // null through the list when a load must leave no undo step.
    void readXml (const juce::XmlElement* e, int, juce::UndoManager* um) override
    {
        level.setValue (e->getDoubleAttribute ("value", level.getValue()), um);
    }

    // The element is built from the object's own XML and then filled from the live state. The type
    // attribute has to equal the type given to the list in makeList, as a preset of another type
    // is refused.
    std::unique_ptr<Preset> createPreset (PresetListBase*, int f) override
    {
        auto preset = std::make_unique<Preset> (*createXml());
        writeXml (preset.get(), f);
        preset->setAttribute ("type", "leveltarget");
        return preset;
    }

    /** Changes the live state as an edit would, and tells the list. */
    void edit (double value)
    {
        // The value is set before the message goes out, so a listener that compares the state with
        // the current file sees the new value. JUCE delivers change messages later from the
        // message loop, so the caller must settle before checking the bar.
        level.setValue (value);
        sendChangeMessage();
    }

    SimpleParameter level{"level", 0.0, 100.0, 0.0};
};

/** The editor: a history, a processing lock and the drag container, on the desktop. */
class BarEditor : public EditorPanel, public AudioDragAndDropContainer
{
public:
    BarEditor()
        : EditorPanel ({60, 60, 500, 200})
    {
    }

    void finishDrags()
    {
        // A drag is wound up by messages that arrive after the mouse button is released, so the
        // loop is pumped until the container reports no active drag. A test that went on earlier
        // could delete objects the drag still uses.
        pumpUntil ([this] { return !isDragAndDropActive(); }, 3000);
    }
};

/** An inner panel that offers no history, so the bar in it works without one. */
class NoHistoryPanel : public juce::Component, public HistorySource
{
public:
    // The panel sits inside an editor that does have a history. Its null answer counts as the
    // answer, so the bar must not search further up and record its steps in the editor's history.
    OrboHistory* getHistory() override { return nullptr; }
};

// Menu icons as text drawables naming the icon, so that a test reads which icon an item got.
std::unique_ptr<juce::Drawable> namedIcon (const juce::String& name, bool)
{
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setText (name);
    return icon;
}

// Searches submenus too. The result is an empty string when no item has the id or when its image
// is not one of the text drawables made by namedIcon, so a comparison with an icon name then
// simply fails.
juce::String iconOf (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            if (auto* text = dynamic_cast<juce::DrawableText*> (it.getItem().image.get()))
                return text->getText();
    return {};
}

/** The sum over the area of how far each pixel lies from the same pixel of another image. */
double distanceBetween (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Each colour channel adds its absolute difference: a red of 200 against 180 adds 20,
    // whichever image is the brighter. Alpha is left out of the sum.
    double sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                   std::abs (p.getBlue() - q.getBlue());
        }
    return sum;
}
} // namespace

//==============================================================================
/**
    A bar of a "leveltarget" list in an editor, over a preset folder of three files (values 10, 20,
    30) and a corrupt one whose outer element is fine, so that it is listed, while its body is not.
*/
class PresetBar : public ::testing::Test
{
protected:
    PresetBar()
    {
        look(); // the kit's provider is installed with the look: it must be the one put back
        // Kept so that the destructor can put it back, since the provider is global and outlives
        // this fixture.
        kitIcons = MenuIcons::getProvider();
        MenuIcons::setProvider (namedIcon);
        a = writePreset (userFolder().getChildFile ("a.xml"), "leveltarget", 10, "A");
        b = writePreset (userFolder().getChildFile ("b.xml"), "leveltarget", 20, "B");
        c = writePreset (userFolder().getChildFile ("c.xml"), "leveltarget", 30, "C");
        // The inner element is left open, so parsing the whole file fails although the outer tag
        // can be read. No valid file here holds 90, so a level of 90 would give away that the
        // broken preset was applied.
        corrupt = writeFile (userFolder().getChildFile ("d.xml"),
                             "<preset type=\"leveltarget\" value=\"90\"><broken></preset>");
        list = makeList();
        editor.addAndMakeVisible (host);
        host.setBounds (0, 0, 500, 200);
    }

    ~PresetBar() override
    {
        // Teardown follows the use of the objects: the gesture ends first and lets go of the
        // mouse, then a drag still under way runs out, and then the bar goes while its list and
        // editor are alive. The icons come last, when no bar is left to ask for one.
        gesture.reset();
        editor.finishDrags();
        bar.reset();
        MenuIcons::setProvider (kitIcons);
    }

    // The folder name must be the same "levels" that makeList passes to the list, otherwise the
    // list would not find the files written by the constructor.
    juce::File userFolder() const { return folders.user.getChildFile ("levels"); }

    // Builds a list wired to the target. With a source the target both creates the presets and
    // receives the applied ones; without one the list has just a plain listener, so it can neither
    // save nor take a snapshot.
    std::unique_ptr<TestPresetList> makeList (bool withSource = true)
    {
        // In "list = makeList()" the old list dies only after this function has returned. The
        // target holds bare pointers to its listeners, so the old list is taken off first and
        // cannot be called after its deletion.
        target.removeAllChangeListeners();
        auto l = std::make_unique<TestPresetList> ("leveltarget", "levels");
        // Without a source the target, itself a preset source, would answer as the first listener.
        if (withSource)
        {
            l->setSource (&target);
            l->addListener (&target);
        }
        else
        {
            l->addListener (&taker);
        }
        // This registration does not own the list. A test that deletes the list on its own
        // therefore calls removeAllChangeListeners beforehand.
        target.addChangeListener (l.get());
        return l;
    }

    // The bar is built on the current list and replaces any bar made before. The returned
    // reference is good until bar is reset, and tests that loop reset the bar before they exchange
    // the list below it.
    PresetListGUI& makeBar (juce::Component& parent, int width = 400, int height = 24)
    {
        bar = std::make_unique<PresetListGUI> (*list);
        parent.addAndMakeVisible (*bar);
        bar->setBounds (10, 10, width, height);
        return *bar;
    }

    PresetListGUI& makeBar (int width = 400, int height = 24) { return makeBar (host, width, height); }

    /** Delivers the list's change messages, so the bar shows the model. */
    void settle() { pumpMessages (30); }

    /** A new gesture; the old one ends first, as the modifier overrides nest. */
    DesktopGesture& freshGesture()
    {
        // The explicit reset matters: assigning the new gesture directly would construct it while
        // the old one was still alive, and the two modifier overrides would then end in the wrong
        // order.
        gesture.reset();
        gesture = std::make_unique<DesktopGesture> (editor);
        return *gesture;
    }

    // Clicks the centre of the component and settles, so the caller can check the bar straight
    // away. An existing gesture is used again; one is created on the first click of a test.
    void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        if (gesture == nullptr)
            freshGesture();
        gesture->click (c, c.getLocalBounds().getCentre(), mods);
        settle();
    }

    /** Answers menus with the id while it lives, noting whether the lock was free while one was open. */
    ScopedHookAnswer<PresetListGUI::MenuHook> answerMenus (int id)
    {
        // Keep the returned object in a named variable. A temporary would be destroyed at the end
        // of its statement and take the answer away before the click that needs it.
        return {PresetListGUI::menuHook, [this, id] (juce::PopupMenu& menu)
                {
                    // A copy is stored because the menu belongs to the bar's call and is gone by
                    // the time the test looks at its entries.
                    lastMenu = menu;
                    ++menusShown;
                    // Once true, the flag stays true: the |= keeps an earlier hit and resetWitness
                    // does not clear it, so one menu opened under the lock fails the later checks
                    // of the same test.
                    lockHeldDuringHook |= editor.isLockHeldElsewhere();
                    return id;
                }};
    }

    // Call this after the set-up and before the action under test. The tests set the level
    // directly, without taking the lock, and those changes must not be counted against the bar.
    void resetWitness() { witness.changes = witness.unlockedChanges = 0; }

    void expectEveryChangeLocked()
    {
        // Without this check the next one would pass for an action that changed nothing at all, as
        // zero changes include zero unlocked ones.
        EXPECT_GT (witness.changes, 0);
        EXPECT_EQ (witness.unlockedChanges, 0) << "a change outside the processing lock";
        EXPECT_FALSE (lockHeldDuringHook) << "the lock was held while a menu or chooser was open";
    }

    MenuIcons::Provider kitIcons = nullptr;
    TestDataFolders folders;
    ErrorAlertCatcher alerts;
    LevelTarget target;
    // Receives presets but is no preset source, which makes it the right listener for a list that
    // must have no source.
    PresetListListener taker;
    juce::File a, b, c, corrupt;
    BarEditor editor;
    juce::Component host;
    // Declared after the editor and the target because it refers to both. Members are destroyed
    // from the bottom up, so the gesture, the bar and the list go first, then the witness, and the
    // editor and target after it.
    LockWitness witness{editor, target.level};
    std::unique_ptr<TestPresetList> list;
    std::unique_ptr<PresetListGUI> bar;
    std::unique_ptr<DesktopGesture> gesture;
    juce::PopupMenu lastMenu;
    // Counts across the whole test. Where a loop expects one menu in each round, the round sets it
    // back to 0 itself.
    int menusShown = 0;
    bool lockHeldDuringHook = false;
};

//==============================================================================
TEST_F (PresetBar, layoutFollowsWidthSourceAndSnapshots)
{
    struct Case
    {
        int width;
        bool withSource;
        int snapshots;
        bool snapshotRowShown;
        int nameWidth; // with h = 24
    };
    // Buttons are squares as wide as the bar is high. From the left come two squares, the name,
    // the next arrow, save, the snapshot row and the snapshot button, so a full bar spends 5 * 24
    // = 120 on squares. Without a source save and snapshot go and 3 * 24 = 72 remain.
    const int h = 24;
    // The name gets what the squares leave. At width 400 with two snapshots that is 400 - 48 - 120
    // = 232. Width 220 is the last that hides the row and 221 the first that shows it. Seven
    // snapshots in 300 leave the name 300 - 168 - 120 = 12, while eight would need 312 in all, so
    // the row is dropped. At width 100 the squares alone exceed the bar and the name shrinks to 0
    // instead of going negative.
    const Case cases[] = {
        {220, true, 3, false, 220 - 5 * h},
        {221, true, 3, true, 221 - 3 * h - 5 * h},
        {400, true, 0, false, 400 - 5 * h},
        {400, true, 2, true, 400 - 2 * h - 5 * h},
        {400, false, 0, false, 400 - 3 * h},
        {400, false, 2, false, 400 - 3 * h},
        {100, true, 1, false, 0},
        {300, true, 7, true, 300 - 7 * h - 5 * h},
        {300, true, 8, false, 300 - 5 * h}, // the row would cover the snapshot button
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE ("width " + juce::String (k.width) + (k.withSource ? " with" : " without") +
                      " source, " + juce::String (k.snapshots) + " snapshots");
        list = makeList (k.withSource);
        for (int i = 0; i < k.snapshots; ++i)
            list->takeSnapshot();
        if (!k.withSource && k.snapshots > 0)
        {
            // Snapshots restored from a state; without a source none can be taken.
            auto state = makeList();
            for (int i = 0; i < k.snapshots; ++i)
                state->takeSnapshot();
            auto xml = state->createXml();
            state->writeXml (xml.get(), 0);
            list->readXml (xml.get(), 0, nullptr);
            // Makes sure the snapshots really arrived. The hidden row is then due to the missing
            // source and not to an empty list.
            ASSERT_EQ (list->getNumSnapshots(), k.snapshots);
        }

        auto& presetBar = makeBar (k.width, h);
        settle();

        auto& row = presetBar.getSnapshotList();
        EXPECT_EQ (row.isVisible(), k.snapshotRowShown);
        EXPECT_EQ (presetBar.saveButton.isVisible(), k.withSource);
        EXPECT_EQ (presetBar.snapshotButton.isVisible(), k.withSource);
        EXPECT_EQ (presetBar.nameButton.getWidth(), k.nameWidth);
        EXPECT_EQ (presetBar.nameButton.getX(), 2 * h);
        EXPECT_EQ (presetBar.nextButton.getX(), presetBar.nameButton.getRight());
        if (k.snapshotRowShown)
        {
            EXPECT_EQ (row.getWidth(), k.snapshots * h);
            EXPECT_EQ (row.getX(), presetBar.saveButton.getRight());
            EXPECT_EQ (presetBar.snapshotButton.getX(), row.getRight());
        }
        // At width 100 the five squares still need 120, so the snapshot button ends at 120, beyond
        // the bar's edge. This is also why children outside the parent are checked only from a
        // width of 120 up.
        if (k.withSource)
            EXPECT_EQ (presetBar.snapshotButton.getRight(), juce::jmax (k.width, 5 * h));
        EXPECT_TRUE (overlappingChildren (presetBar).isEmpty())
            << overlappingChildren (presetBar).joinIntoString (" ");
        if (k.width >= 5 * h)
            EXPECT_TRUE (childrenOutsideParent (presetBar).isEmpty());

        // What shows: the bar's base box under every button, the snapshot row's buttons only
        // where the row is shown.
        const auto image = snapshot (presetBar);
        // Leaves room for a single unpainted column: at width 400 the painted part must be 399 or
        // more.
        EXPECT_GT (paintedBounds (image).getWidth(), k.width - 2);
        if (k.snapshotRowShown)
            EXPECT_NE (colourAt (image, row.getBounds().getCentre()),
                       colourAt (image, presetBar.nameButton.getBounds().getCentre().withY (1)));
        // The bar refers to this round's list, so it goes before the next round replaces that
        // list.
        bar.reset();
    }
}

TEST_F (PresetBar, arrowsAreActiveOnlyWhereThereIsAFileToStepTo)
{
    struct Case
    {
        const char* name;
        std::function<void (PresetListBase&)> setUp;
        bool prev, next;
    };
    // Each set-up brings the list to one position in the folder, and the flags say which
    // neighbours exist there. Without a last file there is no position to step from, so both
    // arrows are off although the folder holds files.
    const Case cases[] = {
        {"no last file, no init", [] (PresetListBase&) {}, false, false},
        {"at the first", [this] (PresetListBase& l) { l.applyPreset (l.loadPresetFile (a), nullptr, 1); },
         false, true},
        {"in the middle", [this] (PresetListBase& l) { l.applyPreset (l.loadPresetFile (b), nullptr, 1); },
         true, true},
        // The corrupt file is listed; a file saved after it is the last one.
        {"at the last listed", [this] (PresetListBase& l) { l.saveTo (userFolder().getChildFile ("e")); },
         true, false},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        list = makeList();
        k.setUp (*list);
        auto& presetBar = makeBar();
        settle();
        EXPECT_EQ (presetBar.prevButton.isEnabled(), k.prev);
        EXPECT_EQ (presetBar.nextButton.isEnabled(), k.next);
        // JUCE keeps a component's alpha in 8 bits, so 0.3 comes back as a multiple of 1/255 and
        // not exactly. Hence the tolerance.
        EXPECT_NEAR (presetBar.nextButton.getAlpha(), k.next ? 1.0f : 0.3f, 0.01f);

        // An inactive arrow ignores the click.
        const auto before = target.level.getValue();
        // Value and last file are both compared, as a step that failed halfway could move one and
        // leave the other.
        const auto lastFile = list->getLastFile();
        if (!k.next)
            click (presetBar.nextButton);
        if (!k.prev)
            click (presetBar.prevButton);
        EXPECT_EQ (target.level.getValue(), before);
        EXPECT_EQ (list->getLastFile(), lastFile);
        bar.reset();
    }
}

TEST_F (PresetBar, stepsLoadTheNeighbourFileInOneUndoableStepUnderTheLock)
{
    // Loaded with a null history, so this first load is no undo step and the count further down
    // covers the three clicks alone.
    list->applyPreset (list->loadPresetFile (a), nullptr, 1);
    auto& presetBar = makeBar();
    settle();
    resetWitness();

    click (presetBar.nextButton);
    EXPECT_EQ (target.level.getValue(), 20.0);
    EXPECT_EQ (list->getLastFile(), b);
    EXPECT_EQ (presetBar.nameButton.getButtonText(), "B");
    EXPECT_EQ (editor.history.getUndoDescription(), "change preset");
    EXPECT_TRUE (presetBar.prevButton.isEnabled());

    click (presetBar.nextButton);
    EXPECT_EQ (target.level.getValue(), 30.0);
    click (presetBar.prevButton);
    EXPECT_EQ (target.level.getValue(), 20.0);
    expectEveryChangeLocked();

    // The clicks took the level from 10 to 20, 30 and back to 20. One undo returns to 30, and
    // undoAll then finds the two remaining steps and ends at 10, the value from the unrecorded
    // first load.
    EXPECT_TRUE (editor.history.undo());
    EXPECT_EQ (target.level.getValue(), 30.0);
    EXPECT_EQ (editor.undoAll(), 2);
    EXPECT_EQ (target.level.getValue(), 10.0);
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (PresetBar, aStepOntoACorruptFileAlertsAndAppliesNothing)
{
    // The third file is the starting point because the corrupt one follows it in the listing.
    list->applyPreset (list->loadPresetFile (c), nullptr, 1);
    auto& presetBar = makeBar();
    settle();
    ASSERT_TRUE (presetBar.nextButton.isEnabled()) << "the corrupt file's outer element lists it";

    click (presetBar.nextButton);
    // Stops the test here if there is no alert, since the next line reads the first message.
    ASSERT_EQ (alerts.messages.size(), 1);
    EXPECT_TRUE (alerts.messages[0].contains ("d.xml"));
    EXPECT_EQ (target.level.getValue(), 30.0);
    // The last file must stay at the third one. Had it moved on to the corrupt file, the name and
    // the arrows would speak of a preset that was not applied.
    EXPECT_EQ (list->getLastFile(), c);
    EXPECT_FALSE (editor.history.canUndo());
}

TEST_F (PresetBar, theNameMenuLoadsTheChosenFileWithOrWithoutAHistory)
{
    // The same steps run twice, once with the bar directly in the host, where it finds the
    // editor's history, and once in a panel that offers none. The load must work in both; what
    // differs is whether it can be undone.
    for (const bool withHistory : {true, false})
    {
        SCOPED_TRACE (withHistory ? "with a history" : "without a history");
        // Lives for one round and is the bar's parent in the second one. The bar is therefore
        // reset at the end of the round, before this panel is destroyed.
        NoHistoryPanel noHistory;
        juce::Component& parent = withHistory ? host : static_cast<juce::Component&> (noHistory);
        if (!withHistory)
        {
            host.addAndMakeVisible (noHistory);
            noHistory.setBounds (0, 0, 500, 200);
        }
        editor.history.clearHistory();
        target.level.setValue (0.0);
        resetWitness();

        auto& presetBar = makeBar (parent);
        settle();

        // The menu's second item is the second file: "B".
        {
            // The inner block ends this answer before a different one is installed below.
            const auto answer = answerMenus (2);
            click (presetBar.nameButton);
        }
        ASSERT_EQ (menusShown, 1);
        // The first two entries are the headings of the two folders. They carry no file, so the
        // file ids count from 1 past them: "A" has id 1 and "B" has id 2.
        EXPECT_EQ (menuEntries (lastMenu)[0].text, "factory");
        EXPECT_EQ (menuEntries (lastMenu)[1].text, "user");
        EXPECT_EQ (menuEntryWithId (lastMenu, 2).text, "B");

        EXPECT_EQ (target.level.getValue(), 20.0);
        EXPECT_EQ (list->getLastFile(), b);
        EXPECT_EQ (presetBar.nameButton.getButtonText(), "B");
        expectEveryChangeLocked();
        EXPECT_EQ (editor.history.canUndo(), withHistory);
        if (withHistory)
        {
            EXPECT_EQ (editor.history.getUndoDescription(), "change preset");
            editor.history.undo();
            EXPECT_EQ (target.level.getValue(), 0.0);
        }

        // A dismissed menu changes nothing.
        {
            // JUCE reports 0 for a menu closed without a choice, so 0 can stand for no file.
            const auto answer = answerMenus (0);
            click (presetBar.nameButton);
        }
        EXPECT_EQ (menusShown, 2);
        // With a history the undo above brought the level back to 0. Without one nothing was
        // undone, so the 20 from the chosen file is still there.
        EXPECT_EQ (target.level.getValue(), withHistory ? 0.0 : 20.0);
        bar.reset();
        menusShown = 0;
    }
}

TEST_F (PresetBar, theLoadButtonsChooserFileLoadsUndoablyOrDirectly)
{
    struct Case
    {
        bool undoableLoad;
        bool expectUndoStep;
    };
    for (const auto& k : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE (k.undoableLoad ? "undoable load" : "load not undoable");
        editor.history.clearHistory();
        // No preset file holds 5, so the level shows clearly whether a load or its undo took
        // place.
        target.level.setValue (5.0);
        resetWitness();
        list->setUndoableLoad (k.undoableLoad);
        auto& presetBar = makeBar();
        settle();

        juce::Array<juce::File> starts;
        {
            // Answers the load button with the third file and records the folder the chooser was
            // to start in. The lock is sampled here as well, for audio must not wait while the
            // user browses.
            ScopedHookAnswer<PresetListGUI::LoadChooser> answer (PresetListGUI::loadChooser,
                                                                 [&] (const juce::File& start)
                                                                 {
                                                                     starts.add (start);
                                                                     lockHeldDuringHook |=
                                                                         editor.isLockHeldElsewhere();
                                                                     return c;
                                                                 });
            click (presetBar.loadButton);
        }

        ASSERT_EQ (starts.size(), 1);
        EXPECT_EQ (starts[0], list->getUserFolder());
        EXPECT_EQ (target.level.getValue(), 30.0);
        EXPECT_EQ (presetBar.nameButton.getButtonText(), "C");
        expectEveryChangeLocked();
        EXPECT_EQ (editor.history.canUndo(), k.expectUndoStep);
        if (k.expectUndoStep)
        {
            EXPECT_EQ (editor.history.getUndoDescription(), "change preset");
            EXPECT_TRUE (editor.history.undo());
            EXPECT_EQ (target.level.getValue(), 5.0);
            EXPECT_TRUE (editor.history.redo());
            EXPECT_EQ (target.level.getValue(), 30.0);
        }

        // Cancelled: nothing; a corrupt file: the alert, nothing applied, no step.
        for (const auto& answerFile : {juce::File(), corrupt})
        {
            // The number of actions is compared before and after because canUndo would not tell:
            // in the undoable round the load above has already left a step in the history.
            const auto steps = editor.history.getNumActionsInCurrentTransaction();
            ScopedHookAnswer<PresetListGUI::LoadChooser> answer (
                PresetListGUI::loadChooser, [&] (const juce::File&) { return answerFile; });
            target.level.setValue (7.0);
            alerts.messages.clear();
            click (presetBar.loadButton);
            EXPECT_EQ (target.level.getValue(), 7.0);
            // Cancelling is the user's choice and stays silent, whereas a file that cannot be read
            // must be reported.
            EXPECT_EQ (alerts.messages.size(), answerFile == juce::File() ? 0 : 1);
            EXPECT_EQ (editor.history.getNumActionsInCurrentTransaction(), steps);
        }
        bar.reset();
    }
}

TEST_F (PresetBar, fiveSnapshotsListNewestFirstAndRecallTheChosenOne)
{
    auto& presetBar = makeBar();
    settle();

    for (int i = 1; i <= 5; ++i)
    {
        // The snapshots hold 10 to 50, so the one at index i has the value (i + 1) * 10 and the
        // text i + 1.
        target.level.setValue (i * 10.0);
        click (presetBar.snapshotButton);
    }
    ASSERT_EQ (list->getNumSnapshots(), 5);
    auto& row = presetBar.getSnapshotList();
    ASSERT_EQ (row.getNumItems(), 5);
    // Buttons are addressed by the snapshot's index, oldest first, although they are laid out from
    // the newest. Index 4 is the fifth snapshot and stands at the left edge.
    EXPECT_EQ (row.getSnapshotButton (4)->getButtonText(), "5");
    EXPECT_EQ (row.getSnapshotButton (4)->getX(), 0) << "the newest at the left";
    EXPECT_EQ (row.getSnapshotButton (0)->getTooltip(), list->getSnapshot (0)->getStringAttribute ("time"));
    EXPECT_EQ (row.getSnapshotButton (0)->getComponentID(), "SnapShotLoadButton");
    // No snapshot holds 99, so a recall and its undo can both be seen on the level.
    target.level.setValue (99.0);
    resetWitness();

    {
        // Menu ids are the snapshot's index plus one. Answering 3 picks index 2, whose value is
        // 30.
        const auto answer = answerMenus (3);
        click (presetBar.snapshotButton, juce::ModifierKeys::rightButtonModifier);
    }
    ASSERT_EQ (menusShown, 1);
    const auto entries = menuEntries (lastMenu);
    // Five snapshots, a separator and "clear" make seven entries. The test stops here on another
    // number, as the lines below index the entries.
    ASSERT_EQ (entries.size(), 7u);
    for (int i = 0; i < 5; ++i)
    {
        // The newest comes first, so the ids run 5, 4, 3, 2, 1 down the menu and the number in the
        // text agrees with the id.
        EXPECT_EQ (entries[(size_t)i].id, 5 - i);
        EXPECT_TRUE (entries[(size_t)i].text.startsWith (juce::String (5 - i) + ". "));
        EXPECT_TRUE (entries[(size_t)i].text.endsWith ("m")) << "the time on the 12-hour clock";
    }
    EXPECT_TRUE (entries[5].isSeparator);
    EXPECT_EQ (entries[6].text, "clear");
    EXPECT_EQ (iconOf (lastMenu, 3), "snapshot");

    EXPECT_EQ (target.level.getValue(), 30.0) << "the third snapshot taken";
    // A right click opens the menu and must not take a sixth snapshot.
    EXPECT_EQ (list->getNumSnapshots(), 5);
    EXPECT_EQ (editor.history.getUndoDescription(), "load snapshot");
    expectEveryChangeLocked();
    editor.history.undo();
    EXPECT_EQ (target.level.getValue(), 99.0);

    // A plain click on a snapshot button recalls it too, in one step.
    resetWitness();
    click (*presetBar.getSnapshotList().getSnapshotButton (1));
    EXPECT_EQ (target.level.getValue(), 20.0);
    EXPECT_EQ (editor.history.getUndoDescription(), "load snapshot");
    expectEveryChangeLocked();
}

TEST_F (PresetBar, altDeletesSnapshotsAndTheBarLaysOutAgain)
{
    auto& presetBar = makeBar();
    settle();
    for (int i = 1; i <= 4; ++i)
    {
        target.level.setValue (i * 10.0);
        list->takeSnapshot();
    }
    settle();
    auto& row = presetBar.getSnapshotList();
    ASSERT_EQ (row.getWidth(), 4 * 24);
    // Noted before the deletions. The snapshot button is tied to the right edge and must not move,
    // while the name takes up whatever the shrinking row gives free.
    const auto snapshotButtonX = presetBar.snapshotButton.getX();
    const auto nameWidth = presetBar.nameButton.getWidth();
    target.level.setValue (99.0);

    // With Alt held the menu deletes: its items carry the delete icon and nothing is recalled.
    {
        // Id 2 is index 1, the snapshot with 20. Once it is deleted the rest are 10, 30 and 40, so
        // index 1 then holds 30.
        const auto answer = answerMenus (2);
        click (presetBar.snapshotButton,
               juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);
    }
    EXPECT_EQ (iconOf (lastMenu, 2), "delete");
    ASSERT_EQ (list->getNumSnapshots(), 3);
    EXPECT_EQ (list->getSnapshot (1)->getDoubleAttribute ("value"), 30.0);
    EXPECT_EQ (target.level.getValue(), 99.0);
    EXPECT_FALSE (editor.history.canUndo());

    // An Alt-click on a snapshot button deletes that one; the row shrinks, the bar follows.
    click (*row.getSnapshotButton (0),
           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The button at index 0 stood for the value 10, which leaves 30 and 40.
    ASSERT_EQ (list->getNumSnapshots(), 2);
    EXPECT_EQ (list->getSnapshot (0)->getDoubleAttribute ("value"), 30.0);
    EXPECT_EQ (target.level.getValue(), 99.0);
    EXPECT_EQ (row.getNumItems(), 2);
    EXPECT_EQ (row.getWidth(), 2 * 24);
    EXPECT_EQ (presetBar.snapshotButton.getX(), snapshotButtonX);
    EXPECT_EQ (row.getX() + row.getWidth(), presetBar.snapshotButton.getX());
    // The row went from four squares to two, so the name gains 2 * 24 = 48 and grows from 184 to
    // 232.
    EXPECT_EQ (presetBar.nameButton.getWidth(), nameWidth + 2 * 24);
    EXPECT_TRUE (overlappingChildren (presetBar).isEmpty());

    // "clear" empties the row whatever the mode.
    {
        const auto answer = answerMenus (PresetListGUI::clearSnapshotsId);
        click (presetBar.snapshotButton, juce::ModifierKeys::rightButtonModifier);
    }
    EXPECT_EQ (list->getNumSnapshots(), 0);
    EXPECT_EQ (row.getNumItems(), 0);
    EXPECT_FALSE (row.isVisible());
}

TEST_F (PresetBar, aSnapshotEqualToTheCurrentPresetIsTicked)
{
    // The current preset saved from the live state: only its name and the snapshot's time differ.
    target.level.setValue (20.0);
    // Saving makes this file the current preset, which is what the snapshots are compared with
    // when the menu marks one.
    ASSERT_NE (list->saveTo (userFolder().getChildFile ("saved")), nullptr);
    auto& presetBar = makeBar();
    list->takeSnapshot();
    // The live level moves on to 50 before the menu is built. The tick still belongs to the
    // snapshot with 20, which shows that the comparison is with the current preset and not with
    // the live state.
    target.level.setValue (50.0);
    list->takeSnapshot();

    juce::PopupMenu menu;
    // Builds the menu directly, without a click. The second argument is the delete mode that a
    // click with Alt would turn on.
    presetBar.buildSnapshotMenu (menu, false);
    EXPECT_TRUE (menuEntryWithId (menu, 1).ticked);
    EXPECT_FALSE (menuEntryWithId (menu, 2).ticked);
}

TEST_F (PresetBar, aRestoredStateWithThousandsOfSnapshotsKeepsClearDistinct)
{
    juce::XmlElement state ("presetlistbase");
    state.setAttribute ("type", "leveltarget");
    auto* stored = state.createNewChildElement ("snapshots");
    // Enough snapshots for the plain index-plus-one ids to run past the id of "clear". The
    // snapshot whose id would be the same must not take it, or choosing one entry would do the
    // work of the other.
    for (int i = 0; i < PresetListGUI::clearSnapshotsId + 5; ++i)
        stored->createNewChildElement ("leveltarget")->setAttribute ("value", i % 100);
    list->readXml (&state, 0, nullptr);
    ASSERT_EQ (list->getNumSnapshots(), PresetListGUI::clearSnapshotsId + 5);

    auto& presetBar = makeBar();
    juce::PopupMenu menu;
    presetBar.buildSnapshotMenu (menu, false);
    int withClearsId = 0;
    for (const auto& e : menuEntries (menu))
        withClearsId += e.id == PresetListGUI::clearSnapshotsId ? 1 : 0;
    EXPECT_EQ (withClearsId, 1);
    EXPECT_EQ (menuEntryWithId (menu, PresetListGUI::clearSnapshotsId).text, "clear");

    // Hands the result over as if the menu had returned it, since neither a gesture nor a shown
    // menu is needed to check how the id is read.
    presetBar.handleSnapshotMenuResult (PresetListGUI::clearSnapshotsId, false);
    EXPECT_EQ (list->getNumSnapshots(), 0);
    EXPECT_EQ (target.level.getValue(), 0.0) << "clear recalls nothing";
}

TEST_F (PresetBar, snapshotsBeyondWhatARowCanShowMakeNoButtons)
{
    // The counts stand at the limit, one above it and far beyond.
    for (const int count : {SnapshotListGUI::maxButtons, SnapshotListGUI::maxButtons + 1, 20000})
    {
        SCOPED_TRACE (count);
        juce::XmlElement state ("presetlistbase");
        state.setAttribute ("type", "leveltarget");
        auto* stored = state.createNewChildElement ("snapshots");
        for (int i = 0; i < count; ++i)
            stored->createNewChildElement ("leveltarget")->setAttribute ("value", i % 100);
        list = makeList();
        list->readXml (&state, 0, nullptr);
        ASSERT_EQ (list->getNumSnapshots(), count) << "the stored snapshots are all kept";

        auto& presetBar = makeBar (400);
        settle();
        auto& row = presetBar.getSnapshotList();
        // Above the limit the row makes no buttons at all; it is not cut down to the first few. At
        // the limit it does hold its buttons but stays hidden, because they do not fit into a bar
        // of 400.
        EXPECT_EQ (row.getNumItems(), count <= SnapshotListGUI::maxButtons ? count : 0);
        EXPECT_FALSE (row.isVisible());
        EXPECT_EQ (presetBar.nameButton.getWidth(), 400 - 5 * 24);

        // The menu still reaches them, and a snapshot taken is kept.
        presetBar.handleSnapshotMenuResult (count, false);
        // The id equal to count is the last snapshot, whose value is (count - 1) % 100. For 20000
        // that is 19999 % 100 = 99.
        EXPECT_EQ (target.level.getValue(), (count - 1) % 100);
        click (presetBar.snapshotButton);
        EXPECT_EQ (list->getNumSnapshots(), count + 1);
        // Starting from exactly the limit, the one new snapshot goes over it and the row must drop
        // its buttons.
        EXPECT_EQ (row.getNumItems(), count + 1 <= SnapshotListGUI::maxButtons ? count + 1 : 0);
        bar.reset();
    }
}

TEST_F (PresetBar, theNameDimsToHalfOnceTheLiveStateDiffersFromTheFile)
{
    list->applyPreset (list->loadPresetFile (b), nullptr, 1);
    auto& presetBar = makeBar();
    settle();
    ASSERT_EQ (presetBar.nameButton.getAlpha(), 1.0f);
    const auto full = snapshot (presetBar);

    // Goes through edit and not through setValue, because the bar compares again when the list
    // passes on the change message.
    target.edit (21.0);
    settle();
    EXPECT_NEAR (presetBar.nameButton.getAlpha(), 0.5f, 0.01f);
    const auto dimmed = snapshot (presetBar);

    // Hidden for one picture to learn what lies behind the name, then shown again for the checks
    // that follow.
    presetBar.nameButton.setVisible (false);
    const auto without = snapshot (presetBar);
    presetBar.nameButton.setVisible (true);

    // Half the opacity: the name area lies half as far from what shows without the button.
    const auto area = presetBar.nameButton.getBounds();
    // A pixel at half opacity lies midway between background and full colour. With a background of
    // 100 and a full value of 200 the dimmed pixel is 150, so its distance is 50 against 100, a
    // ratio of 0.5. The tolerance allows for rounding in the painting.
    const auto fullDistance = distanceBetween (full, without, area);
    const auto dimDistance = distanceBetween (dimmed, without, area);
    // The distance is a divisor below, and a zero would mean that the name button paints nothing.
    ASSERT_GT (fullDistance, 0.0);
    EXPECT_NEAR (dimDistance / fullDistance, 0.5, 0.15);

    // Back to the file's value: full opacity again.
    target.edit (20.0);
    settle();
    EXPECT_EQ (presetBar.nameButton.getAlpha(), 1.0f);
}

TEST_F (PresetBar, aDroppedPresetOfTheListsTypeLoadsInOneStepAndACorruptOneIsRefused)
{
    DragSourceRow row;
    host.addAndMakeVisible (row);
    row.setBounds (10, 100, 100, 24);
    auto& presetBar = makeBar();
    settle();

    struct Case
    {
        const char* name;
        juce::File file;
        juce::String type;
        bool accepted;
        double value;
        int alerts;
    };
    // The second case takes a file that is a good preset of the list's type but tags the item with
    // another type, so the tag alone turns it away, without an alert. The third passes the tag and
    // fails when its contents are read, which does alert.
    const Case cases[] = {
        {"a preset of the type", c, "leveltarget", true, 30.0, 0},
        {"another type", b, "othertype", false, 5.0, 0},
        {"a corrupt preset", corrupt, "leveltarget", true, 5.0, 1},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        editor.history.clearHistory();
        target.level.setValue (5.0);
        alerts.messages.clear();
        resetWitness();

        // The fill callback refers to this local item and to nothing that outlives the round. The
        // drag is therefore finished inside the round, and the next one sets a new callback before
        // it presses the mouse.
        SimpleTaggedItem entry (k.file, k.type, "entry");
        row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addOwnedTaggedItem (entry); };
        row.dragsStarted = 0;
        freshGesture();
        gesture->press (row, {20, 12});
        // Moves far enough to turn the press into a drag; the check after it confirms that exactly
        // one began before the pointer goes on to the bar.
        gesture->dragBy (12, 0);
        ASSERT_EQ (row.dragsStarted, 1);
        gesture->dragTo (presetBar, presetBar.nameButton.getBounds().getCentre());
        gesture->release();
        // The drop is completed by messages, so the level may be read only after the drag has run
        // out and the queue has settled.
        editor.finishDrags();
        gesture.reset();
        settle();

        EXPECT_EQ (target.level.getValue(), k.value);
        EXPECT_EQ (alerts.messages.size(), k.alerts);
        EXPECT_EQ (editor.history.canUndo(), k.value != 5.0);
        if (k.value != 5.0)
        {
            // A drop has its own undo text, different from the "change preset" used by the arrows,
            // the name menu and the load button.
            EXPECT_EQ (editor.history.getUndoDescription(), "load preset");
            EXPECT_EQ (witness.unlockedChanges, 0);
            editor.history.undo();
            EXPECT_EQ (target.level.getValue(), 5.0);
        }
    }
}

TEST_F (PresetBar, draggingTheBarCarriesTheList)
{
    auto& presetBar = makeBar();
    settle();
    // Nothing should open a menu here. The answer is installed so that a menu opened by mistake is
    // counted and closed at once and does not block the test.
    const auto answer = answerMenus (0);
    freshGesture();
    gesture->press (presetBar.nameButton, {30, 12});
    gesture->dragBy (20, 0);

    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    EXPECT_TRUE (editor.isDragAndDropActive());
    ASSERT_EQ (payload->getLiveDraggedObjects().size(), 1);
    // The cast brings both sides to the same base class. A list has several bases, and pointers to
    // different bases of one object need not be equal.
    EXPECT_EQ (payload->getLiveDraggedObjects()[0], static_cast<DraggableObject*> (list.get()));
    // The payload carries the history found by the bar, so that the receiver of the drop can make
    // its change undoable there.
    EXPECT_EQ (payload->getHistory(), &editor.history);
    gesture->release();
    editor.finishDrags();
    EXPECT_EQ (menusShown, 0) << "a drag from the name is no click on it";

    // The same from the snapshot button: no snapshot is taken.
    freshGesture();
    gesture->press (presetBar.snapshotButton, {12, 12});
    gesture->dragBy (20, 0);
    EXPECT_TRUE (editor.isDragAndDropActive());
    gesture->release();
    editor.finishDrags();
    EXPECT_EQ (list->getNumSnapshots(), 0) << "a drag is no snapshot click";
}

TEST_F (PresetBar, theNameButtonClickedAfterADragOpensItsMenu)
{
    auto& presetBar = makeBar();
    settle();
    const auto answer = answerMenus (0);
    freshGesture();
    gesture->press (presetBar.nameButton, {30, 12});
    gesture->dragBy (20, 0);
    ASSERT_TRUE (editor.isDragAndDropActive());
    gesture->release();
    editor.finishDrags();
    // Ends the gesture so that no mouse press is pending. What suppressed the click at the end of
    // the drag must not carry over to the next click.
    gesture.reset();
    ASSERT_EQ (menusShown, 0);

    // The keyboard's click (Return on the focused button) comes without a press of the mouse.
    presetBar.nameButton.triggerClick();
    // triggerClick posts a message in JUCE and returns at once; the click happens while the queue
    // is pumped here.
    settle();
    EXPECT_EQ (menusShown, 1) << "the click after the drag was swallowed";
}

TEST_F (PresetBar, theSaveButtonSavesTheLiveStateToTheChosenFile)
{
    auto& presetBar = makeBar();
    settle();
    FakeSaveChooser chooser;
    // The answer has no extension. The file is expected as "mine.xml", so the extension is added
    // on the way to the disk.
    chooser.answer = userFolder().getChildFile ("mine");
    target.level.setValue (42.0);

    click (presetBar.saveButton);
    const auto saved = userFolder().getChildFile ("mine.xml");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (list->getLastFile(), saved);
    EXPECT_EQ (presetBar.nameButton.getButtonText(), "mine");
    // The file was just written from the live state, so the two agree and the name must not be
    // dimmed.
    EXPECT_EQ (presetBar.nameButton.getAlpha(), 1.0f);
    EXPECT_FALSE (editor.history.canUndo()) << "saving changes no model";
}

TEST_F (PresetBar, theRegisteredListenerHearsPresetsForTheBarsLifetime)
{
    LevelTarget second;
    list->applyPreset (list->loadPresetFile (a), nullptr, 1);
    {
        // This bar registers the second target when it is constructed and removes it when the
        // block ends. The second target follows the load of 20 and misses the later load of 30,
        // while the first one, registered by makeList, receives both.
        PresetListGUI withListener (*list, &second);
        list->applyPreset (list->loadPresetFile (b), nullptr, 1);
        EXPECT_EQ (second.level.getValue(), 20.0);
    }
    list->applyPreset (list->loadPresetFile (c), nullptr, 1);
    EXPECT_EQ (second.level.getValue(), 20.0);
    EXPECT_EQ (target.level.getValue(), 30.0);
}

TEST_F (PresetBar, theBarOutlivesItsHistory)
{
    // Brings a history of its own, which is nearer to the bar than the editor's and dies with the
    // panel.
    auto panel = std::make_unique<HistoryPanel>();
    host.addAndMakeVisible (*panel);
    panel->setBounds (0, 0, 500, 200);
    auto& presetBar = makeBar (*panel);
    list->applyPreset (list->loadPresetFile (a), nullptr, 1);
    settle();

    // A JUCE parent does not own its children, so the bar survives its parent here, held by the
    // fixture. It is then painted without a parent and must not reach for the history that went
    // with the panel.
    panel.reset();
    snapshot (presetBar);

    // Placed again, it links to the history it finds now.
    host.addAndMakeVisible (presetBar);
    // The step from the first file to the second has to land in the editor's history, now that the
    // bar sits in the host.
    click (presetBar.nextButton);
    EXPECT_EQ (target.level.getValue(), 20.0);
    EXPECT_EQ (editor.history.getUndoDescription(), "change preset");
    editor.history.undo();
    settle();
    EXPECT_EQ (presetBar.nameButton.getButtonText(), "A") << "undo refreshes the bar";
}

TEST_F (PresetBar, theBarOutlivesItsList)
{
    auto& presetBar = makeBar();
    // Gives the row a button, so that there is something to click on once the list is gone.
    list->takeSnapshot();
    settle();

    paintAndClickAfter (presetBar,
                        [this]
                        {
                            // The target still knows the list as a listener, so it is cleared
                            // before the list is deleted.
                            target.removeAllChangeListeners();
                            list.reset();
                        });
    // Both answers name something that exists. If a click got past the missing list, the first
    // file would be loaded and the level would read 10.
    const auto answer = answerMenus (1);
    ScopedHookAnswer<PresetListGUI::LoadChooser> chooser (PresetListGUI::loadChooser,
                                                          [this] (const juce::File&) { return a; });
    // The buttons have different types, and the braced list needs one common pointer type for the
    // loop.
    for (auto* button : {static_cast<juce::Component*> (&presetBar.loadButton),
                         static_cast<juce::Component*> (&presetBar.nameButton),
                         static_cast<juce::Component*> (&presetBar.nextButton),
                         static_cast<juce::Component*> (&presetBar.snapshotButton)})
        click (*button);
    click (presetBar.snapshotButton, juce::ModifierKeys::rightButtonModifier);
    // The bar may keep or drop the old snapshot button after the list has gone; both are accepted,
    // and a button that is left must do nothing.
    if (auto* snapshotButton = presetBar.getSnapshotList().getSnapshotButton (0))
        click (*snapshotButton);
    EXPECT_EQ (menusShown, 0);
    EXPECT_EQ (target.level.getValue(), 0.0);
    snapshot (presetBar);
}

TEST_F (PresetBar, aBarOrListDeletedWhileAMenuOrChooserShowsChangesNothing)
{
    enum class Hook { loadChooser, saveChooser, presetMenu, snapshotMenu };
    struct Case
    {
        const char* name;
        Hook hook;
        bool deleteBar; // else the list
    };
    const Case cases[] = {
        {"bar, load chooser", Hook::loadChooser, true},     {"list, load chooser", Hook::loadChooser, false},
        {"bar, save chooser", Hook::saveChooser, true},     {"list, save chooser", Hook::saveChooser, false},
        {"bar, preset menu", Hook::presetMenu, true},       {"list, preset menu", Hook::presetMenu, false},
        {"bar, snapshot menu", Hook::snapshotMenu, true},   {"list, snapshot menu", Hook::snapshotMenu, false},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        list = makeList();
        // Every wrong outcome would leave a different level: the first file gives 10, the snapshot
        // 20, the chooser's file 30. The live value 5 matches none of them.
        list->applyPreset (list->loadPresetFile (a), nullptr, 1);
        target.level.setValue (20.0);
        list->takeSnapshot();
        target.level.setValue (5.0);
        editor.history.clearHistory();
        auto& presetBar = makeBar();
        settle();

        // The modal hook deletes the bar (the editor closed) or the list (its owner went).
        const auto deleteOne = [&]
        {
            if (k.deleteBar)
            {
                bar.reset();
            }
            else
            {
                target.removeAllChangeListeners();
                list.reset();
            }
        };
        // All the hooks are installed in every round. A count of exactly 1 at the end shows that
        // the intended one ran and no other opened on top of it.
        int hooksRun = 0;
        ScopedHookAnswer<PresetListGUI::LoadChooser> chooser (PresetListGUI::loadChooser,
                                                              [&] (const juce::File&)
                                                              {
                                                                  ++hooksRun;
                                                                  deleteOne();
                                                                  return c;
                                                              });
        const auto saved = userFolder().getChildFile ("saved.xml");
        // Removes what an earlier round may have saved, so that the check for the file below
        // speaks of this round.
        saved.deleteFile();
        PresetListBase::setSaveChooser (
            [&] (const juce::File&)
            {
                ++hooksRun;
                deleteOne();
                return saved;
            });
        ScopedHookAnswer<PresetListGUI::MenuHook> menus (PresetListGUI::menuHook,
                                                         [&] (juce::PopupMenu&)
                                                         {
                                                             ++hooksRun;
                                                             deleteOne();
                                                             return 1;
                                                         });
        freshGesture();
        if (k.hook == Hook::loadChooser)
            gesture->click (presetBar.loadButton, {12, 12});
        else if (k.hook == Hook::saveChooser)
            gesture->click (presetBar.saveButton, {12, 12});
        else if (k.hook == Hook::presetMenu)
            gesture->click (presetBar.nameButton, {30, 12});
        else
            gesture->click (presetBar.snapshotButton, {12, 12}, juce::ModifierKeys::rightButtonModifier);
        gesture.reset();
        settle();

        // No guard object restores this chooser, and its function refers to locals of this round.
        // It is therefore taken out by hand before they go.
        PresetListBase::setSaveChooser (nullptr);
        EXPECT_EQ (hooksRun, 1);
        EXPECT_EQ (target.level.getValue(), 5.0) << "nothing is applied once the bar or list is gone";
        // The file the user chose is written while its list lives, whatever became of the bar.
        EXPECT_EQ (saved.existsAsFile(), k.hook == Hook::saveChooser && k.deleteBar);
        EXPECT_FALSE (editor.history.canUndo());
        EXPECT_TRUE (alerts.messages.isEmpty());
        // In the rounds that delete the list the bar is still there, and it must be able to paint
        // without one.
        if (bar != nullptr)
            snapshot (*bar);
        bar.reset();
        target.removeAllChangeListeners();
        list = makeList();
    }
}

TEST_F (PresetBar, aSnapshotMenuChoiceNamesTheSnapshotItShowed)
{
    // While the modal menu shows, the snapshots change (a state restored by the host, another
    // view): the chosen item still means the snapshot it showed, or nothing once that is gone.
    struct Case
    {
        const char* name;
        std::function<void (PresetListBase&)> meanwhile;
        bool deleteMode;
        double recalled;                 // 99: nothing recalled
        juce::Array<double> snapshotsLeft; // values, oldest first
    };
    // The answer is always id 3, the snapshot with 30. In the first case the removal of the oldest
    // moves 30 from index 2 to index 1, so reading the id as an index after the menu closed would
    // recall 40. In the restore case index 2 is occupied as well, by a 3 that was not on the menu,
    // so nothing may be recalled.
    const Case cases[] = {
        {"an older one deleted", [] (PresetListBase& l) { l.removeSnapshot (0); }, false, 30.0, {20, 30, 40}},
        {"the chosen one deleted", [] (PresetListBase& l) { l.removeSnapshot (2); }, false, 99.0, {10, 20, 40}},
        {"all replaced by a restore",
         [] (PresetListBase& l)
         {
             juce::XmlElement state ("presetlistbase");
             state.setAttribute ("type", "leveltarget");
             auto* stored = state.createNewChildElement ("snapshots");
             for (int v : {1, 2, 3, 4})
                 stored->createNewChildElement ("leveltarget")->setAttribute ("value", v);
             l.readXml (&state, 0, nullptr);
         },
         false, 99.0, {1, 2, 3, 4}},
        {"delete mode, an older one deleted", [] (PresetListBase& l) { l.removeSnapshot (0); }, true, 99.0,
         {20, 40}},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        list = makeList();
        for (int v : {10, 20, 30, 40})
        {
            target.level.setValue (v);
            list->takeSnapshot();
        }
        target.level.setValue (99.0);
        editor.history.clearHistory();
        auto& presetBar = makeBar();
        settle();

        ScopedHookAnswer<PresetListGUI::MenuHook> menus (PresetListGUI::menuHook,
                                                         [&] (juce::PopupMenu&)
                                                         {
                                                             // The change happens after the menu has been built
                                                             // and before its result is returned, which is the
                                                             // span in which an index can go stale.
                                                             k.meanwhile (*list);
                                                             return 3; // the third taken, value 30
                                                         });
        // Alt has to be held during the click itself, as that is when the bar decides between
        // recalling and deleting.
        click (presetBar.snapshotButton,
               juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier |
                                   (k.deleteMode ? juce::ModifierKeys::altModifier : 0)));

        EXPECT_EQ (target.level.getValue(), k.recalled);
        juce::Array<double> left;
        for (int i = 0; i < list->getNumSnapshots(); ++i)
            left.add (list->getSnapshot (i)->getDoubleAttribute ("value"));
        EXPECT_EQ (left, k.snapshotsLeft);
        bar.reset();
    }
}

TEST_F (PresetBar, theSnapshotRowIsBuiltAgainOnlyWhenItsSnapshotsChange)
{
    auto& presetBar = makeBar();
    for (int v : {10, 20, 30})
    {
        target.level.setValue (v);
        list->takeSnapshot();
    }
    settle();
    auto& row = presetBar.getSnapshotList();
    ASSERT_EQ (row.getNumItems(), 3);
    // The mark is a property on the button component. A button created anew does not have it, so
    // the mark tells whether the row kept its buttons or built them again.
    const auto mark = [&] (int i) { row.getSnapshotButton (i)->getProperties().set ("seen", true); };
    const auto marked = [&] (int i) { return (bool)row.getSnapshotButton (i)->getProperties()["seen"]; };
    mark (0);

    // Edits of the live state reach the list as change messages; the row shows the same buttons.
    for (int v : {41, 42, 43})
        target.edit (v);
    settle();
    EXPECT_TRUE (marked (0)) << "an edit rebuilt the snapshot row";

    // A button still stands for its snapshot after an older one went and before the row caught up.
    list->removeSnapshot (0);
    // No messages have been delivered since the removal, so the row still has three buttons while
    // the list holds two snapshots. The button at index 2 must recall 30, although the list no
    // longer has an index 2.
    click (*row.getSnapshotButton (2));
    EXPECT_EQ (target.level.getValue(), 30.0) << "the button of the third snapshot";
    settle();
    ASSERT_EQ (row.getNumItems(), 2);
    EXPECT_FALSE (marked (0)) << "a changed list of snapshots builds the row again";
    // The numbers follow the new positions: the snapshot with 20 was "2" and is now "1".
    EXPECT_EQ (row.getSnapshotButton (0)->getButtonText(), "1");
    EXPECT_EQ (row.getSnapshotButton (1)->getTooltip(), list->getSnapshot (1)->getStringAttribute ("time"));

    // A snapshot taken is shown at once.
    list->takeSnapshot();
    settle();
    EXPECT_EQ (row.getNumItems(), 3);
}

TEST_F (PresetBar, aDroppedOrChosenFileThatIsNoPresetOfTheListIsRefused)
{
    DragSourceRow source;
    host.addAndMakeVisible (source);
    source.setBounds (10, 100, 100, 24);
    auto& presetBar = makeBar();
    settle();

    const auto folder = userFolder().getChildFile ("sub");
    folder.createDirectory();
    // A well-formed preset of another type, placed outside the list's folder. If it were applied
    // the level would read 70.
    const auto foreign = writePreset (userFolder().getParentDirectory().getChildFile ("product.xml"), "othertype",
                                      70, "P");

    struct Case
    {
        const char* name;
        juce::File file;
        bool dropped; // else chosen in the load button's chooser
    };
    // The dropped items are all tagged with the list's type, so the tag lets them through and the
    // refusal has to come from looking at the file.
    const Case cases[] = {
        {"no path", juce::File(), true},
        {"a missing file", userFolder().getChildFile ("gone.xml"), true},
        {"a folder", folder, true},
        {"a file of another type", foreign, true},
        {"a chosen file of another type", foreign, false},
        {"a chosen folder", folder, false},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        editor.history.clearHistory();
        target.level.setValue (5.0);
        alerts.messages.clear();

        if (k.dropped)
        {
            SimpleTaggedItem entry (k.file, "leveltarget", "entry");
            source.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addOwnedTaggedItem (entry); };
            source.dragsStarted = 0;
            freshGesture();
            gesture->press (source, {20, 12});
            gesture->dragBy (12, 0);
            ASSERT_EQ (source.dragsStarted, 1);
            gesture->dragTo (presetBar, presetBar.nameButton.getBounds().getCentre());
            gesture->release();
            editor.finishDrags();
            gesture.reset();
        }
        else
        {
            ScopedHookAnswer<PresetListGUI::LoadChooser> chooser (PresetListGUI::loadChooser,
                                                                  [&] (const juce::File&) { return k.file; });
            click (presetBar.loadButton);
        }
        settle();

        EXPECT_EQ (target.level.getValue(), 5.0);
        // One alert for each attempt: the user asked for a load and must learn that it did not
        // happen, but not be told twice.
        EXPECT_EQ (alerts.messages.size(), 1);
        EXPECT_FALSE (editor.history.canUndo());
        // Still the placeholder, so a refused file has not become the current preset either.
        EXPECT_EQ (presetBar.nameButton.getButtonText(), "(select leveltarget preset)");
    }
}

TEST_F (PresetBar, aDropPendingOverABarWhoseListOrSelfWentAppliesNothing)
{
    DragSourceRow source;
    host.addAndMakeVisible (source);
    source.setBounds (10, 100, 100, 24);
    // Declared outside the loop because the fill callback refers to it in both rounds.
    SimpleTaggedItem entry (c, "leveltarget", "entry");
    source.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addOwnedTaggedItem (entry); };

    for (const bool deleteBar : {false, true})
    {
        SCOPED_TRACE (deleteBar ? "the bar deleted" : "the list deleted");
        list = makeList();
        target.level.setValue (5.0);
        editor.history.clearHistory();
        auto& presetBar = makeBar();
        settle();

        freshGesture();
        gesture->press (source, {20, 12});
        gesture->dragBy (12, 0);
        gesture->dragTo (presetBar, presetBar.nameButton.getBounds().getCentre());
        // Taken while the bar exists, since one of the rounds deletes it before the mouse moves
        // again.
        const auto over = presetBar.getScreenBounds().getCentre();
        if (deleteBar)
        {
            bar.reset();
        }
        else
        {
            target.removeAllChangeListeners();
            list.reset();
        }
        // Moves on by one pixel over the same spot, so that the drag deals with a position after
        // the deletion and before the release. The point is converted to the host because the bar
        // may no longer be there to measure against.
        gesture->dragTo (host, host.getLocalPoint (nullptr, over) + juce::Point<int> (1, 0));
        gesture->release();
        editor.finishDrags();
        gesture.reset();
        settle();

        EXPECT_EQ (target.level.getValue(), 5.0);
        EXPECT_FALSE (editor.history.canUndo());
        EXPECT_TRUE (alerts.messages.isEmpty());
        if (bar != nullptr)
            snapshot (*bar);
        bar.reset();
    }
    list = makeList();
}

TEST_F (PresetBar, aListenerTheListAlreadyHadStaysWhenTheBarGoes)
{
    // The owner hands itself to its editor's bar while it listens to its own list already.
    {
        // The target is already a listener of this list through makeList. The bar must remember
        // that it added nothing and leave the registration alone when it goes.
        PresetListGUI withOwner (*list, &target);
    }
    list->applyPreset (list->loadPresetFile (b), nullptr, 1);
    EXPECT_EQ (target.level.getValue(), 20.0) << "the bar took the owner's own registration with it";
}

TEST (PresetPropertyRow, holdsOneBarTitledWithTheType)
{
    TestDataFolders folders;
    // Set up without a source or a listener, as the checks concern the row's title, height and
    // layout and load no preset.
    TestPresetList list ("leveltarget", "levels");
    PresetPropertyComp row (list);
    row.setBounds (0, 0, 400, 25);

    EXPECT_EQ (row.getName(), "leveltarget");
    EXPECT_EQ (row.getPreferredHeight(), 25);
    // The test stops here if the row is empty, since the next check takes its first child.
    ASSERT_EQ (row.getNumChildComponents(), 1);
    EXPECT_EQ (row.getChildComponent (0), &row.getPresetBar());
    EXPECT_EQ (row.getPresetBar().getList(), &list);
    EXPECT_TRUE (row.getLocalBounds().contains (row.getPresetBar().getBounds()));
    // An empty rectangle at the origin would pass the containment check above, so the width is
    // checked as well.
    EXPECT_GT (row.getPresetBar().getWidth(), 0);
}
