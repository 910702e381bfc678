/*
 * Opens the EQ editor on a model and checks its rows, the references pane, the purge and clear
 * commands with their undo steps, and the smaller scene row and band popup. The fixture places the
 * editor in a panel whose history takes the undo steps, and menuHook answers popup menus in place
 * of a user. Clicks and typed text take effect through messages, so the tests pump them before
 * checking. Two tests delete the edited instance while its components are still open.
 */
#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/EQMasterGUI.h"
#include "Orbolib/eq/EQSceneComp.h"
#include "Orbolib/eq/ReferenceGUI.h"
#include "Orbolib/fx/MultiFXEditorII.h"
#include "Orbolib/fx/MultiFXGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SearchBox.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

using namespace eqeditor;

namespace
{
// Adds the editor to what EditorSetup provides and takes it down after each test.
struct EditorFixture : public ::testing::Test, public EditorSetup
{
    // Replaces an editor opened earlier, fills the panel with the new one and lets pending
    // messages run before returning. The fixture keeps ownership, so the reference is valid only
    // until editor is reset.
    EQScenesGUI& openEditor()
    {
        editor = std::make_unique<EQScenesGUI> (own);
        panel.addAndMakeVisible (*editor);
        editor->setBounds (panel.getLocalBounds());
        pumpMessages (20);
        return *editor;
    }

    void TearDown() override
    {
        // The hook is static and its lambdas capture locals of a test, so it must not outlive that
        // test.
        EQScenesGUI::menuHook = nullptr;
        // Destroyed here, while the panel and the models it shows still exist.
        editor.reset();
    }

    int menusShown = 0;
    std::unique_ptr<EQScenesGUI> editor;
};

int shownRows (ListCompViewPort& viewport)
{
    int n = 0;
    // The shown items can include null entries, which are no rows.
    for (auto* item : viewport.getListComp()->getShownItems())
        n += item != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST_F (EditorFixture, aFreshEditorShowsTheMasterRowTheSelectedBandAndTheGraphOnly)
{
    auto& e = openEditor();
    // Fatal on failure, because the loop below indexes five rows.
    ASSERT_EQ (e.getNumRows(), 5);

    const char* ids[] = {"EQMasterUI", "SelectedBand", "", "ReferencesList", "BandList"};
    // Rows 3 and 4, the references and the band list, exist from the start but are hidden.
    const bool visible[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i)
    {
        auto* c = e.getRow (i)->component.get();
        EXPECT_EQ (c->getComponentID(), juce::String (ids[i])) << i;
        EXPECT_EQ (c->isVisible(), visible[i]) << i;
    }

    EXPECT_EQ (e.getMasterRow()->getBounds(), juce::Rectangle<int> (0, 0, 900, 48));
    EXPECT_EQ (e.getSelectedBandHolder()->getHeight(), 48);
    EXPECT_EQ (e.getGraph()->getBottom(), 556) << "the graph takes the rest";
    EXPECT_EQ (e.getComponentID(), "EQMainLayout");
    EXPECT_FALSE (e.getBorder()->isVisible());
}

TEST_F (EditorFixture, theReferencesRowPrefersARowAndTwoPerReferenceWhenBuilt)
{
    add ("kick");
    add ("snare");
    // The two added instances and the own one. They have to exist before the editor opens, since
    // the row takes its size from the count at that time.
    ASSERT_EQ (references().size(), 3);

    auto& e = openEditor();
    // 168 in all: one row of 24, and two such rows for each of the three references.
    EXPECT_DOUBLE_EQ (e.getRow (3)->size, 24 + 3 * 48);
}

TEST_F (EditorFixture, aPopupReleaseOnThePaneBackgroundOffersThePurgeAndOnlyActingChangesTheModel)
{
    auto& gone = add ("gone");
    add ("kept");
    // Deleting the instance leaves its reference in the list without a target, so the count stays
    // at 3. Such references are what the purge removes.
    instances.remove (gone);
    ASSERT_EQ (references().size(), 3);

    auto& e = openEditor();
    auto& pane = *e.getReferencesPane();
    pane.setVisible (true);

    juce::StringArray shownItems;
    int answer = 0;
    // Takes the place of the real menu: it notes each item as id and text, then returns answer as
    // the chosen id, where 0 means dismissed.
    EQScenesGUI::menuHook = [&] (juce::PopupMenu& menu)
    {
        ++menusShown;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            shownItems.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return answer;
    };

    // The event names the pane as its component but is handed to the editor, which handles clicks
    // on the pane's background.
    e.mouseUp (eventOn (pane, {5, 100}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (menusShown, 0) << "a plain click offers nothing";

    e.mouseUp (eventOn (pane, {5, 100}, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (menusShown, 1);
    EXPECT_EQ (shownItems.joinIntoString ("|"), "1 purge stored references");
    EXPECT_EQ (references().size(), 3) << "dismissed: nothing purged";
    EXPECT_FALSE (panel.history.canUndo()) << "dismissed: no transaction";

    // The hook captures answer by reference, so the next menu returns item 1.
    answer = 1;
    e.mouseUp (eventOn (pane, {5, 100}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (references().size(), 2);
    for (auto* r : references().getTypedItems())
        EXPECT_NE (r->getTarget(), nullptr);
    EXPECT_EQ (panel.history.getUndoDescription(), "purge items");

    panel.history.undo();
    EXPECT_EQ (references().size(), 3) << "one undo brings the purged reference back";

    // The editor closed while its menu is open: the choice acts on nothing (ASan).
    EQScenesGUI::menuHook = [&] (juce::PopupMenu&)
    {
        // Destroys the editor inside its own mouseUp(). After the hook returns, that method may
        // not touch its members, and e dangles from here on.
        editor.reset();
        return 1;
    };
    e.mouseUp (eventOn (pane, {5, 100}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (editor, nullptr);
    // Still 3, although the hook chose the purge.
    EXPECT_EQ (references().size(), 3);
}

TEST_F (EditorFixture, clearMixClearsEveryResolvingInstanceInOneStepAndSkipsAGoneOne)
{
    auto& a = add ("a");
    auto& gone = add ("gone");
    band (*own, 1000, 0.5);
    band (a, 200, -0.5);
    band (a, 300, 0.3);
    band (gone, 500, 0.2);
    // Leaves a reference without a target, which the clearing has to pass over.
    instances.remove (gone);

    auto& e = openEditor();
    auto& pane = *e.getReferencesPane();
    pane.setVisible (true);
    // JUCE's triggerClick() posts the click as a message instead of running the handler, so
    // nothing is cleared until the messages are pumped.
    pane.getClearButton().triggerClick();
    pumpMessages (20);

    EXPECT_EQ (own->getScene().size(), 0);
    EXPECT_EQ (a.getScene().size(), 0);
    EXPECT_EQ (panel.history.getUndoDescription(), "clear mix");

    panel.history.undo();
    EXPECT_EQ (own->getScene().size(), 1);
    EXPECT_EQ (a.getScene().size(), 2) << "one step for all instances";
}

TEST_F (EditorFixture, typingInTheFilterBoxNarrowsTheReferenceRowsAndClearingShowsAll)
{
    add ("kick");
    add ("snare");
    auto& e = openEditor();
    auto& pane = *e.getReferencesPane();
    pane.setVisible (true);
    pumpMessages (20);

    auto& viewport = *pane.getViewport();
    // The own instance, kick and snare.
    ASSERT_EQ (shownRows (viewport), 3);

    // Upper-case SN has to find snare, so case does not matter, while the filter keeps the text as
    // typed. The true makes the text editor notify its listeners, as typing would.
    pane.getSearchBox().getEditor().setText ("SN", true);
    pumpMessages (20);
    EXPECT_EQ (shownRows (viewport), 1);
    EXPECT_EQ (references().getFilter().getText(), "SN");

    pane.getSearchBox().getEditor().setText ({}, true);
    pumpMessages (20);
    EXPECT_EQ (shownRows (viewport), 3);
}

TEST_F (EditorFixture, theHoldersFollowTheEditedInstanceAndThePaneLaysOutItsRow)
{
    auto& e = openEditor();
    auto& pane = *e.getReferencesPane();
    // The top row is 28 high. Its parts start at 0, 28, 28 + 200 = 228 and 228 + 28 = 256, the
    // preset bar takes the remaining 800 - 256 = 544, and the list gets 200 - 28 = 172 below.
    pane.setBounds (0, 0, 800, 200);

    EXPECT_EQ (pane.getClearButton().getBounds(), juce::Rectangle<int> (0, 0, 28, 28));
    EXPECT_EQ (pane.getSearchBox().getBounds(), juce::Rectangle<int> (28, 0, 200, 28));
    EXPECT_EQ (pane.getGroupSlider()->getBounds(), juce::Rectangle<int> (228, 0, 28, 28));
    EXPECT_EQ (pane.getPresetBar()->getBounds(), juce::Rectangle<int> (256, 0, 544, 28));
    EXPECT_EQ (pane.getViewport()->getBounds(), juce::Rectangle<int> (0, 28, 800, 172));

    ASSERT_NE (e.getBandListHolder()->getContent(), nullptr);
    ASSERT_NE (e.getSelectedBandHolder()->getContent(), nullptr);
}

TEST_F (EditorFixture, anEditorWhoseInstanceIsDeletedPaintsAndTakesClicks)
{
    auto& e = openEditor();
    e.getReferencesPane()->setVisible (true);
    instances.remove (*own);
    // own pointed at the instance just deleted, so it is cleared before anything can use it.
    own = nullptr;
    pumpMessages (20);

    EXPECT_NO_FATAL_FAILURE (paintComponent (e));
    e.getReferencesPane()->getClearButton().triggerClick();
    // Runs the menu's purge directly, without a menu; with the model gone it has nothing to act
    // on.
    e.applyReferencesMenu (1);
    pumpMessages (20);
    // Closing is part of the test: the editor's destructor must also cope with the deleted model.
    editor.reset();
}

TEST_F (EditorFixture, theSceneRowLaysOutNameDeleteAndDuplicateAndItsDuplicateOnlyBeginsATransaction)
{
    std::unique_ptr<juce::Component> made (own->getScene().createComponent());
    auto* row = dynamic_cast<EQSceneComp*> (made.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getWidth(), 90);
    EXPECT_EQ (row->getHeight(), 24);

    panel.addAndMakeVisible (*row);
    row->setBounds (0, 0, 200, 24);
    // Each button is a square of the row's height at the right end, which leaves 200 - 2 * 24 =
    // 152 for the name.
    EXPECT_EQ (row->getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 152, 24));
    EXPECT_EQ (row->getDeleteButton().getBounds(), juce::Rectangle<int> (152, 0, 24, 24));
    EXPECT_EQ (row->getDuplicateButton().getBounds(), juce::Rectangle<int> (176, 0, 24, 24));
    EXPECT_EQ (row->getDuplicateButton().getButtonText(), "D");

    band (*own, 1000, 0.2);
    // The scene as XML, band included, compared after the click to show that nothing in it
    // changed.
    const auto before = own->getScene().createXml()->toString();
    row->buttonClicked (&row->getDuplicateButton());
    EXPECT_EQ (panel.history.getCurrentTransactionName(), "duplicate scene");
    EXPECT_EQ (own->getScene().createXml()->toString(), before);
    // The row belongs to made; the panel only shows it.
    panel.removeChildComponent (row);
}

TEST_F (EditorFixture, theElementMakesItsEditorsAndItsParameterLine)
{
    std::unique_ptr<juce::Component> custom (own->createCustomEditor());
    ASSERT_NE (dynamic_cast<EQScenesGUI*> (custom.get()), nullptr);

    std::unique_ptr<juce::Component> framed (own->createEditor());
    // The framed editor wraps the same kind of EQScenesGUI that createCustomEditor() returns bare.
    auto* frame = dynamic_cast<MultiFXEditorII*> (framed.get());
    ASSERT_NE (frame, nullptr);
    auto* inner = dynamic_cast<EQScenesGUI*> (frame->getEditor());
    ASSERT_NE (inner, nullptr);
    EXPECT_FALSE (inner->getBorder()->isVisible());

    std::unique_ptr<juce::Component> line (own->createGenericEditor (new juce::Component()));
    ASSERT_NE (dynamic_cast<MultiFXGUI*> (line.get()), nullptr);
    EXPECT_EQ (line->getHeight(), 28);

    EXPECT_EQ (own->createToolbar (nullptr), nullptr) << "no product to make the toolbar for";
}

TEST_F (EditorFixture, aSceneRowAndABandPopupWhoseModelsAreDeletedPaintAndTakeClicks)
{
    std::unique_ptr<juce::Component> made (own->getScene().createComponent());
    auto* row = dynamic_cast<EQSceneComp*> (made.get());
    ASSERT_NE (row, nullptr);
    panel.addAndMakeVisible (*row);
    row->setBounds (0, 0, 200, 24);

    auto& b = band (*own, 1000, 0.2);
    // opener is built on the band's gain, which goes away with own below, so the slider has to
    // outlive its parameter too.
    ParameterSlider opener (0, &b.getGain(), {}, false);
    panel.addAndMakeVisible (opener);
    auto* popup = EQPopup::showFor (&b, &opener);
    ASSERT_NE (popup, nullptr);

    instances.remove (*own);
    own = nullptr;
    pumpMessages (20);

    EXPECT_NO_FATAL_FAILURE (paintComponent (*row));
    row->buttonClicked (&row->getDuplicateButton());
    row->mouseDown (eventOn (*row, {5, 5}, juce::ModifierKeys::leftButtonModifier));
    row->mouseUp (eventOn (*row, {5, 5}, juce::ModifierKeys::leftButtonModifier));
    // Neither the click nor the mouse events may leave an undoable step when there is no scene to
    // change.
    EXPECT_FALSE (panel.history.canUndo());

    EXPECT_EQ (popup->getBand(), nullptr);
    EXPECT_NO_FATAL_FAILURE (paintComponent (*popup));
    // The popup has lost its band, so a value set on its slider has nowhere to go.
    popup->getSlider (0).setAllValues (0.5);
    // Closes the popup while opener, the component it was shown for, still exists.
    EQPopup::hide (0);
    panel.removeChildComponent (row);
    panel.removeChildComponent (&opener);
}
