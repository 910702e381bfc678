/*
 * Checks the shared parts of a sampler: modulation sources, sounds, voice groups and the one list
 * that holds their connections. Most tests build sources and sounds through the fixture's helpers,
 * connect them, write the state and read it into fresh or existing resources. Connections can be
 * read before the source they name, so they wait as pending targets until they are resolved, and
 * several tests check that none are left waiting. The others cover undo history, slice rendering
 * under the render lock, the ended flag of envelope voices and the access that layers get.
 */
#include "NodeStandIn.h"
#include "SoundFixtures.h"

#include "AllocationCounter.h"

#include "instrument/Layer.h"
#include "instrument/SamplerResources.h"
#include "instrument/SamplerSoundSourceProvider.h"

#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/frame/PortList.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/modulation/FlexibleEnvelopeSegment.h"

using namespace soundFixtures;

namespace
{
class SamplerResourcesTest : public SoundTestBase
{
protected:
    // The sounds go before the cache and the deferred deletions are emptied.
    void TearDown() override
    {
        // SoundTestBase::TearDown runs after this and would otherwise find the sounds still in use
        // by the resources.
        resources.reset();
        SoundTestBase::TearDown();
    }

    // The list makes an item of its own kind but does not hold it yet; moveToList puts it at the
    // end. The cast is needed because the list hands out a more general type, and callers cast
    // further when they need an LFO or an envelope.
    template <class List> static ModulationSource* add (List& list)
    {
        auto* s = dynamic_cast<ModulationSource*> (list.createNewItem (nullptr));
        s->moveToList (&list, -1, nullptr);
        return s;
    }

    // Without a file the sound is made empty, which is enough for tests of connections and state.
    // Rendering tests pass a ramp file, whose sample values tell the position in it.
    static BriskoSound* addSound (SamplerResources& r, const juce::File& file = {})
    {
        auto* sound = file == juce::File() ? new BriskoSound() : new BriskoSound (file);
        sound->moveToList (&r.getSoundList(), -1, nullptr);
        return sound;
    }

    // Unlike the other helpers this one does not call moveToList: creating the item through the
    // list already puts it there, and the round trip test finds it as the last group. Resources
    // start with a group of their own, so the added one is never the only one.
    static VoiceGroup* addGroup (SamplerResources& r, int limit)
    {
        auto* g = dynamic_cast<VoiceGroup*> (
            r.getVoiceGroups().createItemFromXml (nullptr, nullptr, XmlFlags::fullState));
        g->setVoiceLimit (limit, false);
        return g;
    }

    static FlexibleEnvelope* addEnvelope (SamplerResources& r)
    {
        auto* env = dynamic_cast<FlexibleEnvelope*> (add (r.getEnvelopeList()));
        // The added node gives the envelope a segment 0, whose time and vol the tests use as
        // modulation targets.
        env->addNode (false, nullptr, 1.0f, 0.5f);
        return env;
    }

    std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name)
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        // The parameter learns from the modulation info which list its connections go to. It
        // belongs to the test and not to the resources, so tests remove its connections before it
        // goes.
        p->setFrom (resources->getModulationInfo());
        return p;
    }

    static std::unique_ptr<juce::XmlElement> stateOf (SamplerResources& r, int flags = XmlFlags::fullState)
    {
        auto parent = std::make_unique<juce::XmlElement> ("instrument");
        r.addToXml (parent.get(), flags);
        return parent;
    }

    static BriskoSound& onlySound (SamplerResources& r)
    {
        // A wrong count is recorded but does not stop the test, since gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_EQ (r.getSoundList().getTypedItems().size(), 1);
        return *r.getSoundList().getTypedItems().getFirst();
    }

    /** Whether every connection of the target comes from a source the resources hold now and sits
        in their connection list. */
    static bool allJoinedToHeldSources (SamplerResources& r, ModulationTarget& target)
    {
        // A target without connections also gives true, so callers check separately that the
        // expected connections exist. Only LFOs, envelopes and MIDI sources count as held here; a
        // connection from a follower or a host source would give false.
        const auto& list = r.getSoundModulationList().getTypedItems();

        for (auto* c : target.getConnections())
        {
            auto* source = c->getSource();
            const bool held = source != nullptr &&
                              (r.getLFOList().getTypedItems().contains (source) ||
                               r.getEnvelopeList().getTypedItems().contains (source) ||
                               r.getMidiSources().getMidiSourceSet().getTypedItems().contains (source));

            if (!held || !list.contains (c))
                return false;
        }

        return true;
    }

    // Declared before the resources because they are built with its address. Members are destroyed
    // in reverse order, so the frame also outlives them.
    OrboFrame frame;
    std::unique_ptr<SamplerResources> resources = std::make_unique<SamplerResources> (&frame);
};

juce::AudioPlayHead::PositionInfo transport()
{
    juce::AudioPlayHead::PositionInfo p;
    p.setBpm (120.0);
    p.setPpqPosition (0.0);
    return p;
}
} // namespace

//==============================================================================
// Both holders of the connection list hold it weakly: one left on the old list would make every
// connection through it fail without a word.
TEST_F (SamplerResourcesTest, connectionsThroughTheContextAndTheEnvelopeListLandInTheSoundModulationList)
{
    auto& r = *resources;
    auto* list = &r.getSoundModulationList();
    // The envelope list is itself a ModulationInfo, through which envelope segments find their
    // sources and the connection list. That makes it the second holder, next to the resources' own
    // context.
    auto& envelopeContext = static_cast<ModulationInfo&> (r.getEnvelopeList());

    EXPECT_EQ (&r.getModulationList(), list);
    EXPECT_EQ (r.getModulationInfo().getModulationList(), list);
    EXPECT_EQ (envelopeContext.getModulationList(), list);
    EXPECT_EQ (&list->getProcessingLock(), &r.getRenderLock());
    EXPECT_EQ (envelopeContext.getSourceLists(), r.getModulationInfo().getSourceLists())
        << "the envelope list offers each source list once, as the context does";

    auto* lfo = add (r.getLFOList());
    auto* env = addEnvelope (r);
    auto* cc74 = r.getMidiSources().getMidiSourceSet().getOrCreateController (74);
    auto* host = r.getHostModulationSources().getSource (3);
    auto viaContext = makeParameter ("cutoff");
    auto* sound = addSound (r);
    auto* segment = env->getSegment (0);
    ASSERT_NE (segment, nullptr);

    struct Case
    {
        const char* name;
        ModulationTarget* target;
        ModulationSource* source;
    };

    // The cases cover three ways into the same list: a free parameter set up from the context, the
    // segments of an envelope, and the parameters of a sound. Each must produce a connection
    // guarded by the render lock, because processSlice runs under that lock.
    const Case cases[] = {
        {"LFO through the context", viaContext.get(), lfo},
        {"envelope through the context", viaContext.get(), env},
        {"MIDI through the context", viaContext.get(), cc74},
        {"host through the context", viaContext.get(), host},
        {"LFO through the envelope list", &segment->time, lfo},
        {"MIDI through the envelope list", &segment->vol, cc74},
        {"LFO on a sound", &sound->getVoiceParameters().getPitch(), lfo},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* connection = c.target->createConnection (c.source, 0, nullptr);
        ASSERT_NE (connection, nullptr);
        EXPECT_TRUE (list->getTypedItems().contains (connection));
        EXPECT_EQ (&connection->getProcessingLock(), &r.getRenderLock());
    }

    // The parameter dies at the end of this test, while the sources live on until TearDown, so its
    // connections are removed first.
    viaContext->removeAllConnections (nullptr);
}

TEST_F (SamplerResourcesTest, theElementHoldsTheSourceSetThenVoiceGroupsThenSoundList)
{
    auto& r = *resources;
    add (r.getLFOList());
    addEnvelope (r);
    addSound (r);

    juce::XmlElement sourcesOnly ("sources");
    // The qualified call runs only the base class's writer, so the expected tags come from the
    // code and need no list here. The resources' own two tags are then appended in the order they
    // must follow.
    r.ClassicModulationSources::writeXml (&sourcesOnly, XmlFlags::fullState);
    juce::StringArray expected;
    for (auto* child : sourcesOnly.getChildIterator())
        expected.add (child->getTagName());
    expected.addArray (juce::StringArray{"voicegroups", "soundlist"});

    const auto state = stateOf (r);
    ASSERT_EQ (state->getNumChildElements(), 1);
    auto* element = state->getChildByName ("samplerresources");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "samplerresources");
    EXPECT_EQ (element->getStringAttribute ("id"), r.getId().toString());

    juce::StringArray tags;
    for (auto* child : element->getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (tags, expected);
    // Guards the comparison above against being hollow: if the base class wrote nothing, only the
    // two appended tags would be expected.
    EXPECT_GE (expected.size(), 4);
}

TEST_F (SamplerResourcesTest, aRoundTripKeepsSoundsGroupsConnectionsAndIds)
{
    auto& r = *resources;
    auto* lfo = add (r.getLFOList());
    auto* cc74 = r.getMidiSources().getMidiSourceSet().getOrCreateController (74);
    auto* sound = addSound (r);
    sound->setName ("kick", false);
    sound->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr);
    sound->getVoiceParameters().getOwnVolume().createConnection (cc74, 0, nullptr);
    auto* group = addGroup (r, 5);
    const auto state = stateOf (r);

    // Both resources live on one frame at the same time with the same ids, so the restored
    // connections have to find the sources in their own lists. The lookups below therefore use the
    // restored LFO and controller, never the originals.
    SamplerResources restored (&frame);
    restored.loadFromXml (state.get(), XmlFlags::fullState, nullptr);

    EXPECT_EQ (restored.getId(), r.getId());
    EXPECT_EQ (restored.getFlags(), XmlFlags::idle);
    auto& copy = onlySound (restored);
    EXPECT_EQ (copy.getId(), sound->getId());
    EXPECT_EQ (copy.getName(), "kick");

    ASSERT_EQ (restored.getVoiceGroups().getTypedItems().size(), r.getVoiceGroups().getTypedItems().size());
    // The group added last is compared, as the first is the one that any new resources have.
    auto* groupCopy = restored.getVoiceGroups().getTypedItems().getLast();
    EXPECT_EQ (groupCopy->getId(), group->getId());
    EXPECT_EQ (groupCopy->getVoiceLimit(), 5);

    ASSERT_EQ (restored.getLFOList().getNumSources(), 1);
    EXPECT_EQ (restored.getLFOList().getSource (0)->getId(), lfo->getId());
    auto* lfoConnection =
        copy.getVoiceParameters().getPitch().findConnection (restored.getLFOList().getSource (0), 0);
    auto* ccConnection = copy.getVoiceParameters().getOwnVolume().findConnection (
        restored.getMidiSources().getMidiSourceSet().findController (74), 0);
    EXPECT_NE (lfoConnection, nullptr);
    EXPECT_NE (ccConnection, nullptr);
    EXPECT_TRUE (allJoinedToHeldSources (restored, copy.getVoiceParameters().getPitch()));
    EXPECT_EQ (restored.getSoundModulationList().getNumPendingTargets(), 0);
}

TEST_F (SamplerResourcesTest, connectionsToSourcesReadLaterResolveOnceReadingIsComplete)
{
    auto& r = *resources;
    auto* lfo = add (r.getLFOList());
    auto* env = addEnvelope (r);
    auto* follower = add (r.getFollowerList());
    // The connections are checked as they are made, since a failure here would otherwise look like
    // a failure to restore them.
    ASSERT_NE (env->getSegment (0)->time.createConnection (lfo, 0, nullptr), nullptr);
    ASSERT_NE (env->getSegment (0)->vol.createConnection (follower, 0, nullptr), nullptr);
    addSound (r)->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr);
    const auto state = stateOf (r);

    SamplerResources restored (&frame);
    restored.loadFromXml (state.get(), XmlFlags::fullState, nullptr);

    auto* envCopy = dynamic_cast<FlexibleEnvelope*> (restored.getEnvelopeList().getSource (0));
    ASSERT_NE (envCopy, nullptr);
    auto* lfoCopy = restored.getLFOList().getSource (0);
    EXPECT_NE (envCopy->getSegment (0)->time.findConnection (lfoCopy, 0), nullptr)
        << "the envelope is read before the LFOs";
    EXPECT_NE (envCopy->getSegment (0)->vol.findConnection (restored.getFollowerList().getSource (0), 0),
               nullptr)
        << "and before the followers";
    EXPECT_NE (onlySound (restored).getVoiceParameters().getPitch().findConnection (lfoCopy, 0), nullptr);
    EXPECT_EQ (restored.getSoundModulationList().getNumPendingTargets(), 0);
}

// A state read over sources with the same ids (a project loaded again) or a preset whose
// connections embed their sources: the sounds must join what the lists have just read.
TEST_F (SamplerResourcesTest, statesReadOverTheirOwnSourcesKeepEverySoundConnection)
{
    struct Case
    {
        const char* name;
        int flags;
        int reads;
    };

    // Both cases read twice. The first read replaces the sources made by hand, the second replaces
    // those that the first one made, each time with the same ids.
    for (const auto& c : {Case{"full state read twice", XmlFlags::fullState, 2},
                          Case{"preset with embedded sources", XmlFlags::preset, 2}})
    {
        SCOPED_TRACE (c.name);
        SamplerResources r (&frame);
        auto* lfo = add (r.getLFOList());
        auto* cc74 = r.getMidiSources().getMidiSourceSet().getOrCreateController (74);
        auto* sound = addSound (r);
        ASSERT_NE (sound->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr), nullptr);
        ASSERT_NE (sound->getVoiceParameters().getOwnPan().createConnection (cc74, 0, nullptr), nullptr);
        const auto state = stateOf (r, c.flags);

        for (int read = 0; read < c.reads; ++read)
        {
            SCOPED_TRACE (read);
            r.loadFromXml (state.get(), c.flags, nullptr);
            // Replaced sounds and sources wait for deletion, so they are swept before anything is
            // checked. A connection that still leaned on one of them could otherwise pass
            // unnoticed.
            DeferredDeleter::getInstance()->sweep();

            // Fetched again after every read because reading replaces the sound; the pointer from
            // the setup is not used past the first read.
            auto& now = onlySound (r);
            auto& pitch = now.getVoiceParameters().getPitch();
            auto& pan = now.getVoiceParameters().getOwnPan();
            ASSERT_EQ (pitch.getConnections().size(), 1);
            ASSERT_EQ (pan.getConnections().size(), 1);
            EXPECT_TRUE (allJoinedToHeldSources (r, pitch));
            EXPECT_TRUE (allJoinedToHeldSources (r, pan));
            EXPECT_EQ (pan.getConnections()[0]->getSource(),
                       r.getMidiSources().getMidiSourceSet().findController (74));
            EXPECT_EQ (r.getSoundModulationList().getNumPendingTargets(), 0);
            // The two are the pitch and the pan connection. If those of the replaced sound stayed
            // in the list, it would hold four.
            EXPECT_EQ (r.getSoundModulationList().getTypedItems().size(), 2)
                << "the replaced sound's connections leave the list with their ends";
        }
    }
}

// Outside bytes the guarded reader refuses never reach the resources; a state without their
// element leaves every list as it was.
TEST_F (SamplerResourcesTest, aStateWithoutTheElementOrRefusedByTheGuardedReaderChangesNothing)
{
    auto& r = *resources;
    auto* lfo = add (r.getLFOList());
    auto* sound = addSound (r);
    sound->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr);
    addGroup (r, 3);
    const auto before = stateOf (r);

    std::string deep;
    // Opens two levels more than the reader allows, on top of the instrument element around them.
    for (int i = 0; i < GuardedReader::maxDepth + 2; ++i)
        deep += "<a>";
    // Written on one line and without the XML header, so that the element can be set into another
    // document. The refused cases carry this real content, so a reader that let them through would
    // hand the resources something to load.
    const std::string inner = before->getFirstChildElement()
                                  ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  .toStdString();

    struct Case
    {
        const char* name;
        std::string bytes;
        bool parses;
    };

    // The byte 0xFF occurs nowhere in valid UTF-8, so one of them in an attribute is enough to
    // have the document refused.
    const Case cases[] = {
        {"no resources element", "<instrument><other/></instrument>", true},
        {"nested too deep", "<instrument>" + inner + deep, false},
        {"with a DOCTYPE", "<!DOCTYPE instrument><instrument>" + inner + "</instrument>", false},
        {"not UTF-8", "<instrument a=\"\xff\">" + inner + "</instrument>", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        const auto document = GuardedReader::parseXml (c.bytes.data(), c.bytes.size(), &error);
        EXPECT_EQ (document != nullptr, c.parses) << error;

        // For the refused cases the document is null, and loading from null must change nothing
        // either.
        r.loadFromXml (document.get(), XmlFlags::fullState, nullptr);
        // With false the order of the attributes counts too, which makes this a strict comparison.
        // The pointer check after it catches a sound that was replaced by an equal one.
        EXPECT_TRUE (stateOf (r)->isEquivalentTo (before.get(), false));
        EXPECT_EQ (r.getSoundList().getTypedItems().getFirst(), sound);
        EXPECT_NE (sound->getVoiceParameters().getPitch().findConnection (lfo, 0), nullptr);
    }
}

TEST_F (SamplerResourcesTest, aConnectionToAMissingSourceStaysPending)
{
    auto& r = *resources;
    auto* lfo = add (r.getLFOList());
    addSound (r)->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr);
    auto state = stateOf (r);

    // The LFO list's element goes: the sound's connection names a source no list holds.
    auto* element = state->getChildByName ("samplerresources");
    // The flag deletes the element as well as taking it out of its parent.
    element->removeChildElement (element->getChildByName (r.getLFOList().getTagName()), true);

    SamplerResources restored (&frame);
    restored.loadFromXml (state.get(), XmlFlags::fullState, nullptr);
    auto& pitch = onlySound (restored).getVoiceParameters().getPitch();
    // A missing source is no error: the target has no connection, but it keeps what it read and
    // stays queued for a later attempt.
    EXPECT_TRUE (pitch.getConnections().isEmpty());
    EXPECT_NE (pitch.getPendingModulations(), nullptr);
    EXPECT_TRUE (restored.getSoundModulationList().isQueued (&pitch));

    // The source arriving later (a preset of LFOs) lets it resolve.
    auto lfos = std::make_unique<juce::XmlElement> ("holder");
    r.getLFOList().addToXml (lfos.get(), XmlFlags::fullState);
    restored.getLFOList().loadFromXml (lfos.get(), XmlFlags::fullState, nullptr);
    // Reading the LFO list by itself is followed by an explicit resolve. The LFO comes back with
    // its old id, so the waiting connection can find it.
    restored.getSoundModulationList().resolvePendingTargets (XmlFlags::fullState, nullptr);
    EXPECT_NE (pitch.findConnection (restored.getLFOList().getSource (0), 0), nullptr);
}

TEST_F (SamplerResourcesTest, setHistoryReachesHubLfosEnvelopesSoundsAndGroups)
{
    auto& r = *resources;
    OrboHistory history;
    r.setHistory (&history);

    EXPECT_EQ (r.getHistory(), &history);
    // The lists are held by their common base type so that one loop can check them all, with the
    // name shown when one fails.
    const std::pair<const char*, AudioItemList*> lists[] = {
        {"MIDI sources", &r.getMidiSources().getMidiSourceSet()},
        {"LFOs", &r.getLFOList()},
        {"envelopes", &r.getEnvelopeList()},
        {"followers", &r.getFollowerList()},
        {"sounds", &r.getSoundList()},
        {"voice groups", &r.getVoiceGroups()},
    };
    for (const auto& [name, list] : lists)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (list->getHistory(), &history);
    }
    EXPECT_EQ (r.getMidiSources().getHistory(), &history);

    // A new source made without a component to find a history from is undoable in this one.
    ASSERT_NE (r.getLFOList().createDefaultSource (nullptr), nullptr);
    ASSERT_NE (r.getEnvelopeList().createDefaultSource (nullptr), nullptr);
    EXPECT_TRUE (history.canUndo());
    // A single undo takes back both new sources, so the sum of the two lists drops to 0.
    history.undo();
    EXPECT_EQ (r.getLFOList().getNumSources() + r.getEnvelopeList().getNumSources(), 0);

    // The history is local to this test and is destroyed before the resources, so they must let go
    // of it here.
    r.setHistory (nullptr);
    EXPECT_EQ (r.getSoundList().getHistory(), nullptr);
}

TEST_F (SamplerResourcesTest, processSliceRendersSourcesAndScratchOutputWithoutAllocating)
{
    auto& r = *resources;
    auto* sound = addSound (r, rampFile ("scratch.wav", 44100));
    sound->getMode().setValue (3.0);
    sound->getScratchMarker().setPosition (true, 0.5);
    sound->getCrossfade().setValue (0.1);
    auto* muted = addSound (r, rampFile ("muted.wav", 1000));
    muted->getMode().setValue (3.0);
    muted->getCrossfade().setValue (0.01);
    muted->setMuted (true);

    auto* lfo = dynamic_cast<LFO*> (add (r.getLFOList()));
    auto target = makeParameter ("cutoff");
    auto* connection = target->createConnection (lfo, 0, nullptr);
    ASSERT_NE (connection, nullptr);

    r.prepare (512, 44100.0);
    // A crossfade of 0.1 seconds at 44100 gives a window of 4410 frames. This is checked after
    // prepare, which supplies the rate.
    ASSERT_EQ (sound->getScratchWindowFrames(), 4410);
    sound->setScratchPosition (0.5);
    const auto position = transport();

    int allocations = 0;
    {
        const juce::ScopedLock rl (r.getRenderLock());
        // Created after the lock is taken, so that only the slices are counted. The count is
        // copied out before the scope ends, which keeps the allocations of the test macros out of
        // it.
        AllocationCounter counter;
        for (int block = 0; block < 200; ++block)
            r.processSlice (block % 2 == 0 ? 512 : 100, position);
        allocations = counter.getCount();
    }
    EXPECT_EQ (allocations, 0);

    // Blocks alternate between 512 and 100 frames, and the last of the 200 has the odd index 199,
    // so the last slice has 100 frames. Index 99 below is therefore the final frame rendered.
    ASSERT_EQ (sound->getScratchFrames(), 100);
    const double centre = secondLane (sound->getScratchOutput()[99]);
    // The marker at 0.5 of 44100 frames is frame 22050. The window of 4410 frames starts half its
    // length earlier, at 19845, and its middle lies 2205 frames further on, at 22050 again.
    EXPECT_NEAR (centre, rampLeft (22050 - 2205 + 2205), 3.0) << "the wheel's middle is the window's middle";
    EXPECT_EQ (muted->getScratchFrames(), 0) << "a muted sound is not scratched";
    EXPECT_GT (lfo->buffer.size, 0);

    r.releaseResources();
    target->removeAllConnections (nullptr);
}

TEST_F (SamplerResourcesTest, anEnvelopesVoiceRendererSetsItsEndedFlagAndItsMonoRendererDoesNot)
{
    auto& r = *resources;
    r.prepare (512, 48000.0);
    auto* env = dynamic_cast<FlexibleEnvelope*> (add (r.getEnvelopeList()));
    // The envelope was added after the resources were prepared, so it is prepared on its own.
    env->prepare (512, 48000.0);
    env->addNode (false, nullptr, 0.0f, 0.5f);
    env->addNode (false, nullptr, 1.0f, 1.0f);
    auto target = makeParameter ("cutoff");
    ASSERT_NE (target->createConnection (env, 0, nullptr), nullptr);

    auto& mono = env->getMonoRenderer();
    mono.start();
    // Steps of 512 up to 48001 make 94 calls and 48128 frames, just over the one second that 48000
    // frames last, so the envelope is surely past its end.
    for (int done = 0; done < 48001; done += 512)
        mono.render (512, 0, nullptr);
    ASSERT_TRUE (mono.isFinished());
    EXPECT_FALSE (env->isEnded()) << "the mono renderer speaks for no voice";

    std::unique_ptr<ModulationSourceRenderer> voice (env->createRenderer());
    voice->start();
    voice->render (512, 0, nullptr);
    // After the first 512 frames the voice is still inside the envelope. The loop below goes on
    // from there and reaches the same 48128 frames in total.
    EXPECT_FALSE (env->isEnded());
    for (int done = 512; done < 48001; done += 512)
        voice->render (512, 0, nullptr);
    EXPECT_TRUE (env->isEnded());

    // The flag follows the voice rendered last.
    std::unique_ptr<ModulationSourceRenderer> next (env->createRenderer());
    next->start();
    // The earlier voice has ended and still exists, but 64 frames of a new one are enough to clear
    // the flag. Code that wants the state of a certain voice has to read the flag right after
    // rendering that voice.
    next->render (64, 0, nullptr);
    EXPECT_FALSE (env->isEnded());

    auto* lfo = add (r.getLFOList());
    // Set by hand so that the false expected below must come from rendering the voice and not from
    // the flag's starting value.
    lfo->setEnded (true);
    std::unique_ptr<ModulationSourceRenderer> lfoVoice (lfo->createRenderer());
    lfoVoice->start();
    lfoVoice->render (64, 0, nullptr);
    EXPECT_FALSE (lfo->isEnded());

    target->removeAllConnections (nullptr);
}

TEST_F (SamplerResourcesTest, theLayersSeamServesTheResourcesOwnParts)
{
    auto& r = *resources;
    NodeStandIn seam (r, frame);

    EXPECT_EQ (&seam.getRenderLock(), &r.getRenderLock());
    EXPECT_EQ (seam.getVoiceGroups(), &r.getVoiceGroups());
    EXPECT_EQ (seam.getModulationList(), &r.getSoundModulationList());
    EXPECT_EQ (seam.getModulationContext(), &r.getModulationInfo());
    EXPECT_EQ (seam.getEnvelopeList(), &r.getEnvelopeList());
    EXPECT_EQ (seam.getLfoList(), &r.getLFOList());
    EXPECT_EQ (seam.getSoundList(), &r.getSoundList());
    EXPECT_FALSE (r.getVoiceGroups().getTypedItems().isEmpty()) << "layers find a group from the start";

    const auto made = seam.createSoundsFromFiles (
        {rampFile ("a.wav", 100).getFullPathName(), rampFile ("b.wav", 100).getFullPathName()}, nullptr);
    ASSERT_EQ (made.size(), 2);
    // The sounds come back in the reverse of the order in which the files were given, so code that
    // pairs files with sounds must not match them by index.
    EXPECT_EQ (made[0]->getName(), "b");
    EXPECT_EQ (made[1]->getName(), "a");
    EXPECT_EQ (r.getSoundList().getTypedItems().size(), 2);

    auto provider = seam.createSoundSourceProvider();
    auto* sampler = dynamic_cast<SamplerSoundSourceProvider*> (provider.get());
    ASSERT_NE (sampler, nullptr);
    sampler->getSoundClient().setItem (made[1], nullptr);
    EXPECT_EQ (sampler->getSound(), made[1]);

    // A layer made on the seam plays through sampler settings whose connections join the list.
    auto* lfo = add (r.getLFOList());
    {
        // The layer lives only in this block. Each parameter drops its connections inside the
        // loop, before the layer and its provider are destroyed, and the sweep afterwards clears
        // what was left for deferred deletion.
        SoundSetup layer (seam);
        ASSERT_NE (dynamic_cast<SamplerSoundSourceProvider*> (&layer.getProvider()), nullptr);
        for (auto* parameter : {&layer.getProvider().getVolume(), &layer.getProvider().getTune()})
        {
            auto* connection = parameter->createConnection (lfo, 0, nullptr);
            ASSERT_NE (connection, nullptr);
            EXPECT_TRUE (r.getSoundModulationList().getTypedItems().contains (connection));
            parameter->removeAllConnections (nullptr);
        }
    }
    DeferredDeleter::getInstance()->sweep();
}
