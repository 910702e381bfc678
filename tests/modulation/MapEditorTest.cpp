/*
 * Drives the step-drawing graph and the tabbed map editor with simulated gestures, then checks the
 * stored steps, the undo history and the painted pixels. A graph edits the DrawableMap it points
 * to, and a finished gesture becomes one "change map" step only if it changed something. The
 * editor's tabs and the map's mode follow each other: choosing a tab sets the mode, while a
 * restored mode moves the tab and is itself left as it was. Menus are answered through a static
 * hook, so no real popup opens.
 */
#include "Orbolib/modulation/MapEditor.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/modulation/AutomationLoopGUI.h"
#include "Orbolib/modulation/MapEditorII.h"
#include "Orbolib/modulation/VeloMap.h"
#include "Orbolib/modulation/VeloMapClient.h"
#include "Orbolib/modulation/VeloMapGraph.h"
#include "TestHelpers.h"
#include "gui/DragTestWindow.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

// A draw editor of the given size on a map of n steps, inside a panel with a history.
struct GraphRig
{
    // The default fill of 7.0 lies outside the 0 to 1 that drawing writes, so a step the gesture
    // never touched can't be mistaken for a written one.
    GraphRig (int n, int w, int h, double fill = 7.0)
    {
        map.steps.insertMultiple (0, fill, n);
        graph.setDrawableMap (&map);
        panel.setBounds (0, 0, w, h);
        panel.addAndMakeVisible (graph);
        graph.setBounds (0, 0, w, h);
    }

    // The hook is static and so shared by all graphs of this type; the scoped answer holds for
    // this click alone. An answer of 0 means the menu was dismissed.
    void rightClick (int answer)
    {
        ScopedHookAnswer<MenuHook> hook (VeloMapGraph<double>::menuHook,
                                         [answer] (juce::PopupMenu&) { return answer; });
        HandlerGesture gesture (graph);
        gesture.click ({5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier);
    }

    std::vector<double> steps() const { return {map.steps.begin(), map.steps.end()}; }

    // Members are destroyed in reverse order, so the graph goes before the map it points to and
    // the panel it sits in. Keep it declared last.
    HistoryPanel panel;
    DrawableMap map;
    VeloMapGraph<double> graph;
};

// Counts map changes and still passes them on to the base class. The default index of -1 stands
// for no position, for which no line is drawn.
struct PositionClient : VeloMapClient
{
    int getCurrentIndex() override { return index; }
    void mapChanged (VeloMap* m) override
    {
        ++changes;
        VeloMapClient::mapChanged (m);
    }
    int index = -1;
    int changes = 0;
};

// Saves the mode from a separate map. This way values such as 7 or -1, which match no tab, can
// reach the map under test as part of a preset.
std::unique_ptr<juce::XmlElement> mapXmlWithMode (int mode)
{
    VeloMap source ("source", 128);
    source.setMode (mode);
    return source.createXml (XmlFlags::preset);
}
} // namespace

TEST (VeloMapGraph, oneDragEventWritesAStraightLineOverTheStepsItCovers)
{
    struct Case
    {
        const char* what;
        int n, w, h, x0, y0, x1, y1;
    };
    const std::vector<Case> cases{
        {"left to right, top to bottom", 100, 200, 100, 10, 0, 50, 100},
        {"right to left", 128, 300, 100, 250, 80, 100, 20},
        {"less than a step still writes one", 10, 400, 50, 0, 10, 3, 10},
        {"past the edges stays inside the table", 16, 100, 100, 90, -50, 130, 150},
    };

    for (const auto& c : cases)
    {
        GraphRig rig (c.n, c.w, c.h);
        HandlerGesture gesture (rig.graph);
        // The press only marks where the line starts; steps are first written by the drag event
        // that follows.
        gesture.press ({(float)c.x0, (float)c.y0});
        EXPECT_EQ (rig.steps(), std::vector<double> ((size_t)c.n, 7.0))
            << c.what << ": a press writes nothing";
        // The movement arrives as a single event, so the steps between the two points have to be
        // filled in by the graph and not by a series of small moves.
        gesture.dragBy ((float)(c.x1 - c.x0), (float)(c.y1 - c.y0), 1);

        // Steps per pixel. In the first case 100 steps on 200 pixels give 0.5, so a 40-pixel drag
        // covers 20 steps starting at step 5. They fall from 1.0 at step 5 through 0.5 at step 15
        // to 0.05 at step 24.
        const double d = (double)c.n / c.w;
        const double covered = std::abs (c.x1 - c.x0) * d;
        // Rounding up makes a very short drag still write: 3 pixels at 0.025 steps each cover
        // 0.075 steps, which becomes one step, with the value 1 - 10/50 = 0.8.
        const int count = (int)std::ceil (covered);
        const bool currentLeft = c.x1 < c.x0;
        const int h0 = (int)(juce::jmin (c.x0, c.x1) * d);
        // The line is always worked out from its left end, so the two heights swap when the
        // pointer moved to the left.
        const double yL = currentLeft ? c.y1 : c.y0;
        const double yR = currentLeft ? c.y0 : c.y1;

        std::vector<double> expected ((size_t)c.n, 7.0);
        // Index and value are limited separately. In the last case r runs from 0 to 6 starting at
        // step 14, so everything past the table lands on step 15 and the last write wins: 1.5 - 6
        // / 6.4 * 2 is below zero and gives 0, while step 14 gets 1.5 limited to 1.
        for (int r = 0; r < count; ++r)
            expected[(size_t)juce::jlimit (0, c.n - 1, h0 + r)] =
                juce::jlimit (0.0, 1.0, 1.0 - yL / c.h - (r / covered) * (yR - yL) / c.h);
        const auto written = rig.steps();
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR (written[(size_t)i], expected[(size_t)i], 1e-12) << c.what << " step " << i;

        gesture.release();
        EXPECT_EQ (rig.panel.history.getUndoDescription(), "change map") << c.what;
        ASSERT_TRUE (rig.panel.history.undoLast());
        EXPECT_EQ (rig.steps(), std::vector<double> ((size_t)c.n, 7.0)) << c.what << ": undo";
    }
}

TEST (VeloMapGraph, gesturesThatChangeNothingLeaveNoStep)
{
    GraphRig rig (32, 320, 100);
    HandlerGesture gesture (rig.graph);

    // A right drag writes nothing; its menu dismissed changes nothing.
    {
        ScopedHookAnswer<MenuHook> hook (VeloMapGraph<double>::menuHook, [] (juce::PopupMenu&) { return 0; });
        gesture.press ({10.0f, 10.0f}, juce::ModifierKeys::rightButtonModifier);
        gesture.dragBy (200.0f, 50.0f);
        gesture.release();
    }
    EXPECT_EQ (rig.steps(), std::vector<double> (32, 7.0));

    gesture.click ({40.0f, 40.0f});
    EXPECT_FALSE (rig.panel.history.canUndo()) << "a click without horizontal movement";

    // Stored NaN steps that stay NaN are no change either.
    rig.map.steps.fill (std::numeric_limits<double>::quiet_NaN());
    // NaN is unequal to itself, so comparing the steps before and after with a plain == would
    // report a change here.
    gesture.click ({40.0f, 40.0f});
    EXPECT_FALSE (rig.panel.history.canUndo());
}

TEST (VeloMapGraph, shapesRewriteEveryStepAndUndoRestoresTheMouseDownSteps)
{
    struct Case
    {
        const char* what;
        int id;
        std::vector<double> before, expected;
    };
    // The ramp runs from 0 to exactly 1, so it divides by the number of steps less one: 511 for
    // 512 steps. A single step would make that divisor zero, and its expected value is 0.
    std::vector<double> longRamp (512);
    for (int i = 0; i < 512; ++i)
        longRamp[(size_t)i] = i / 511.0;
    // For rect, half of 5 rounds down to two low steps, followed by three high ones. Sine is 0.5 +
    // 0.5 * sin (2 pi * i / 4), which gives 0.5, 1, 0.5, 0. Flip y is one minus the old value.
    const std::vector<Case> cases{
        {"rect", VeloMapGraph<double>::rectId, {0.5, 0.5, 0.5, 0.5, 0.5}, {0, 0, 1, 1, 1}},
        {"sine", VeloMapGraph<double>::sineId, {0, 0, 0, 0}, {0.5, 1, 0.5, 0}},
        {"ramp on one step", VeloMapGraph<double>::rampId, {0.7}, {0}},
        {"ramp on 512", VeloMapGraph<double>::rampId, std::vector<double> (512, 0.3), longRamp},
        {"flip y", VeloMapGraph<double>::flipId, {0.25, 1, 0}, {0.75, 0, 1}},
    };

    for (const auto& c : cases)
    {
        GraphRig rig (0, 200, 100);
        // The steps are added after the graph was given the map, so it has to work from the map's
        // current size and not from the zero it had at first.
        rig.map.steps.addArray (c.before.data(), (int)c.before.size());
        rig.rightClick (c.id);

        const auto after = rig.steps();
        ASSERT_EQ (after.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (after[i])) << c.what;
            EXPECT_NEAR (after[i], c.expected[i], 1e-6) << c.what << " step " << i;
        }
        EXPECT_EQ (rig.panel.history.getUndoDescription(), "change map") << c.what;
        ASSERT_TRUE (rig.panel.history.undoLast());
        EXPECT_EQ (rig.steps(), c.before) << c.what;
        // One undo has used up the whole history, so the shape was recorded as a single step
        // however many values it rewrote.
        EXPECT_FALSE (rig.panel.history.canUndo()) << c.what;
    }
}

TEST (VeloMapGraph, withoutStepsOnlyTheBackgroundShowsAndShapesDoNothing)
{
    GraphRig rig (0, 100, 50);
    for (int id : {VeloMapGraph<double>::sineId, VeloMapGraph<double>::rampId, VeloMapGraph<double>::flipId})
        rig.rightClick (id);
    HandlerGesture gesture (rig.graph);
    gesture.press ({0.0f, 0.0f});
    gesture.dragBy (90.0f, 40.0f);
    gesture.release();
    EXPECT_TRUE (rig.map.steps.isEmpty());
    EXPECT_FALSE (rig.panel.history.canUndo());

    // An empty table must paint every one of the 5000 pixels in the background colour, with no
    // division by the step count getting in the way.
    const auto image = snapshot (rig.graph);
    const auto background = AutomationLoopGUI::backgroundColour();
    EXPECT_EQ (countPixelsNear (image, background, image.getBounds()), 100 * 50);
}

TEST (VeloMapGraph, brokenStepsDrawInsideAndTheMapUsesThemLimited)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VeloMap map ("m", 8);
    map.getDrawableMap().steps = {nan, 1e300, -1e300, 0.5, inf, -inf, 0.25, 1.0};
    map.setMode (VeloMap::drawMode);

    // Finite values are limited to 0 to 1, so 1e300 becomes 1. Values that are not finite become
    // 0, and that includes positive infinity: it does not count as a very large number.
    const std::vector<double> expectedTable{0, 1, 0, 0.5, 0, 0, 0.25, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ (map.getTable()[i], expectedTable[(size_t)i]) << i;
    // The limits apply to the table that is read out, not to the stored steps, so what the user or
    // a preset put there is kept.
    EXPECT_TRUE (std::isnan (map.getDrawableMap().steps[0])) << "the stored steps stay";
    EXPECT_EQ (map.getDrawableMap().steps[1], 1e300);

    // 70 pixels over 8 steps: column x shows step trunc(x / 10).
    VeloMapGraph<double> graph;
    graph.setDrawableMap (&map.getDrawableMap());
    graph.setBounds (0, 0, 70, 40);
    const auto image = snapshot (graph);
    const auto background = AutomationLoopGUI::backgroundColour();
    // Column 5 shows step 0, column 15 step 1 and column 35 step 3. The fill rises from the
    // bottom: at 40 pixels high, 0.5 fills from y = 20 down, so y = 10 is background and y = 30 is
    // not.
    EXPECT_TRUE (isNear (colourAt (image, {5, 20}), background)) << "NaN drawn as 0";
    EXPECT_FALSE (isNear (colourAt (image, {15, 20}), background)) << "huge drawn as 1";
    EXPECT_FALSE (isNear (colourAt (image, {15, 2}), background));
    EXPECT_TRUE (isNear (colourAt (image, {35, 10}), background)) << "0.5 fills below half height";
    EXPECT_FALSE (isNear (colourAt (image, {35, 30}), background));
}

TEST (MapEditor, tabsFollowTheMapsModeAndSetItWithoutUndo)
{
    HistoryPanel panel;
    VeloMap map ("m", 128);
    PositionClient client;
    client.setMap (&map);
    MapEditorII editor (map);
    panel.setBounds (0, 0, 300, 200);
    panel.addAndMakeVisible (editor);
    editor.setBounds (panel.getLocalBounds());
    auto& tabs = editor.getMapEditor();

    ASSERT_EQ (tabs.getNumTabs(), 3);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({"curve", "draw", "disabled"}));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_NE (dynamic_cast<AutomationLoopGUI*> (tabs.getTabContentComponent (0)), nullptr);
    ASSERT_NE (tabs.getDrawEditor(), nullptr);
    EXPECT_EQ (tabs.getDrawEditor()->getDrawableMap(), &map.getDrawableMap());

    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (map.getMode(), VeloMap::drawMode);
    // Counted after the first switch to the draw tab, so the same tab chosen again must not notify
    // the clients a second time.
    const int changes = client.changes;
    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (client.changes, changes) << "the current tab chosen again changes nothing";
    EXPECT_FALSE (panel.history.canUndo());

    struct Case
    {
        int mode;
        int tab;
    };
    for (auto c : std::vector<Case>{{VeloMap::disabledMode, 2}, {VeloMap::curveMode, 0}, {7, 2}, {-1, 2}})
    {
        // The temporary XML lives until the end of this statement, long enough for the call that
        // gets a plain pointer to it.
        map.applyPreset (nullptr, mapXmlWithMode (c.mode).get(), nullptr, XmlFlags::preset);
        pumpMessages();
        EXPECT_EQ (tabs.getCurrentTabIndex(), c.tab) << c.mode;
        // The tab change that follows a restored mode must not write back. Otherwise mode 7, shown
        // on the disabled tab, would be overwritten with disabledMode.
        EXPECT_EQ (map.getMode(), c.mode) << "showing the tab does not change a restored mode";
    }
    EXPECT_EQ (map.getTable()[0], 1.0) << "an unknown mode maps as disabled";
}

TEST (MapEditor, clientsDrawTheirPositionLines)
{
    struct Case
    {
        int width, index, entries, expected;
    };
    // The index is scaled so that the last entry falls on the last pixel column: 64 of 128 gives
    // 299 * 64 / 127 = 150.7, cut to 150, and 127 gives 299. The result is -1, for no line, if the
    // index is outside the table, the width is zero, or there is one entry, where the divisor
    // would be zero.
    for (auto c : std::vector<Case>{{300, 64, 128, (int)(299.0f * (64.0f / 127.0f))},
                                    {300, 0, 128, 0},
                                    {300, 127, 128, 299},
                                    {300, -1, 128, -1},
                                    {300, 0, 1, -1},
                                    {300, 1000, 128, -1},
                                    {0, 5, 128, -1}})
        EXPECT_EQ (MapEditorII::positionLineX (c.width, c.index, c.entries), c.expected)
            << c.width << " " << c.index << " " << c.entries;

    VeloMap map ("m", 128);
    PositionClient client;
    client.index = 64;
    client.setMap (&map);
    MapEditorII editor (map);
    editor.setBounds (0, 0, 300, 200);
    pumpMessages();

    EXPECT_EQ (editor.getPresetBar().getBounds(),
               juce::Rectangle<int> (0, 0, 300, BriskoLook::getInstance()->rowHeight));
    EXPECT_EQ (editor.getMapEditor().getBounds(),
               juce::Rectangle<int> (0, editor.getPresetBar().getBottom(), 300,
                                     200 - editor.getPresetBar().getBottom()));
    EXPECT_TRUE (childrenOutsideParent (editor).isEmpty());

    const int x = MapEditorII::positionLineX (300, 64, 128);
    const auto image = snapshot (editor);
    const auto accent = BriskoLook::getInstance()->accentColour;
    // The line belongs to the area below the tab bar, so the sampled rows start just under it and
    // go down almost to the editor's bottom edge.
    const int top = editor.getMapEditor().getY() + editor.getMapEditor().getTabBarDepth();
    for (int y : {top + 2, 100, 195})
    {
        EXPECT_TRUE (isNear (colourAt (image, {x, y}), accent)) << y;
        // Three pixels to the left the accent colour must be gone, which shows a narrow line and
        // not a filled area.
        EXPECT_FALSE (isNear (colourAt (image, {x - 3, y}), accent)) << y;
    }
    EXPECT_FALSE (isNear (colourAt (image, {x, top - 8}), accent)) << "not over the preset bar";
}

TEST (MapEditor, theMapsEditorIsTheCompactOne)
{
    VeloMap map ("m", 16);
    // The caller owns the component that createEditor returns, hence the unique_ptr.
    std::unique_ptr<juce::Component> editor (map.createEditor());
    EXPECT_NE (dynamic_cast<MapEditorII*> (editor.get()), nullptr);
}

TEST (MapEditor, deadMapDrawsNothingAndIgnoresClicks)
{
    HistoryPanel panel;
    // Held by pointer so that the map can be destroyed while the editor, both tab contents and the
    // client are still alive.
    auto map = std::make_unique<VeloMap> ("m", 64);
    PositionClient client;
    client.index = 10;
    client.setMap (map.get());
    MapEditorII editor (*map);
    panel.setBounds (0, 0, 300, 200);
    panel.addAndMakeVisible (editor);
    editor.setBounds (panel.getLocalBounds());
    auto& tabs = editor.getMapEditor();
    auto* curve = tabs.getTabContentComponent (0);
    auto* graph = tabs.getDrawEditor();
    // Both contents get a size by hand, so each can be painted and clicked whichever tab is in
    // front.
    curve->setBounds (0, 0, 300, 160);
    graph->setBounds (0, 0, 300, 160);

    // The map dies inside this first call. The two calls after it pass an empty action because it
    // is already gone.
    paintAndClickAfter (editor, [&map] { map.reset(); });
    paintAndClickAfter (*graph, [] {});
    paintAndClickAfter (*curve, [] {});

    HandlerGesture drawing (*graph);
    drawing.press ({10.0f, 10.0f});
    drawing.dragBy (100.0f, 50.0f);
    drawing.release();
    // Choosing a tab normally sets the map's mode, so this switch has to cope with there being no
    // map to set it on.
    tabs.setCurrentTabIndex (1);
    EXPECT_FALSE (panel.history.canUndo());
    // With a dead map nothing at all is painted, unlike a map without steps, which still shows the
    // background.
    EXPECT_TRUE (paintedBounds (snapshot (*graph)).isEmpty());
}
