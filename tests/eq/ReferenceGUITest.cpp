/*
 * Exercises the row that stands for one equaliser instance in the references list: its layout, how
 * a press or menu choice spreads to other instances, and what happens when the row, its reference
 * or its instance disappears in use. Most tests build the list, set the selection, send a mouse
 * gesture to a child of a row and pump messages before comparing parameters, selections or the
 * recorded menu text. Menu answers are installed before the click, because they are given while
 * the click is still being handled. The loops share one history, one set of instances and one menu
 * record, so each case first puts back whatever it depends on.
 */
#include "ReferenceRowsTestHelpers.h"

#include "Orbolib/analyser/ChannelSwitcherGUI.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/eq/EQSceneReferenceGUI.h"
#include "Orbolib/fx/MeterGUI.h"
#include "Orbolib/fx/Saturation.h"
#include "Orbolib/gui/ColorPickerButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

#include <set>

using namespace eqrows;

namespace
{
struct ReferenceRowFixture : public ::testing::Test, public RowsSetup
{
    /** The names of the instances whose references the selection holds, in selection order. */
    juce::String namesIn (juce::SelectedItemSet<ListItem*>& selection)
    {
        // Items of another type are skipped, so the text can hold fewer names than the selection
        // has items. A reference whose instance is gone is written as "?" instead of being
        // followed.
        juce::StringArray names;
        for (int n = 0; n < selection.getNumSelected(); ++n)
            if (auto* r = dynamic_cast<EQScenesInstanceReference*> (selection.getSelectedItem (n)))
                names.add (r->getTarget() != nullptr ? r->getTarget()->getName() : "?");
        return names.joinIntoString (" ");
    }

    // Replaces the list selection, keeping the given order, and pumps so that whatever follows the
    // selection has settled before the next gesture. An empty list leaves nothing selected, which
    // several cases need.
    void selectInList (std::initializer_list<EQScenes*> instances)
    {
        references().getSelection().deselectAll();
        for (auto* i : instances)
            references().getSelection().addToSelection (&referenceOf (*i));
        pumpMessages (5);
    }

    // Reads the members at each call, so an instance that a test closed and added again is picked
    // up here.
    juce::Array<EQScenes*> all() const { return {own, second, third}; }
};
} // namespace

TEST_F (ReferenceRowFixture, theChildrenFollowEachOtherAndTheMeterTakesWhatIsLeft)
{
    struct Case
    {
        int w, h;
    };
    // Eleven children are squares of the row's height and the name takes three more, so 14 heights
    // are fixed and the meter gets the rest. At 600 x 24 that is 600 - 336 = 264, at 900 x 38 it
    // is 368, and at 380 x 38 it would be -152, which has to show as 0.
    for (const auto& c : {Case{600, 24}, Case{900, 38}, Case{380, 38}})
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        ReferenceGUI row (referenceOf (*second));
        panel.addAndMakeVisible (row);
        row.setBounds (0, 0, c.w, c.h);

        const auto children = row.getRowChildren();
        ASSERT_EQ (children.size(), 13);
        int x = 0;
        for (int n = 0; n < children.size(); ++n)
        {
            // Too narrow a row leaves the meter nothing, and the lock still ends at the right edge.
            const int width = n == 1 ? 3 * c.h : n == 11 ? c.w - 14 * c.h : c.h;
            EXPECT_EQ (children[n]->getBounds(), juce::Rectangle<int> (x, 0, juce::jmax (0, width), c.h))
                << n;
            // The unclamped width moves x on, so a negative remainder pulls the lock back. At 380
            // x 38 the meter starts at 494 with width 0, x goes back by 152 to 342, and the lock
            // covers 342 to 380.
            x += width;
        }
        EXPECT_EQ (row.getLockSlider()->getRight(), c.w);
        if (c.w == 600 && c.h == 24)
            EXPECT_EQ (row.getMeter()->getWidth(), 264);
        // Checked just where the 14 fixed heights fit. In the 380 wide row the children before the
        // meter reach 494, past the right edge, and the lock lies over some of them.
        if (c.w - 14 * c.h >= 0)
        {
            EXPECT_TRUE (overlappingChildren (row).isEmpty())
                << overlappingChildren (row).joinIntoString (", ");
            EXPECT_TRUE (childrenOutsideParent (row).isEmpty())
                << childrenOutsideParent (row).joinIntoString (", ");
        }
    }

    // A fresh row without setBounds, so the height read next is the one it gives itself.
    ReferenceGUI row (referenceOf (*second));
    EXPECT_EQ (row.getHeight(), 38);
    EXPECT_EQ (row.getComponentID(), "ReferenceGUI");
    EXPECT_TRUE (row.getWantsKeyboardFocus());
    // Joining with commas checks the order and the children without an ID together: an empty ID
    // leaves two commas side by side, and 13 children give 12 commas.
    juce::StringArray ids;
    for (auto* c : row.getRowChildren())
        ids.add (c->getComponentID());
    EXPECT_EQ (ids.joinIntoString (","),
               "ColorPicker,InstanceName,,AnalyzerGraphSettings,EQCurveSettins,MonitorVolume,,,,,,,");
    EXPECT_EQ (row.getInstanceNameLabel()->getText(), "second");
    EXPECT_EQ (row.getBypassSlider()->getMainParameter(), &second->getScene().getBypass());
    EXPECT_EQ (row.getMonitorSlider()->getMainParameter(), &second->getScene().getListen().getMsRatio());
    EXPECT_EQ (row.getOutputSaturationSlider()->getMainParameter(),
               &second->getScene().getOutputStage().getMix());
    EXPECT_EQ (row.getMeter()->getMeter(), &second->getInputMeter());
    EXPECT_EQ (row.getLockSlider()->getMainParameter(), &second->getLockParameter());
}

TEST_F (ReferenceRowFixture, theRefreshRateSetsTheOverlayAndTheMeterInterval)
{
    ReferenceGUI row (referenceOf (*second));
    // The caller owns the created overlay. The cast below just gives a typed view of it, so the
    // smart pointer must outlive the checks.
    std::unique_ptr<juce::Component> overlay (referenceOf (*second).createReferenceGUI());
    auto* graph = dynamic_cast<EQSceneReferenceGUI*> (overlay.get());
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getTimerInterval(), 50);
    EXPECT_EQ (row.getMeter()->getTimerInterval(), 50);

    // The rate is changed through the own instance while the row and the overlay stand for second,
    // so one setting has to reach the views of another instance.
    auto& rate = own->getTaps().getSettings().getAnalyserSettings().getRefreshRateParameter();
    // The interval is 1000 divided by the rate with the fraction cut off: a rate of 7 gives 142.86
    // and so 142, not 143, and a rate of 3 gives 333.
    for (auto [value, ms] :
         {std::pair{3.0, 333}, std::pair{100.0, 10}, std::pair{1.0, 1000}, std::pair{7.0, 142}})
    {
        rate.setValue (value);
        pumpMessages (10);
        EXPECT_EQ (graph->getTimerInterval(), ms) << value;
        EXPECT_EQ (row.getMeter()->getTimerInterval(), ms) << value;
    }
}

TEST_F (ReferenceRowFixture,
        aPlainPressMakesTheReferenceTheOnlyEntryOfBothSelectionsAndAnEmptiedListSelectionDropsIt)
{
    // Both selections start without second, so the press on its row has to remove what is there as
    // well as add second.
    auto& analysers = references().getAnalyserSelection();
    auto& curves = references().getCurveSelection();
    analysers.addToSelection (&referenceOf (*own));
    analysers.addToSelection (&referenceOf (*third));
    curves.addToSelection (&referenceOf (*third));
    // Rows made while nothing is selected in the list leave both selections as they are.
    showList();
    EXPECT_EQ (namesIn (analysers), "own third");
    EXPECT_EQ (namesIn (curves), "third");
    // Both flags at 1 let the press change both selections. The later press on third has its curve
    // flag at 0 and shows the difference.
    referenceOf (*second).setShowAnalyser (1);
    referenceOf (*second).setShowCurve (1);

    DesktopGesture (panel).click (*rowOf (*second).getInstanceNameLabel(), {20, 10});
    pumpMessages (5);
    EXPECT_EQ (namesIn (analysers), "second");
    EXPECT_EQ (namesIn (curves), "second");
    EXPECT_EQ (namesIn (references().getSelection()), "second");
    EXPECT_EQ (references().getEditedScenes(), second);

    // With its curve flag off the curve selection is left as it is.
    referenceOf (*third).setShowCurve (0);
    DesktopGesture (panel).click (*rowOf (*third).getInstanceNameLabel(), {20, 10});
    pumpMessages (5);
    // The analyser flag of third was left alone, so that selection moves to third while the curve
    // selection keeps second. The two flags work independently.
    EXPECT_EQ (namesIn (analysers), "third");
    EXPECT_EQ (namesIn (curves), "second");

    // An emptied list selection takes out the references whose flags follow it.
    curves.addToSelection (&referenceOf (*third));
    // The curve selection now holds second, whose flag is 1, and third, whose flag is 0. Emptying
    // the list takes out second and leaves third; the analyser selection held third with a
    // following flag and ends up empty.
    references().getSelection().deselectAll();
    pumpMessages (10);
    EXPECT_EQ (namesIn (analysers), "");
    EXPECT_EQ (namesIn (curves), "third");
}

TEST_F (ReferenceRowFixture, anAltPressOnASwitchAttachesTheParameterOfTheChosenInstances)
{
    showList();
    // The cases hold the rule for Alt: with two or more instances selected the press drives those
    // plus the row's own, with fewer it drives them all. "two selected" is the one Alt case that
    // leaves an instance out, so it alone tells the two branches apart. Without Alt the press
    // stays on second.
    struct Case
    {
        const char* name;
        std::initializer_list<EQScenes*> selected;
        juce::ModifierKeys keys;
        std::initializer_list<EQScenes*> driven;
    };
    // The row is second's: its own parameter always stays.
    const Case cases[] = {
        {"two selected", {second, third}, juce::ModifierKeys::altModifier, {second, third}},
        {"two others selected", {own, third}, juce::ModifierKeys::altModifier, {own, second, third}},
        {"three selected", {own, third, second}, juce::ModifierKeys::altModifier, {own, second, third}},
        {"one selected", {own}, juce::ModifierKeys::altModifier, {own, second, third}},
        {"nothing selected", {}, juce::ModifierKeys::altModifier, {own, second, third}},
        {"no Alt", {}, {}, {second}}};

    // One function finds the slider on a row and the other finds the matching parameter on any
    // instance, so a gesture on second's row can be checked against all three instances.
    struct Switch
    {
        const char* name;
        std::function<ToolbarSlider*(ReferenceGUI&)> slider;
        std::function<Parameter&(EQScenes&)> parameter;
    };
    const Switch switches[] = {
        {"bypass", [] (ReferenceGUI& r) { return r.getBypassSlider(); },
         [] (EQScenes& i) -> Parameter& { return i.getScene().getBypass(); }},
        {"bypassEq", [] (ReferenceGUI& r) { return r.getBypassEqSlider(); },
         [] (EQScenes& i) -> Parameter& { return i.getScene().getBypassEq(); }},
        {"input saturation", [] (ReferenceGUI& r) { return r.getInputSaturationSlider(); },
         [] (EQScenes& i) -> Parameter& { return i.getScene().getInputStage().getMix(); }}};

    for (const auto& s : switches)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (s.name) + ", " + c.name);
            selectInList (c.selected);
            auto& row = rowOf (*second);
            auto* slider = s.slider (row);
            // Every case starts from the defaults, and the history is cleared after the reset, so
            // the single undo at the end can take back nothing but the gesture.
            for (auto* i : all())
                s.parameter (*i).setValue (s.parameter (*i).getDefault());
            panel.history.clearUndoHistory();

            DesktopGesture gesture (panel);
            // The case's flags are added to a plain left press. The "no Alt" case adds none and
            // stays an ordinary press.
            gesture.press (
                *slider, {10, 10},
                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier).withFlags (c.keys.getRawFlags()));

            // Read between press and release, while the gesture still holds its parameters.
            // Comparing sets ignores the order in which they were attached.
            std::set<Parameter*> expected, driven;
            for (auto* i : c.driven)
                expected.insert (&s.parameter (*i));
            for (auto* p : slider->getControlledParameters())
                driven.insert (p);
            EXPECT_EQ (driven, expected);

            // The switches flip together on the release; the amount follows the drag.
            const bool isSwitch = s.parameter (*own).getNumOptions() == 2;
            // The saturation amount leaves its default just through movement, so it is dragged 40
            // pixels up. A parameter with two options needs no drag.
            if (!isSwitch)
                gesture.dragBy (0, -40);
            gesture.release();
            pumpMessages (5);
            for (auto* i : all())
            {
                auto& p = s.parameter (*i);
                // Works both ways: a driven parameter must have left its default and one that is
                // not driven must still be there.
                EXPECT_EQ (p.getValue() != p.getDefault(), expected.count (&p) == 1) << i->getName();
            }
            // One gesture, one undo step.
            panel.history.undo();
            for (auto* i : all())
                EXPECT_EQ (s.parameter (*i).getValue(), s.parameter (*i).getDefault()) << i->getName();
        }
}

TEST_F (ReferenceRowFixture, aSaturationMenuSetsTheTypeOnTheChosenInstancesInOneStep)
{
    showList();
    struct Case
    {
        const char* name;
        std::initializer_list<EQScenes*> selected;
        bool alt;
        std::initializer_list<EQScenes*> soft;
    };
    // Here the row's own instance is not added to the chosen ones: with Alt and own and third
    // selected, second stays off, unlike with the Alt press on a slider. Without Alt the choice
    // goes to second when nothing is selected, and to no instance at all when two others are.
    const Case cases[] = {{"Alt, nothing selected", {}, true, {own, second, third}},
                          {"Alt, two selected", {own, third}, true, {own, third}},
                          {"no Alt", {}, false, {second}},
                          {"no Alt, two others selected", {own, third}, false, {}}};

    for (bool input : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (input ? "input, " : "output, ") + c.name);
            selectInList (c.selected);
            // Picks the input or the output stage, so the same cases run for both saturation
            // sliders of the row.
            auto stage = [input] (EQScenes& i) -> Saturation&
            { return input ? i.getScene().getInputStage() : i.getScene().getOutputStage(); };
            // Brings the tick back to "Off" in the expected menu text. The history is cleared
            // afterwards, so these resets are not among the steps to undo.
            for (auto* i : all())
                stage (*i).getType().setValue (Saturation::off);
            panel.history.clearUndoHistory();

            // The ID is looked up by the entry's text while the menu is being answered. If no
            // entry reads "Soft" it stays 0, which chooses nothing, and the check for 1002 below
            // fails.
            int softId = 0;
            answerMenusWith (
                [&softId] (EQComponentMenu& m)
                {
                    for (juce::PopupMenu::MenuItemIterator it (m.menu); it.next();)
                        if (it.getItem().text == "Soft")
                            softId = it.getItem().itemID;
                    return softId;
                });

            auto& row = rowOf (*second);
            auto* slider = input ? row.getInputSaturationSlider() : row.getOutputSaturationSlider();
            juce::ModifierKeys mods (juce::ModifierKeys::rightButtonModifier);
            if (c.alt)
                mods = mods.withFlags (juce::ModifierKeys::altModifier);
            DesktopGesture (panel).click (*slider, {10, 10}, mods);
            pumpMessages (5);

            ASSERT_EQ (shown.size(), 1);
            EXPECT_EQ (shown[0], "1001 Off [x] | 1002 Soft | 1003 Agressive | 1004 Full");
            EXPECT_EQ (shownAt, slider);
            EXPECT_EQ (softId, 1002);
            const juce::Array<EQScenes*> soft = c.soft;
            for (auto* i : all())
                EXPECT_EQ (stage (*i).getType().getValue(),
                           soft.contains (i) ? Saturation::soft : Saturation::off)
                    << i->getName();
            // The last case changes no instance, so there is no step to name or undo. The loop
            // after this still checks that every stage is off.
            if (!soft.isEmpty())
            {
                EXPECT_EQ (panel.history.getUndoDescription(), "change saturation");
                panel.history.undo();
            }
            for (auto* i : all())
                EXPECT_EQ (stage (*i).getType().getValue(), Saturation::off) << i->getName();
            // The record grows with each menu. Left uncleared, the next case would find two
            // entries and stop at the size check.
            shown.clear();
        }
}

TEST_F (ReferenceRowFixture, aMiddleClickOrShiftAltTogglesTheStageByThisRowsState)
{
    showList();
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        std::initializer_list<EQScenes*> toggled;
    };
    const Case cases[] = {{"middle button", juce::ModifierKeys::middleButtonModifier, {second}},
                          {"middle button with Alt",
                           juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::altModifier,
                           {own, second, third}},
                          {"Shift and Alt",
                           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier |
                               juce::ModifierKeys::altModifier,
                           {own, second, third}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With nothing selected, Alt widens the toggle to all three instances, while the middle
        // button alone stays on second.
        selectInList ({});
        // Another instance already off: every stage follows this row's, so it stays off.
        third->getScene().getOutputStage().setMuted (true);
        panel.history.clearUndoHistory();

        auto& row = rowOf (*second);
        DesktopGesture (panel).click (*row.getOutputSaturationSlider(), {10, 10}, c.mods);
        pumpMessages (5);
        const juce::Array<EQScenes*> toggled = c.toggled;
        for (auto* i : all())
        {
            auto& stage = i->getScene().getOutputStage();
            EXPECT_EQ (stage.isMuted(), toggled.contains (i) || i == third) << i->getName();
            // Tells a toggled stage from one that was merely muted beforehand. After the plain
            // middle click third is still muted from the setup but its mix stays enabled, because
            // the toggle did not reach it.
            EXPECT_EQ (stage.getMix().isEnabled(), !toggled.contains (i)) << i->getName();
        }

        // undo() returns false once nothing is left, so this takes back however many steps the
        // click made.
        while (panel.history.undo())
        {
        }
        for (auto* i : {own, second})
            EXPECT_FALSE (i->getScene().getOutputStage().isMuted()) << i->getName();
        // third was muted before the history was cleared, so no undo restores it. Both of its
        // values are set by hand, and the loop above leaves it out for the same reason.
        third->getScene().getOutputStage().setMuted (false);
        third->getScene().getOutputStage().getMix().setEnabled (true);
    }
}

TEST_F (ReferenceRowFixture, theMonitorAndBypassEqMenusShowTheirSwitchesLeadingToTheRowsHistory)
{
    showList();
    auto& row = rowOf (*second);
    // Filled in by the menu answer below while the click is being handled, and read after the
    // click.
    ParameterSlider* switchButton = nullptr;
    OrboHistory* historyInMenu = nullptr;
    ChannelSwitches* switches = nullptr;
    answerMenus (0,
                 [&] (EQComponentMenu& m)
                 {
                     // The switches sit under ID 1 in the monitor menu and under ID 4 in the
                     // bypassEq menu. Trying both lets one answer serve both menus.
                     for (int id : {1, 4})
                         if (auto* s = customContent<ChannelSwitcherGUI> (m, id))
                         {
                             switches = s->getSwitches();
                             switchButton = s->getButton (0);
                             // Looked up while the menu is open, because the button is part of the
                             // menu's own content.
                             historyInMenu = findHistory (switchButton);
                         }
                 });

    struct Case
    {
        const char* name;
        juce::Component* child;
        juce::ModifierKeys mods;
        juce::String menu;
        ChannelSwitches* switches;
    };
    // The last case expects an empty text and no switches: a left click on the monitor slider
    // opens no menu.
    const Case cases[] = {
        {"monitor, right button", row.getMonitorSlider(), juce::ModifierKeys::rightButtonModifier,
         "# listen to channel | 1 <120 x 24>", &second->getScene().getListen()},
        {"bypassEq, right button", row.getBypassEqSlider(), juce::ModifierKeys::rightButtonModifier,
         "# audible curves | 4 <120 x 24> | - | 666 ok", &second->getScene().getProc()},
        {"monitor, left button",
         row.getMonitorSlider(),
         juce::ModifierKeys::leftButtonModifier,
         {},
         nullptr}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Results of the previous case must not carry over; the left click case passes just
        // because all of these are empty beforehand.
        shown.clear();
        switches = nullptr;
        historyInMenu = nullptr;
        DesktopGesture (panel).click (*c.child, {10, 10}, c.mods);
        pumpMessages (5);
        EXPECT_EQ (shown.joinIntoString ("\n"), c.menu);
        EXPECT_EQ (switches, c.switches);
        if (c.switches != nullptr)
        {
            EXPECT_EQ (shownAt, c.child);
            EXPECT_EQ (historyInMenu, &panel.history) << "found through the child that opened the menu";
        }
    }
}

TEST_F (ReferenceRowFixture, aRowWhoseReferenceIsGoneDrawsNothingOverItsChildrenAndIgnoresGestures)
{
    // Made by hand and owned by the test, so it can be destroyed while the row that shows it lives
    // on.
    auto reference = std::make_unique<EQScenesInstanceReference> (second->getId(), own);
    ReferenceGUI row (*reference);
    panel.addAndMakeVisible (row);
    row.setBounds (0, 0, 600, 38);
    // If a menu did open, this answer would choose "Soft" and change the type, so a gesture that
    // wrongly acts becomes visible in the comparison with typeBefore.
    answerMenus (1002);
    const auto typeBefore = second->getScene().getInputStage().getType().getValue();

    paintAndClickAfter (
        row, [&] { reference.reset(); }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (row.getReference(), nullptr);
    // Sent straight to the row's handlers: a right button release on a saturation slider and an
    // Alt press on a switch, which on a living row open a menu and attach parameters.
    row.mouseUp (eventOn (*row.getInputSaturationSlider(), {5, 5}, juce::ModifierKeys::rightButtonModifier));
    row.mouseDown (eventOn (*row.getBypassSlider(), {5, 5}, juce::ModifierKeys::altModifier));
    EXPECT_TRUE (shown.isEmpty());
    EXPECT_EQ (second->getScene().getInputStage().getType().getValue(), typeBefore);
    EXPECT_EQ (row.getChosenReferences (true).size(), 0);

    // The instance gone too.
    ReferenceGUI rowOfGone (referenceOf (*third));
    rowOfGone.setBounds (0, 0, 600, 38);
    paintAndClickAfter (rowOfGone,
                        [&]
                        {
                            // This time the reference's target goes and the reference itself is
                            // not reset here. The fixture's pointer is cleared as well, so nothing
                            // later uses the deleted instance.
                            instances.remove (*third);
                            third = nullptr;
                        });
}

namespace
{
/** Every slider of the menu's custom entries, holders' contents included. */
void collectSliders (juce::Component& c, juce::Array<ParameterSlider*>& found)
{
    // Walks depth first: the component itself, then the content of a holder, then the children. A
    // holder without content is treated like any other component.
    if (auto* s = dynamic_cast<ParameterSlider*> (&c))
        found.add (s);
    if (auto* holder = dynamic_cast<EQMenuPartHolder*> (&c);
        holder != nullptr && holder->getContent() != nullptr)
        collectSliders (*holder->getContent(), found);
    for (auto* child : c.getChildren())
        collectSliders (*child, found);
}
} // namespace

TEST_F (ReferenceRowFixture, aRowOrInstanceGoneWhileAMenuIsOpenLeavesTheMenuHarmless)
{
    struct Menu
    {
        const char* name;
        // A function and not a pointer, because the list is built again for each run and an
        // earlier row's child would be gone.
        std::function<juce::Component*(ReferenceGUI&)> child;
        juce::ModifierKeys mods;
        int answer;
    };
    // The last value of each entry is the ID returned after the row or instance has gone, where 0
    // means that nothing was chosen.
    const Menu menus[] = {
        {"graph button", [] (ReferenceGUI& r) -> juce::Component* { return r.getGraphButton(); },
         juce::ModifierKeys::rightButtonModifier, EQReferenceButton::followSelectionId},
        {"curve button", [] (ReferenceGUI& r) -> juce::Component* { return r.getCurveButton(); },
         juce::ModifierKeys::rightButtonModifier, EQReferenceButton::followSelectionId},
        {"saturation type", [] (ReferenceGUI& r) -> juce::Component* { return r.getInputSaturationSlider(); },
         juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier, 1002},
        {"monitor", [] (ReferenceGUI& r) -> juce::Component* { return r.getMonitorSlider(); },
         juce::ModifierKeys::rightButtonModifier, 0},
        {"bypassEq", [] (ReferenceGUI& r) -> juce::Component* { return r.getBypassEqSlider(); },
         juce::ModifierKeys::rightButtonModifier, ReferenceGUI::okId}};
    enum Death
    {
        rowGone,
        instanceClosed
    };

    for (const auto& m : menus)
        for (auto death : {rowGone, instanceClosed})
        {
            SCOPED_TRACE (juce::String (m.name) + (death == rowGone ? ", row gone" : ", instance closed"));
            // The run before may have closed second. It has to exist again before showList(), so
            // that the new list has a row for it.
            if (second == nullptr)
                second = &add ("second");
            showList();
            for (auto* i : all())
                i->getScene().getInputStage().getType().setValue (Saturation::off);

            int opened = 0;
            answerMenusWith (
                [&] (EQComponentMenu& built)
                {
                    // Runs inside the click, with the row's own mouse handling still waiting for
                    // the menu's answer. Whatever is destroyed here is gone when that code
                    // continues.
                    ++opened;
                    if (death == rowGone)
                        list.reset();
                    else
                    {
                        // The reference is passed before the pointer is cleared, and the clearing
                        // comes before the pump, so no code run from here sees a stale second.
                        instances.remove (*second);
                        second = nullptr;
                    }
                    pumpMessages (5);
                    // The entries stay on screen until the menu closes: paint and use them (ASan).
                    juce::Array<ParameterSlider*> sliders;
                    for (auto* part : built.parts)
                        collectSliders (*part, sliders);
                    // Painting, pressing and releasing make each slider reach for its parameter,
                    // which may belong to the instance just closed.
                    for (auto* s : sliders)
                    {
                        s->createComponentSnapshot (s->getLocalBounds());
                        s->mouseDown (
                            makeMouseEvent (*s, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
                        s->mouseUp (
                            makeMouseEvent (*s, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
                    }
                    // The answer comes back after the destruction, so the choice itself has to
                    // cope with a missing row or instance.
                    return m.answer;
                });

            auto& row = rowOf (*second);
            DesktopGesture (panel).click (*m.child (row), {10, 10}, m.mods);
            pumpMessages (10);
            // Without this the checks below could pass because no menu opened and nothing was
            // destroyed.
            EXPECT_EQ (opened, 1);

            // Nothing chosen after the row went acts, and no other instance takes a closed one's change.
            const bool soft = death == instanceClosed && m.answer == 1002;
            // With second closed, the Alt choice of "Soft" still goes to own and third. With the
            // row gone it reaches neither, and the other menus leave the type off in both runs.
            for (auto* i : {own, third})
                EXPECT_EQ (i->getScene().getInputStage().getType().getValue(),
                           soft ? Saturation::soft : Saturation::off)
                    << i->getName();
            // second exists just in this branch. Both flags must still be 1, although the two
            // button menus answered with an entry after the row had gone.
            if (death == rowGone)
            {
                EXPECT_EQ (referenceOf (*second).getShowAnalyser(), 1);
                EXPECT_EQ (referenceOf (*second).getShowCurve(), 1);
            }
        }
}
