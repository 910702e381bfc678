/*
 * Drives a whole sampler instrument inside a frame and checks its wiring, latency, state and
 * editor scene from outside. Tests reach the instrument through the fixture's module(), grid() and
 * resources(), change a pad, layer or parameter, and then read the result either at once or after
 * pumping messages, depending on which thread and path the change takes. Latency runs through
 * several of the tests: it is the square of the most negative audible predelay times the sample
 * rate, so -0.5 at 48000 gives 12000. State tests write the instrument to an XML element and read
 * it into the same or a second instrument.
 */
#include "InstrumentFixtures.h"

#include "Orbolib/core/GuardedReader.h"

#include "Orbolib/gui/PresetPropertyComp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace instrumentFixtures;

namespace
{
class SamplerInstrumentTest : public InstrumentTest
{
protected:
    /** A layer of no sound on the pad. */
    SoundSetup& addEmptyLayer (VornPad& pad)
    {
        // The layer is built on the instrument's own layer resources, so it shares the locks and
        // lists that the wiring test checks. It gets no sound, which is enough for the latency
        // tests because they only use its predelay.
        auto* layer = new SoundSetup (module().getLayerResources());
        layer->moveToList (&pad.getLayers(), -1, nullptr);
        return *layer;
    }

    // Puts a value in through the parameter's restore path instead of setValue, so that numbers
    // such as -1e9 arrive the way a stored state would bring them. The parameter writes its own
    // element, only the value attribute is overwritten, and the parent then owns the element,
    // hence release().
    static void restoreRaw (Parameter& p, double value)
    {
        juce::XmlElement parent ("parent");
        auto element = p.createParameterXml ({}, XmlFlags::fullState);
        element->setAttribute ("value", value);
        parent.addChildElement (element.release());
        p.restoreFromParentXml (parent, XmlFlags::fullState, nullptr);
    }

    // Writes the full state under a root with the version already set, because writeXml fills an
    // element that the caller supplies. The comparisons of state text rely on this root being the
    // same every time.
    std::unique_ptr<juce::XmlElement> stateOf (SamplerInstrument& instrument)
    {
        auto state = std::make_unique<juce::XmlElement> ("vorn");
        state->setAttribute ("version", "1.8");
        instrument.writeXml (state.get(), XmlFlags::fullState);
        return state;
    }
};

// The counter sits at namespace scope because countFill is a plain function without an object to
// count in. A test using it has to set it to zero first.
int fills = 0;
void countFill()
{
    ++fills;
}
} // namespace

//==============================================================================
TEST_F (SamplerInstrumentTest, aNewInstrumentIsWiredToItsFrameAndItsResources)
{
    auto& m = module();
    EXPECT_EQ (m.getPadMode(), 1);
    EXPECT_FALSE (m.getMidiSelect());
    EXPECT_EQ (m.getMidiChannel(), 0);
    EXPECT_EQ (m.getFrame(), frame.get());
    EXPECT_EQ (m.getSamplerResources(), &resources());
    EXPECT_EQ (m.getVoiceGroups(), &resources().getVoiceGroups());
    EXPECT_EQ (m.getMidiSources(), &resources().getMidiSources());
    // Sender and sources are expected to be one and the same object, not two that merely behave
    // alike. The lock checks below compare addresses for the same reason: two different locks
    // would not exclude each other.
    EXPECT_EQ (m.getMidiSender(), &resources().getMidiSources());
    EXPECT_FALSE (m.anyVoiceActive());

    EXPECT_EQ (&m.getCallbackLock(), &frame->getCallbackLock());
    EXPECT_EQ (&m.getBusList()->getCallbackLock(), &frame->getCallbackLock());
    auto& seam = m.getLayerResources();
    EXPECT_EQ (&seam.getCallbackLock(), &frame->getCallbackLock());
    EXPECT_EQ (&seam.getRenderLock(), &resources().getRenderLock());
    EXPECT_EQ (seam.getBusList(), m.getBusList());
    EXPECT_EQ (seam.getOutputPortList(), &m.getOutputs());
    EXPECT_EQ (seam.getSoundList(), &resources().getSoundList());
    EXPECT_EQ (&m.getResources(), &seam);

    EXPECT_EQ (m.getMidiInputs(), juce::Array<MidiPort*> ({&m.getMidiInput()}));
    // An assertion that stops the test, since the next line indexes the first output.
    ASSERT_FALSE (m.getAudioOutputs().isEmpty());
    EXPECT_EQ (m.getAudioOutputs()[0], &m.getAudioOutput());
    EXPECT_EQ (frame->getAudioOutputPort(), &m.getAudioOutput());

    EXPECT_EQ (grid().getNumColumns(), 4);
    EXPECT_EQ (grid().getNumRowsValue(), 4);
    EXPECT_EQ (grid().getVornPads().size(), 16);

    std::unique_ptr<juce::Component> editor (m.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 300);

    // The components come back as raw pointers that the caller must free, which the loop at the
    // end of the test does. The height and cast checks therefore only record failures and let the
    // test run on to that loop.
    auto rows = m.createPropertyComponents();
    ASSERT_EQ (rows.size(), 1);
    EXPECT_EQ (rows[0]->getName(), grid().getPadMaps().getType());
    EXPECT_EQ (rows[0]->getPreferredHeight(), 25);
    EXPECT_NE (dynamic_cast<PresetPropertyComp*> (rows[0]), nullptr) << "the kit's preset row";
    for (auto* r : rows)
        delete r;
}

TEST_F (SamplerInstrumentTest, withoutResourcesOrFrameTheAccessorsAnswerNothing)
{
    SamplerInstrument plain (nullptr, nullptr);
    EXPECT_EQ (plain.getSamplerResources(), nullptr);
    EXPECT_EQ (plain.getVoiceGroups(), nullptr);
    EXPECT_EQ (plain.getMidiSources(), nullptr);
    EXPECT_EQ (plain.getMidiSender(), nullptr);
    EXPECT_EQ (plain.getFrame(), nullptr);
    EXPECT_EQ (plain.getContextEditorManager(), nullptr);
    EXPECT_FALSE (plain.anyVoiceActive());
    EXPECT_EQ (plain.getPadGrid().getVornPads().size(), 16) << "the grid still stands";

    // Preparing, computing latency and releasing must work with neither frame nor resources. The
    // latency is 0 although the rate is valid, because no pad of a new grid has a negative
    // predelay.
    plain.prepare (256, 48000.0);
    EXPECT_EQ (plain.computeLatency(), 0);
    plain.releaseResources();

    juce::XmlElement state ("vorn");
    // The same element is written and read back, so padmode is there for the reader and the value
    // 1 survives.
    plain.writeXml (&state, XmlFlags::fullState);
    plain.readXml (&state, XmlFlags::fullState, nullptr);
    EXPECT_EQ (plain.getPadMode(), 1);
}

TEST_F (SamplerInstrumentTest, destroyedWhileVoicesSoundAndRequestsWaitNothingCallsIntoIt)
{
    // Each of four pads gets its own note, 36 to 39, and a sound of 200000 frames. One block of
    // 256 frames cannot reach the end of such a sound, so the voices are still active when the
    // frame goes.
    for (int i = 0; i < 4; ++i)
    {
        auto* pad = grid().getVornPads()[i];
        pad->setNoteNumber (36 + i);
        addLayer (*pad, addSound (200000, 1));
    }
    prepare (256);
    ASSERT_TRUE (fillPools());
    for (int i = 0; i < 4; ++i)
        add (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8)100), i);
    render (256);

    // A host writes a pad's and a layer's predelay; the keyboard's change waits too.
    std::thread host (
        [&]
        {
            grid().getVornPads()[0]->getPredelay().setValue (-0.3);
            grid().getVornPads()[1]->getLayers().getTypedItems()[0]->getPredelay().setValue (-0.2);
            notes().sendChange();
        });
    // Joining first makes the thread's writes visible here. No messages are pumped between the
    // join and the checks, so the requests are still waiting when the instrument is destroyed.
    host.join();
    ASSERT_TRUE (module().anyVoiceActive());
    ASSERT_TRUE (module().isLatencyUpdatePending());
    ASSERT_TRUE (notes().isChangePending());

    // The receivers leave with the instrument: the notifier's next polls find none of them.
    frame.reset();
    // The product goes with the frame, so the fixture's pointer to it is cleared before anything
    // can use it. Pumping for four poll intervals then gives the notifier several chances to reach
    // a receiver that has left.
    product = nullptr;
    pumpMessages (4 * AsyncNotifier::pollIntervalMs);
}

TEST_F (SamplerInstrumentTest, everyInstrumentCallsTheRegistryFillOnceItIsInstalled)
{
    fills = 0;
    {
        SamplerInstrument before (nullptr, nullptr);
        EXPECT_EQ (fills, 0) << "nothing installed";
    }

    SamplerInstrument::setRegistryFill (&countFill);
    {
        SamplerInstrument first (nullptr, nullptr);
        EXPECT_EQ (fills, 1);
        SamplerInstrument second (nullptr, nullptr);
        EXPECT_EQ (fills, 2) << "the fill itself adds only what it lacks";
    }
    // The hook is static and outlives this test, so it is taken out again. Otherwise instruments
    // built by later tests would go on calling countFill.
    SamplerInstrument::setRegistryFill (nullptr);
}

TEST_F (SamplerInstrumentTest, switchesSendAChangeMessageOnlyWhenTheyChange)
{
    ChangeCounter changes (module());

    module().setMidiSelect (true);
    EXPECT_TRUE (module().getMidiSelect());
    EXPECT_TRUE (module().isMidiSelectOn());
    EXPECT_EQ (changes.take(), 1);
    module().setMidiSelect (true);
    // Setting the same value again must stay silent. The count of 0 also relies on take() having
    // cleared the one change counted before.
    EXPECT_EQ (changes.take(), 0);

    module().setBussesVisible (false);
    EXPECT_FALSE (module().isBussesVisible());
    EXPECT_FALSE (module().getLayoutState().bussesVisible);
    EXPECT_EQ (changes.take(), 1);
}

//==============================================================================
TEST_F (SamplerInstrumentTest, latencyIsTheSquareOfTheMostNegativeAudiblePredelay)
{
    prepare (512, 48000.0);
    auto& padA = *grid().getVornPad (0, 0);
    auto& padB = *grid().getVornPad (1, 0);
    // The layer sits on another pad than the one that gets muted, so the cases can tell the pad's
    // share of the latency from the layer's.
    auto& layer = addEmptyLayer (padB);

    // The expected values are predelay squared times 48000. For -0.5 that is 0.25 * 48000 = 12000,
    // and a layer at -0.1 would give only 480, so the larger one wins and the two are not added.
    // The value -1e9 is limited to -1 before squaring, which gives 48000.
    const struct
    {
        const char* what;
        double padA, layer;
        bool muteA;
        int expected;
    } cases[] = {
        {"no negative predelay", 0.5, 0.3, false, 0},
        {"a pad at -0.5", -0.5, 0.0, false, 12000},
        {"a layer beside it at -0.1 changes nothing", -0.5, -0.1, false, 12000},
        {"a layer counts on its own", 0.0, -0.5, false, 12000},
        {"a muted pad does not count", -0.5, 0.0, true, 0},
        {"a restored -1e9 counts as -1", -1.0e9, 0.0, false, 48000},
        {"a restored layer -1e9 too", 0.0, -1.0e9, false, 48000},
    };

    for (const auto& c : cases)
    {
        // Muting can trigger a recompute of its own, so messages are pumped before the predelays
        // are restored. The explicit computeLatency then works on the values of this case, and the
        // two getters read what it stored.
        padA.setMuted (c.muteA);
        pumpMessages (10);
        restoreRaw (padA.getPredelay(), c.padA);
        restoreRaw (layer.getPredelay(), c.layer);
        EXPECT_EQ (module().computeLatency(), c.expected) << c.what;
        EXPECT_EQ (module().getLatencySamples(), c.expected) << c.what;
        EXPECT_EQ (module().getLatency(), c.expected) << c.what;
    }
    padA.setMuted (false);
}

TEST_F (SamplerInstrumentTest, aRateThatIsNotAboveZeroReportsNoLatency)
{
    // A predelay of -1 squares to 1, so the latency equals the rate itself and a bad rate would
    // show up directly in the result.
    restoreRaw (grid().getVornPad (0, 0)->getPredelay(), -1.0);

    // NaN fails every ordered comparison, while infinity is above zero and still has to give 0.
    // The two cases therefore cover more than the sign of the rate.
    const struct
    {
        double rate;
        int expected;
    } cases[] = {
        {48000.0, 48000},
        {0.0, 0},
        {-48000.0, 0},
        {std::nan (""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };

    // prepare ends with the recompute: what the host reads next.
    for (const auto& c : cases)
    {
        module().prepare (256, c.rate);
        EXPECT_EQ (module().getLatency(), c.expected) << c.rate;
        EXPECT_EQ (module().computeLatency(), c.expected) << c.rate;
    }

    prepare (256);
}

TEST_F (SamplerInstrumentTest, mutingThePadOfTheEarliestPredelayRecomputesTheLatency)
{
    prepare (512, 48000.0);
    auto& pad = *grid().getVornPad (1, 1);
    pad.getPredelay().setValue (-0.5);
    EXPECT_TRUE (pumpUntil ([&] { return module().getLatencySamples() == 12000; }, 2000));

    // No other pad or layer has a negative predelay, so muting this one brings the latency to 0.
    // Unmuting brings 12000 back, which shows that the pad kept its predelay while muted.
    pad.setMuted (true);
    EXPECT_TRUE (pumpUntil ([&] { return module().getLatencySamples() == 0; }, 2000));
    pad.setMuted (false);
    EXPECT_TRUE (pumpUntil ([&] { return module().getLatencySamples() == 12000; }, 2000));
}

TEST_F (SamplerInstrumentTest, aLayerPredelaySetOnTheMessageThreadUpdatesTheLatencyAtOnce)
{
    prepare (512, 48000.0);
    auto& layer = addEmptyLayer (*grid().getVornPad (2, 1));
    layer.getPredelay().setValue (-0.5);
    // Read without pumping messages: the recompute has to happen inside setValue. The same kind of
    // write from another thread leaves an update pending instead.
    EXPECT_EQ (module().getLatencySamples(), 12000);
    EXPECT_FALSE (module().isLatencyUpdatePending());
    layer.getPredelay().setValue (0.0);
    EXPECT_EQ (module().getLatencySamples(), 0);
}

//==============================================================================
TEST_F (SamplerInstrumentTest, stateWritesItsPartsInOrderAndReadsThemBack)
{
    auto& m = module();
    m.getMidiChannelParameter().setValue (5.0);
    grid().getVornPad (1, 2)->setNoteNumber (42);

    auto state = stateOf (m);
    EXPECT_EQ (
        childTags (*state).joinIntoString (","),
        juce::StringArray ({"samplerresources", "buslist", "parameter", "padgrid"}).joinIntoString (","))
        << "then the node's own";
    EXPECT_EQ (state->getChildByName ("parameter")->getStringAttribute ("name"), "chan");
    // The fallback of -1 tells a missing attribute from one that holds 1.
    EXPECT_EQ (state->getIntAttribute ("padmode", -1), 1);

    OrboStudioFrame otherFrame;
    auto* other = new InstrumentProduct (otherFrame);
    other->module.readXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (other->module.getMidiChannel(), 5);
    EXPECT_EQ (other->module.getPadGrid().getVornPad (1, 2)->getNoteNumber(), 42);
    EXPECT_EQ (other->module.getPadMode(), 1);

    // padmode only changes by reading: a state without it reads 0.
    state->removeAttribute ("padmode");
    other->module.readXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (other->module.getPadMode(), 0);
}

TEST_F (SamplerInstrumentTest, aMissingChildLeavesItsMemberAsItWas)
{
    auto& m = module();
    m.getMidiChannelParameter().setValue (3.0);
    grid().getVornPad (0, 1)->setNoteNumber (50);
    auto* bus = new Bus (m.getBusList());
    bus->moveToList (m.getBusList(), -1, nullptr);
    const int busses = m.getBusList()->getTypedItems().size();
    addSound (1000, 1);
    // The group is remembered by address. Had reading replaced it with a new one, the count would
    // still be 1 and only this pointer would tell.
    auto* groupBefore = resources().getVoiceGroups().getTypedItems()[0];

    // Also where an older version would look for groups and sounds among the children.
    for (const char* version : {"1.8", "1.7", ""})
    {
        juce::XmlElement empty ("vorn");
        // The empty string stands for a state that has no version attribute at all, not for one
        // with an empty version.
        if (*version != 0)
            empty.setAttribute ("version", version);
        empty.setAttribute ("padmode", 1);
        m.readXml (&empty, XmlFlags::fullState, nullptr);

        EXPECT_EQ (m.getMidiChannel(), 3) << version;
        EXPECT_EQ (grid().getVornPad (0, 1)->getNoteNumber(), 50) << version;
        EXPECT_EQ (m.getBusList()->getTypedItems().size(), busses) << version;
        EXPECT_EQ (grid().getVornPads().size(), 16) << version;
        EXPECT_EQ (resources().getSoundList().getTypedItems().size(), 1) << version;
        EXPECT_EQ (resources().getVoiceGroups().getTypedItems().size(), 1) << version;
        EXPECT_EQ (resources().getVoiceGroups().getTypedItems()[0], groupBefore) << version;
    }
}

TEST_F (SamplerInstrumentTest, readingEndsWithTheLatencyOfTheRestoredPredelays)
{
    prepare (512, 48000.0);
    auto& source = *grid().getVornPad (0, 0);
    auto& layer = addEmptyLayer (source);
    restoreRaw (layer.getPredelay(), -0.5);
    auto state = stateOf (module());
    // With the predelay back at 0 and the latency recomputed to 0, the 12000 expected later can
    // only come from reading the state.
    restoreRaw (layer.getPredelay(), 0.0);
    module().computeLatency();
    ASSERT_EQ (module().getLatencySamples(), 0);

    {
        // The state is read while this thread holds the callback lock. That lock is re-entrant, so
        // code under readXml may take it again on the same thread.
        const juce::ScopedLock sl (frame->getCallbackLock());
        module().readXml (state.get(), XmlFlags::fullState, nullptr);
    }
    EXPECT_EQ (module().getLatencySamples(), 12000) << "without waiting for a pad predelay change";

    // Hosts restore state before they prepare: the new rate counts at once.
    prepare (512, 96000.0);
    EXPECT_EQ (module().getLatencySamples(), 24000);
}

TEST_F (SamplerInstrumentTest, refusedOrHostileStatesLeaveTheInstrumentAsItWas)
{
    // A note number set by hand makes the text to compare differ from that of a new instrument, so
    // a reset to defaults would be noticed as well.
    grid().getVornPad (3, 3)->setNoteNumber (60);
    const auto before = stateOf (module())->toString();

    for (const auto& text : {nestedXmlText ("padgrid", 100000, "<vorn version=\"1.8\">", "</vorn>"),
                             juce::String ("<!DOCTYPE vorn><vorn padmode=\"0\"/>"), juce::String ("<vorn")})
    {
        juce::String error;
        auto parsed = GuardedReader::parseXml (text, &error);
        ASSERT_EQ (parsed, nullptr);
        EXPECT_TRUE (error.isNotEmpty());
    }
    EXPECT_EQ (stateOf (module())->toString(), before);

    // What parses but is damaged reads safely: sizes and counts are clamped, children run out.
    const char* damaged[] = {
        "<vorn version=\"nan\" padmode=\"99999\"><padgrid cols=\"100000\" rows=\"-4\"/></vorn>",
        "<vorn version=\"1.7\"><voicegroups/><soundlist/><padgrid cols=\"0\"/></vorn>",
        "<vorn><parameter name=\"chan\" value=\"1e300\"/><buslist/></vorn>",
    };
    for (auto* text : damaged)
    {
        auto parsed = GuardedReader::parseXml (juce::String (text));
        ASSERT_NE (parsed, nullptr) << text;
        module().readXml (parsed.get(), XmlFlags::fullState, nullptr);
        // The damaged states ask for 100000 and for 0 columns, and both must end between 1 and
        // PadGrid::maxSize. Likewise a channel of 1e300 has to land in 0 to 16, and an empty
        // voicegroups element must still leave one group.
        EXPECT_GE (grid().getNumColumns(), 1) << text;
        EXPECT_LE (grid().getNumColumns(), PadGrid::maxSize) << text;
        EXPECT_GE (module().getMidiChannel(), 0) << text;
        EXPECT_LE (module().getMidiChannel(), 16) << text;
        EXPECT_GE (module().getResources().getVoiceGroups()->getTypedItems().size(), 1) << text;
    }

    // After all three damaged states the instrument is prepared and renders a block, which shows
    // that what they left behind can still be played.
    prepare (256);
    render (256);
}

//==============================================================================
TEST_F (SamplerInstrumentTest, thePadSelectedLastShowsItsEditorScene)
{
    auto& editors = frame->getContextEditorManager();
    auto* a = grid().getVornPad (0, 0);
    auto* b = grid().getVornPad (1, 1);
    auto* c = grid().getVornPad (2, 2);

    grid().getSelection().deselectAll();
    pumpMessages (30);
    // Taken only after the deselection has been pumped through, so a late scene change cannot be
    // mistaken for an effect of the bus list message.
    auto* before = editors.getCurrentScene();

    // Nothing selected: a bus list change changes nothing.
    module().getBusList()->sendChangeMessage();
    pumpMessages (30);
    EXPECT_EQ (editors.getCurrentScene(), before);

    // Selected in the order a, c, b, which differs from their order in the grid. If the scene
    // followed the grid position, c would win; only the order of selection makes it b.
    grid().getSelection().addToSelection (a);
    grid().getSelection().addToSelection (c);
    grid().getSelection().addToSelection (b);
    EXPECT_TRUE (pumpUntil ([&] { return editors.getCurrentScene() == b->getEditorScene(); }, 2000))
        << "of three selected pads the last one's scene is current";

    grid().getSelection().selectOnly (c);
    EXPECT_TRUE (pumpUntil ([&] { return editors.getCurrentScene() == c->getEditorScene(); }, 2000));
}
