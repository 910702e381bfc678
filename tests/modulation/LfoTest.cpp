/*
 * Runs an LFO at chosen song positions and tempos and compares what it writes with the cycle
 * expected there. Values are read from the LFO's own polyBuffer: a renderer made by the LFO is
 * started, then rendered, and its result has to be read before another renderer writes over it.
 * Further tests cover odd input restored from XML, deleting shape nodes through a menu, and the
 * mono path, which does its work only once a mono connection exists.
 */
#include "TestHelpers.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/modulation/AutomationNode.h"
#include "Orbolib/modulation/LFO.h"
#include "Orbolib/modulation/NodeDeleteMenu.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioPlayHead::PositionInfo at (double ppq, double bpm)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setPpqPosition (ppq);
    p.setBpm (bpm);
    return p;
}

// The first sample of a fresh voice: a control point read at the song position.
double valueAt (LFO& lfo, double ppq, double bpm = 120.0)
{
    std::unique_ptr<ModulationSourceRenderer> r (lfo.createRenderer());
    r->start();
    const auto position = at (ppq, bpm);
    r->render (1, 0, &position);
    return lfo.polyBuffer.data[0];
}

// Prepared for 512-sample blocks at 48 kHz, which gives the control interval of 48 samples that
// the sample indices below rely on.
struct LfoTest : ::testing::Test
{
    LfoTest() { lfo.prepare (512, 48000.0); }
    LFO lfo;
};
} // namespace

TEST_F (LfoTest, QuarterNoteCycleFollowsTheSongPosition)
{
    EXPECT_EQ (lfo.getTempo().getText(), "1/4");
    EXPECT_EQ (lfo.getControlInterval(), 48);

    // One cycle per quarter: 0.5 s at 120 bpm, the peak a quarter into it.
    lfo.prepare (48000, 48000.0);
    std::unique_ptr<ModulationSourceRenderer> r (lfo.createRenderer());
    r->start();
    const auto position = at (0.0, 120.0);
    r->render (24000, 0, &position);
    const double* out = lfo.polyBuffer.data;
    // At 48 kHz the cycle is 24000 samples long. The indices read here are multiples of 48, so
    // they fall on control points and not on the ramps between them; 23952 is the last control
    // point of the cycle.
    EXPECT_NEAR (out[0], 0.0, 1e-3);
    EXPECT_NEAR (out[6000], 1.0, 1e-3);
    EXPECT_NEAR (out[18000], -1.0, 1e-3);
    EXPECT_NEAR (out[23952], std::sin (juce::MathConstants<double>::twoPi * 23952.0 / 24000.0), 1e-2);

    const struct
    {
        // The speed factor is ten to the power of freq, so the peak moves from 0.25 quarters to
        // 0.025 at freq 1 and to 2.5 at freq -1. The trough lies at three times the peak position.
        double freq, peakPpq;
    } speeds[] = {{0.0, 0.25}, {1.0, 0.025}, {-1.0, 2.5}};

    for (const auto& s : speeds)
    {
        lfo.getFreq().setValue (s.freq);
        EXPECT_NEAR (valueAt (lfo, s.peakPpq), 1.0, 1e-3) << s.freq;
        EXPECT_NEAR (valueAt (lfo, 3.0 * s.peakPpq), -1.0, 1e-3) << s.freq;
    }

    // The loop leaves freq at -1, and the text shows the factor, not the stored exponent.
    EXPECT_EQ (lfo.getFreq().getText(), "x0.1");
}

TEST_F (LfoTest, PhaseAndDisabledShape)
{
    // A quarter cycle of phase puts the peak at position 0. The disabled shape then gives a
    // constant 1.0, whatever the position or the phase still set here.
    lfo.getPhase().setValue (0.25);
    EXPECT_NEAR (valueAt (lfo, 0.0), 1.0, 1e-6);

    lfo.getShape().setMode (VeloMap::disabledMode);
    for (double ppq : {0.0, 0.3, 0.8})
        EXPECT_DOUBLE_EQ (valueAt (lfo, ppq), 1.0);
}

TEST_F (LfoTest, HostileInputStaysInsideTheTable)
{
    // A negative position wraps to the same place in the cycle.
    EXPECT_NEAR (valueAt (lfo, -0.75), 1.0, 1e-3);

    juce::XmlElement state ("lfo");
    lfo.writeXml (&state, XmlFlags::fullState);
    // The extreme speed is put into the saved state, so it arrives through readXml and not through
    // setValue. Ten to the power of 400 is more than a double can hold, so it must not reach the
    // phase arithmetic as it is.
    for (auto* p : state.getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == "freq")
            p->setAttribute ("value", 400.0);

    LFO restored;
    restored.readXml (&state, XmlFlags::fullState, nullptr);
    restored.prepare (512, 48000.0);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [ppq, bpm] : {std::pair{0.3, 120.0},
                            {-1e9, 120.0},
                            {nan, 120.0},
                            {0.3, inf},
                            {inf, nan},
                            {0.1, -40.0},
                            {0.2, 1e300}})
    {
        // NaN fails both range comparisons as well as isfinite, so a bad position or tempo that
        // leaks into the output is caught here.
        const double v = valueAt (restored, ppq, bpm);
        EXPECT_TRUE (std::isfinite (v) && v >= -1.0 && v <= 1.0) << ppq << " " << bpm;
    }

    // Before prepare (rate 0, interval 0) the value holds.
    LFO fresh;
    std::unique_ptr<ModulationSourceRenderer> r (fresh.createRenderer());
    r->start();
    const auto position = at (0.2, 120.0);
    r->render (16, 0, &position);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (fresh.polyBuffer.data[i], 0.0);
}

TEST_F (LfoTest, SplitVoiceRenderMatchesOneBlock)
{
    // The split at sample 64 lies between the control points at 48 and 96. The second call must
    // therefore carry on a ramp that the first one began.
    const auto position = at (0.3, 133.0);
    std::unique_ptr<ModulationSourceRenderer> whole (lfo.createRenderer());
    std::unique_ptr<ModulationSourceRenderer> split (lfo.createRenderer());
    whole->start();
    split->start();

    whole->render (128, 0, &position);
    // Both renderers write into the same polyBuffer, so the first result is copied before the
    // split render replaces it.
    std::vector<double> expected (lfo.polyBuffer.data, lfo.polyBuffer.data + 128);

    split->render (64, 0, &position);
    // The position is still that of the block's start; the offset 64 tells the renderer where in
    // the block it resumes.
    split->render (64, 64, &position);
    ASSERT_GE (lfo.polyBuffer.size, 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (lfo.polyBuffer.data[i], expected[(size_t)i], 1e-5) << i;
}

TEST (LfoList, TakesOnlyLfoElements)
{
    LFOList list;
    juce::XmlElement other ("envelopefollowermodulationsource");
    // A null result is how the list declines an element of another kind, and a declined element
    // must not add a source: the count at the end is 1, not 2.
    EXPECT_EQ (list.createSourceFromXml (&other, nullptr), nullptr);

    LFO lfo;
    juce::XmlElement parent ("p");
    lfo.addToXml (&parent, XmlFlags::preset);
    EXPECT_NE (list.createSourceFromXml (parent.getFirstChildElement(), nullptr), nullptr);
    EXPECT_EQ (list.getNumSources(), 1);
}

namespace
{
// Gives the clicked view a parent with a history. The removal is recorded there although
// nodeClicked is handed only the node and the mouse event.
struct HistoryHolder : juce::Component, HistorySource
{
    OrboHistory* getHistory() override { return &history; }
    OrboHistory history;
};

// Answers the node menu without showing it. The loop keeps the enabled state of the last item it
// visits, and choice is returned as if the user had picked it; 0 stands for a dismissed menu.
struct ChoosingLfo : LFO
{
    int runNodeMenu (juce::PopupMenu& menu) override
    {
        for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
            deleteEnabled = i.getItem().isEnabled;
        return choice;
    }
    int choice = NodeDeleteMenu::deleteId;
    bool deleteEnabled = false;
};
} // namespace

TEST (LfoNodes, DeleteRemovesTheSelectionInOneStep)
{
    HistoryHolder holder;
    juce::Component view;
    holder.addAndMakeVisible (view);

    ChoosingLfo lfo;
    auto& loop = lfo.getShape().getLoop();
    const int before = loop.size();
    juce::Array<AutomationNode*> added;
    for (double x : {0.3, 0.6})
    {
        // Creating and inserting with a null history keeps these steps out of the undo list, so
        // the single undo at the end can only bring back the removed nodes.
        auto* node = loop.createNode (nullptr);
        node->setPosition (false, x);
        node->moveToList (&loop, -1, nullptr);
        loop.getNodeSelection().addToSelection (node);
        added.add (node);
    }

    auto* fixedNode = dynamic_cast<AutomationNode*> (loop.getItem (0));
    ASSERT_NE (fixedNode, nullptr);
    ASSERT_TRUE (fixedNode->isFixed());
    const auto popup = makeMouseEvent (view, {}, juce::ModifierKeys::rightButtonModifier);
    lfo.choice = 0;
    lfo.nodeClicked (fixedNode, popup);
    EXPECT_FALSE (lfo.deleteEnabled);

    // A plain click shows nothing; a popup click on an unfixed node removes both selected.
    lfo.choice = NodeDeleteMenu::deleteId;
    lfo.nodeClicked (added[0], makeMouseEvent (view));
    EXPECT_EQ (loop.size(), before + 2);

    lfo.nodeClicked (added[0], popup);
    // The click on the fixed node left this flag false, so true shows that the menu was built
    // again for the unfixed one.
    EXPECT_TRUE (lfo.deleteEnabled);
    EXPECT_EQ (loop.size(), before);
    EXPECT_EQ (holder.history.getUndoDescription(), "remove nodes");

    holder.history.undo();
    EXPECT_EQ (loop.size(), before + 2);
}

TEST_F (LfoTest, MonoRenderOnlyForMonoConnections)
{
    ModulationList list;
    ModulationInfo context;
    context.setModulationList (&list);
    SimpleParameter target ("cutoff", 0.0, 1.0, 0.5);
    target.setFrom (context);

    // 7.0 lies outside the LFO's range of -1 to 1, so it can only survive if processBlock leaves
    // the buffer alone.
    lfo.buffer.data[0] = 7.0;
    lfo.processBlock (64, 0.25, 120.0);
    EXPECT_EQ (lfo.buffer.data[0], 7.0);
    EXPECT_EQ (lfo.getMonoRenderer().getSampleCounter(), 0);

    auto* c = target.createConnection (&lfo, 0, nullptr);
    ASSERT_NE (c, nullptr);
    ASSERT_FALSE (lfo.getMonoConnections().isEmpty());
    lfo.processBlock (64, 0.25, 120.0);
    EXPECT_NEAR (lfo.buffer.data[0], 1.0, 1e-3);
    // The block's 64 samples run past the 48-sample control interval, which leaves the counter at
    // 64 - 48 = 16.
    EXPECT_EQ (lfo.getMonoRenderer().getSampleCounter(), 16);

    // The connection and the context are taken apart while the list, the target and the LFO still
    // exist.
    target.removeAllConnections (nullptr);
    context.detachFrom (context);
}
