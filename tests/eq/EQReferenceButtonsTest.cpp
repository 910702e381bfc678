/*
 * Drives the graph and curve buttons of the reference rows with mouse gestures and checks what
 * each click changes: the selection, the reference's flag, the icon's colour or the menu.
 * ButtonsFixture maps a Kind to the matching button, selection and flag, so one table of cases can
 * serve both buttons. Menus are answered through a hook with a chosen entry id, so no test waits
 * for a user. Messages are pumped between a change and the check of its effect. The tests without
 * the fixture cover a deleted reference, the editor frame and a complete editor.
 */
#include "ReferenceRowsTestHelpers.h"

#include "Orbolib/analyser/AnalyserSetupGUI.h"
#include "Orbolib/analyser/ChannelSwitcherGUI.h"
#include "Orbolib/eq/EQMasterGUI.h"
#include "Orbolib/eq/EQSceneReferenceGUI.h"
#include "Orbolib/eq/EQScenesGUI.h"
#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/gui/ContentSizedComponent.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

using namespace eqrows;

namespace
{
enum class Kind
{
    graph,
    curve
};

const char* nameOf (Kind k)
{
    return k == Kind::graph ? "graph" : "curve";
}

struct ButtonsFixture : public ::testing::Test, public RowsSetup
{
    // buttonOf goes through the rows of the list, so the list is shown before a test body runs.
    ButtonsFixture() { showList(); }

    EQReferenceButton& buttonOf (EQScenes& i, Kind k)
    {
        auto& row = rowOf (i);
        if (k == Kind::graph)
            return *row.getGraphButton();
        return *row.getCurveButton();
    }

    // Each kind has its own selection, kept apart from the flag in the reference: a click may
    // change one and must leave the other, so the tests check both.
    juce::SelectedItemSet<ListItem*>& selectionOf (Kind k)
    {
        return k == Kind::graph ? references().getAnalyserSelection() : references().getCurveSelection();
    }

    // The flag is a number and not a bool: the tests use 0, 1 and 2, and 2 is treated differently
    // by the two kinds.
    static void setFlag (EQScenesInstanceReference& r, Kind k, int flag)
    {
        if (k == Kind::graph)
            r.setShowAnalyser (flag);
        else
            r.setShowCurve (flag);
    }

    static int flagOf (EQScenesInstanceReference& r, Kind k)
    {
        return k == Kind::graph ? r.getShowAnalyser() : r.getShowCurve();
    }

    /** The colour most of the icon is drawn in, among accent, half accent and white ("?" when none). */
    juce::String iconColour (juce::Component& button)
    {
        // Away from the button, so the normal colour is drawn and not the hover colour.
        DesktopGesture (panel).moveTo (panel, {890, 540});
        pumpMessages (5);
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        const auto accent = look().accentColour;
        const std::pair<const char*, juce::Colour> candidates[] = {
            {"accent", accent},
            {"half", accent.interpolatedWith (juce::Colours::white, 0.5f)},
            {"white", juce::Colours::white}};
        juce::String best = "?";
        // A colour needs more than 10 matching pixels to count, so a few stray edge pixels name
        // nothing. With 40 accent and 12 white pixels the answer is "accent"; with 10 white ones
        // alone it stays "?". On a tie the earlier candidate is kept.
        int most = 10;
        for (auto& [name, colour] : candidates)
            if (const int n = countNear (image, colour, 10); n > most)
            {
                most = n;
                best = name;
            }
        return best;
    }
};
} // namespace

TEST_F (ButtonsFixture, aLeftClickInTheListTogglesTheSelectionAndTheColourFollows)
{
    struct Case
    {
        Kind kind;
        int flag;
        const char* colourWhenOut;
    };
    // Outside the selection the flag alone decides the colour, in the same way for both kinds: 1
    // gives the half accent, 0 gives white.
    const Case cases[] = {{Kind::graph, 1, "half"},
                          {Kind::graph, 0, "white"},
                          {Kind::curve, 1, "half"},
                          {Kind::curve, 0, "white"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.kind)) + " flag " + juce::String (c.flag));
        // Should a menu open by mistake, it is answered with 0, no choice, and its entry in shown
        // fails the check at the end of the case.
        answerMenus (0);
        auto& r = referenceOf (*second);
        setFlag (r, c.kind, c.flag);
        selectionOf (c.kind).deselectAll();
        pumpMessages (5);
        auto& button = buttonOf (*second, c.kind);
        EXPECT_EQ (iconColour (button), c.colourWhenOut);

        DesktopGesture (panel).click (button, {10, 10});
        pumpMessages (5);
        EXPECT_TRUE (selectionOf (c.kind).isSelected (&r));
        EXPECT_EQ (selectionOf (c.kind).getNumSelected(), 1);
        EXPECT_EQ (iconColour (button), "accent");

        // The same click again takes the reference out, which shows that the click toggles and
        // does not merely select.
        DesktopGesture (panel).click (button, {10, 10});
        pumpMessages (5);
        EXPECT_FALSE (selectionOf (c.kind).isSelected (&r));
        EXPECT_EQ (iconColour (button), c.colourWhenOut);
        EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
        // The click worked on the selection only, which is why the icon could return to the colour
        // it had before.
        EXPECT_EQ (flagOf (r, c.kind), c.flag);
    }
}

TEST_F (ButtonsFixture, anyOtherClickOpensTheMenuAndAReleaseOffTheButtonStillActs)
{
    // This button has the same reference as the row's button but sits directly in the panel. Only
    // its place in the component tree differs, and that decides between toggling and opening the
    // menu on a left click.
    GraphButton outside (&referenceOf (*second));
    panel.addAndMakeVisible (outside);
    outside.setBounds (800, 400, 30, 30);

    struct Case
    {
        const char* name;
        bool inList;
        juce::ModifierKeys buttons;
        bool dragOff;
        bool opensMenu;
    };
    // Inside the list the left button toggles, with or without Ctrl, and the right button opens
    // the menu; outside a list the left button opens it too. A release off the button gives the
    // same result as one on it.
    const Case cases[] = {
        {"right click in the list", true, juce::ModifierKeys::rightButtonModifier, false, true},
        {"left press in the list released off it", true, juce::ModifierKeys::leftButtonModifier, true, false},
        {"left click outside any list", false, juce::ModifierKeys::leftButtonModifier, false, true},
        {"left press outside any list released off it", false, juce::ModifierKeys::leftButtonModifier, true,
         true},
        {"Ctrl with the left button in the list", true,
         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, false, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        shown.clear();
        answerMenus (0);
        // Starting from an empty selection, one toggle ends with the reference selected, so the
        // state afterwards tells whether the click toggled.
        references().getAnalyserSelection().deselectAll();
        juce::Component& button = c.inList ? static_cast<juce::Component&> (*rowOf (*second).getGraphButton())
                                           : static_cast<juce::Component&> (outside);
        {
            DesktopGesture gesture (panel);
            gesture.press (button, {10, 10}, c.buttons);
            // From (10, 10) this ends at (210, 160), well outside the 30 x 30 button.
            if (c.dragOff)
                gesture.dragBy (200, 150);
            gesture.release();
        }
        pumpMessages (5);

        EXPECT_EQ (shown.size(), c.opensMenu ? 1 : 0);
        // The two outcomes exclude each other: a click that opens the menu leaves the selection
        // empty, and one that selects opens nothing.
        EXPECT_EQ (references().getAnalyserSelection().isSelected (&referenceOf (*second)), !c.opensMenu);
        if (c.opensMenu)
        {
            EXPECT_EQ (shownAt, &button);
            EXPECT_EQ (shownIn, nullptr) << "no editor frame above the panel";
        }
    }
}

TEST_F (ButtonsFixture, followSelectionTurnsOneIntoZeroAndAnyOtherFlagIntoOne)
{
    struct Case
    {
        int flag, answer, expected;
    };
    // Answer 1 is the follow selection entry: 0 becomes 1, 1 becomes 0 and 2 becomes 1. The other
    // answers (0 for a dismissed menu, 666 and 1000 for other entries) leave the flag as it was,
    // even when it is 2.
    const Case cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 1, 1}, {1, 666, 1}, {0, 0, 0}, {2, 1000, 2}};

    for (auto kind : {Kind::graph, Kind::curve})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (nameOf (kind)) + " flag " + juce::String (c.flag) + " answer " +
                          juce::String (c.answer));
            auto& r = referenceOf (*third);
            setFlag (r, kind, c.flag);
            answerMenus (c.answer);
            DesktopGesture (panel).click (buttonOf (*third, kind), {10, 10},
                                          juce::ModifierKeys::rightButtonModifier);
            pumpMessages (5);
            EXPECT_EQ (flagOf (r, kind), c.expected);
            // Neither opening the menu nor choosing from it touches the selection, although the
            // button is in the list.
            EXPECT_FALSE (selectionOf (kind).isSelected (&r));
        }
}

TEST_F (ButtonsFixture, aCurveFlagOfTwoOutsideTheSelectionIsDrawnAsSelected)
{
    auto& r = referenceOf (*second);
    references().getCurveSelection().deselectAll();
    r.setShowCurve (2);
    // The same value in the analyser flag has no such effect: the graph icon stays white, as it is
    // with 0.
    r.setShowAnalyser (2);
    pumpMessages (5);
    EXPECT_EQ (iconColour (buttonOf (*second, Kind::curve)), "accent");
    EXPECT_EQ (iconColour (buttonOf (*second, Kind::graph)), "white");
}

TEST_F (ButtonsFixture, theMenusListTheirEntriesAndOnlyTheOwnInstanceGetsTheSettings)
{
    const juce::String graphHead = "1 follow selection [x] | - | # input analyser | 1000 <96 x 24> | "
                                   "# output analyser | 2000 <96 x 24>";
    struct Case
    {
        EQScenes* instance;
        Kind kind;
        juce::String expected;
    };
    // The own instance's menus have one more entry, with id 3000 in both: the analyser settings in
    // the graph menu and the channel switcher in the curve menu. The same id therefore stands for
    // different content, depending on the button.
    const Case cases[] = {
        {own, Kind::graph, graphHead + " | # analyser settings | 3000 <168 x 24> | - | 666 ok"},
        {second, Kind::graph, graphHead + " | - | 666 ok"},
        {own, Kind::curve,
         "# visibility | 1 follow selection [x] | # visible curves | 3000 <120 x 24> | - | 666 ok"},
        {second, Kind::curve, "# visibility | 1 follow selection [x] | - | 666 ok"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.instance->getName() + " " + nameOf (c.kind));
        auto& button = buttonOf (*c.instance, c.kind);
        // The menu is only built and not shown, so its entries and custom components can be
        // examined without the hook.
        EQComponentMenu built;
        button.buildMenu (built);
        EXPECT_EQ (describe (built.menu).joinIntoString (" | "), c.expected);

        auto& r = referenceOf (*c.instance);
        if (c.kind == Kind::graph)
        {
            // Each tap's row: mid, right, left, side of that tap (inputs at even entries).
            for (int tap : {0, 1})
            {
                auto* row = customContent<ContentSizedComponent> (built, tap == 0 ? 1000 : 2000);
                ASSERT_NE (row, nullptr);
                ASSERT_EQ (row->getNumItems(), 4);
                // Maps the place in the row to the channel. The reference keeps two switches per
                // channel, input then output, so the first slider of the output row (n = 0, tap =
                // 1) belongs to switch 2 * 2 + 1 = 5, and the last of the input row to 2 * 3 + 0 =
                // 6.
                const int channels[] = {2, 1, 0, 3};
                for (int n = 0; n < 4; ++n)
                {
                    auto* slider = dynamic_cast<ToolbarSlider*> (row->getItem (n));
                    ASSERT_NE (slider, nullptr);
                    EXPECT_EQ (slider->getMainParameter(),
                               &r.getClientChannel (2 * channels[n] + tap)->getEnableParameter());
                }
            }
            if (c.instance == own)
            {
                auto* setup = customContent<AnalyserSetupGUI> (built, 3000);
                ASSERT_NE (setup, nullptr);
                // Comparing addresses proves that the panel edits the instance's live settings and
                // not a copy.
                EXPECT_EQ (setup->getSettings(), &own->getTaps().getSettings().getAnalyserSettings());
            }
        }
        else if (c.instance == own)
        {
            auto* switcher = customContent<ChannelSwitcherGUI> (built, 3000);
            ASSERT_NE (switcher, nullptr);
            EXPECT_EQ (switcher->getSwitches(), &own->getScene().getView());
        }
    }
}

TEST (EQReferenceButtons, aButtonWhoseReferenceIsGoneChangesNothingAndOpensNothing)
{
    EQInstances instances;
    auto& a = instances.add();
    auto reference = std::make_unique<EQScenesInstanceReference> (a.getId(), &a);
    int menus = 0;
    // Answers 1, follow selection, so a menu that did open would also try to change the deleted
    // reference.
    const ScopedHookAnswer<decltype (EQComponentMenu::hook)> answer (
        EQComponentMenu::hook,
        [&menus] (EQComponentMenu&, juce::Component&, juce::Component*) { return ++menus, 1; });

    {
        GraphButton graph (reference.get());
        CurveButton curve (reference.get());
        // The first pass deletes the reference while its button exists. By the second pass it is
        // already gone, so the curve button meets a dead reference from the start, and the
        // repeated reset does nothing.
        for (auto* b : {static_cast<EQReferenceButton*> (&graph), static_cast<EQReferenceButton*> (&curve)})
        {
            b->setBounds (0, 0, 24, 24);
            paintAndClickAfter (
                *b, [&] { reference.reset(); }, juce::ModifierKeys::rightButtonModifier);
            EQComponentMenu built;
            b->buildMenu (built);
            EXPECT_EQ (built.menu.getNumItems(), 0);
            // Applying an answer directly must do nothing either, as a choice can arrive after the
            // reference has gone.
            b->applyMenu (1);
        }
    }
    EXPECT_EQ (menus, 0);

    // The buttons went after their reference: the owner's selections no longer call them (ASan).
    auto& children = a.getReferences();
    children.getAnalyserSelection().addToSelection (children.getOwnReference());
    children.getCurveSelection().addToSelection (children.getOwnReference());
    // A selection tells its listeners by asynchronous change messages, so a button that was still
    // registered would be called only here.
    pumpMessages (10);
}

TEST (EQReferenceButtonsInFrame, theMenuIsShownInsideTheEditorFrame)
{
    ToolbarSetup setup;
    // The caller owns the created editor. It is declared after setup and so is destroyed before
    // the frame it belongs to.
    std::unique_ptr<OrboFrameGUI> frameGUI (dynamic_cast<OrboFrameGUI*> (setup.frame->createEditor()));
    ASSERT_NE (frameGUI, nullptr);
    CurveButton button (setup.references().getOwnReference());
    frameGUI->addAndMakeVisible (button);
    button.setBounds (10, 10, 24, 24);

    juce::Component* parent = nullptr;
    const ScopedHookAnswer<decltype (EQComponentMenu::hook)> answer (
        EQComponentMenu::hook,
        [&parent] (EQComponentMenu&, juce::Component&, juce::Component* p) { return parent = p, 0; });
    // The release alone is enough, because the button acts on mouseUp; the frame is not in the
    // panel, so no desktop gesture is used.
    button.mouseUp (makeMouseEvent (button, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (parent, frameGUI.get());
}

TEST (EQReferenceButtonsInEditor, aLeftClickInTheEditorsReferencesListKeepsItsToggleAndShowsTheOverlay)
{
    RowsSetup setup;
    EQScenesGUI editor (setup.own);
    setup.panel.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 900, 556);
    auto* pane = editor.getReferencesPane();
    ASSERT_NE (pane, nullptr);
    pane->setVisible (true);
    // The bounds have not changed since the pane became visible, so the layout is asked for
    // directly.
    editor.resized();
    pumpMessages (20);

    GraphButton* button = nullptr;
    // The rows lie at an unknown depth below the pane, so the search calls itself for each child;
    // a std::function is needed because a lambda cannot name itself.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* row = dynamic_cast<ReferenceGUI*> (child);
                row != nullptr && row->getReference() == &setup.referenceOf (*setup.second))
                button = row->getGraphButton();
            find (*child);
        }
    };
    find (*pane);
    ASSERT_NE (button, nullptr);
    // True only if all parents are visible too, without which the gesture below could not reach
    // the button.
    ASSERT_TRUE (button->isShowing());

    auto& analysers = setup.references().getAnalyserSelection();
    DesktopGesture (setup.panel).click (*button, {10, 10});
    pumpMessages (30);
    EXPECT_TRUE (analysers.isSelected (&setup.referenceOf (*setup.second)));
    EXPECT_EQ (analysers.getNumSelected(), 1);

    // The analyser layer shows that reference's overlay.
    int overlays = 0;
    std::function<void (juce::Component&)> count = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // Overlays of other references are passed over, so the count tells whether this one is
            // drawn exactly once.
            if (auto* o = dynamic_cast<EQSceneReferenceGUI*> (child))
                overlays += o->getSource() == &setup.referenceOf (*setup.second) ? 1 : 0;
            count (*child);
        }
    };
    count (*editor.getGraph());
    EXPECT_EQ (overlays, 1);
}
