/*
 * Checks the pool of sounds as a model, without an editor: drops, muting, reading from XML, import
 * from files, locks and undo. The tests fill a list with sounds made from temporary ramp files and
 * compare its order and its active sounds after each change. Some effects come late: the active
 * sounds follow a mute only once messages have run, and a replaced sound is deleted by the
 * deferred deleter's sweep. The last test is about a sound's modulation list and the order in
 * which it calls its listeners.
 */
#include "SoundFixtures.h"

#include "instrument/SoundModulationList.h"

#include "Orbolib/core/HeldModifiers.h"

#include "fx/ChainTestTypes.h"

using namespace soundFixtures;

namespace
{
class SoundListTest : public SoundTestBase
{
protected:
    BriskoSound* addSound (const juce::String& name, int frames = 500)
    {
        // Joining the list without a history leaves nothing to undo, so a test's own history holds
        // only the steps it makes itself.
        auto* sound = new BriskoSound (rampFile (name, frames));
        sound->moveToList (&list, -1, nullptr);
        return sound;
    }

    // The sounds go before the cache is emptied.
    void TearDown() override
    {
        // No history is passed, so no trash keeps the sounds. The base class then sweeps the
        // deferred deletions before it purges the cache.
        list.clear (nullptr);
        SoundTestBase::TearDown();
    }

    // Before the list, which the sounds' locks must outlive.
    juce::CriticalSection renderLock, callbackLock;
    SoundList list;
};
} // namespace

TEST_F (SoundListTest, itsTagAndItemTypeNameTheSounds)
{
    // The list writes itself as a child of the element it is given, and the type attribute repeats
    // the tag.
    juce::XmlElement parent ("resources");
    list.addToXml (&parent, 0);
    ASSERT_NE (parent.getChildByName ("soundlist"), nullptr);
    EXPECT_EQ (parent.getChildByName ("soundlist")->getStringAttribute ("type"), "soundlist");
    EXPECT_EQ (list.getItemTypeName(), "briskosound");
}

TEST_F (SoundListTest, anAltDropCopiesAndAPlainDropMovesToTheEnd)
{
    auto* first = addSound ("a.wav");
    auto* second = addSound ("b.wav");
    OrboHistory history;

    {
        TestPayload payload (first, &history);
        // The third flag is alt. The override lasts to the end of the braces, so the second drop
        // below is a plain one.
        const HeldModifiers::Override alt ({false, false, true, false});
        list.loadDroppedPresets (0, 0, &payload);
    }

    ASSERT_EQ (list.getTypedItems().size(), 3);
    auto* copy = list.getTypedItems()[2];
    EXPECT_NE (copy, first);
    EXPECT_NE (copy->getId(), first->getId());
    // The copy has its own id but refers to the same sample file.
    EXPECT_EQ (copy->getSample().getFile(), first->getSample().getFile());

    {
        TestPayload payload (first, &history);
        list.loadDroppedPresets (0, 0, &payload);
    }

    // The list was first, second, copy. The plain drop takes first out and appends it, so the
    // count stays at three.
    EXPECT_EQ (list.getTypedItems(), juce::Array<BriskoSound*> ({second, copy, first}));
}

TEST_F (SoundListTest, aMutedSoundLeavesTheActiveSoundsAndIsNotScratched)
{
    auto* sound = addSound ("a.wav");
    // With this mode and crossfade the sound does render a scratch buffer, as the 64 frames at the
    // end show. The 0 found in between is therefore due to the muting.
    sound->getMode().setValue (3.0);
    sound->getCrossfade().setValue (0.01);
    ASSERT_EQ (list.getActiveItems(), juce::Array<BriskoSound*> ({sound}));

    sound->setMuted (true);
    // The active sounds are updated through the message queue, so rendering must wait until the
    // list is empty.
    ASSERT_TRUE (pumpUntil ([&] { return list.getActiveItems().isEmpty(); }));

    list.renderScratchBuffers (64);
    EXPECT_EQ (sound->getScratchFrames(), 0);

    sound->setMuted (false);
    ASSERT_TRUE (pumpUntil ([&] { return list.getActiveItems().size() == 1; }));
    list.renderScratchBuffers (64);
    EXPECT_EQ (sound->getScratchFrames(), 64);
}

TEST_F (SoundListTest, readingReplacesThePoolAndSkipsTheSelection)
{
    auto* old = addSound ("old.wav");
    // The weak reference tells whether the old sound was deleted without touching its memory.
    const juce::WeakReference<BriskoSound> oldRef (old);

    // The selection element stands between the two sounds, so a reader that took each child for a
    // sound would end up with three items.
    const auto text = "<soundlist type=\"soundlist\"><briskosound name=\"one\"/><selecteditems/>"
                      "<briskosound name=\"two\" loopmode=\"2\"/></soundlist>";
    // The list looks for its own tag inside the element it is given, so the text needs a parent
    // around it.
    auto state = juce::parseXML (juce::String ("<resources>") + text + "</resources>");
    list.loadFromXml (state.get(), XmlFlags::fullState, nullptr);
    // The replaced sound is only waiting for deletion until the sweep runs, and the weak reference
    // would still find it before that.
    DeferredDeleter::getInstance()->sweep();

    ASSERT_EQ (list.getTypedItems().size(), 2);
    EXPECT_EQ (list.getTypedItems()[0]->getName(), "one");
    EXPECT_EQ (list.getTypedItems()[1]->getName(), "two");
    EXPECT_EQ (list.getTypedItems()[1]->getMode().getMode(), PlayMode::pingPong);
    EXPECT_EQ (oldRef.get(), nullptr) << "the old pool is gone";
    EXPECT_EQ (list.getFlags(), XmlFlags::idle);
}

TEST_F (SoundListTest, soundsFromFilesArriveAtTheEndInReversePathOrder)
{
    auto* existing = addSound ("existing.wav");
    OrboHistory history;
    juce::StringArray paths;
    paths.add (rampFile ("kick.wav", 100).getFullPathName());
    paths.add (rampFile ("snare.wav", 200).getFullPathName());
    paths.add (rampFile ("hat.wav", 300).getFullPathName());

    // The three additions share one transaction, which is why a single undo removes them. The
    // existing sound was added without a history and stays.
    history.beginNewTransaction ("add sounds");
    const auto sounds = createSoundsFromFiles (paths, list, &history);

    ASSERT_EQ (sounds.size(), 3);
    EXPECT_EQ (sounds[0]->getName(), "hat");
    EXPECT_EQ (sounds[1]->getName(), "snare");
    EXPECT_EQ (sounds[2]->getName(), "kick");
    // The frame counts differ from file to file, so 100 shows that the last sound really holds the
    // data of kick.wav, the first path, and not just its name.
    EXPECT_EQ (sounds[2]->getPlayRecord().totalFrames, 100);
    EXPECT_EQ (list.getTypedItems(), juce::Array<BriskoSound*> ({existing, sounds[0], sounds[1], sounds[2]}));

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (list.getTypedItems(), juce::Array<BriskoSound*> ({existing}))
        << "one undo takes all three back";
}

TEST_F (SoundListTest, theListHandsItsLocksToItsSounds)
{
    auto* before = addSound ("a.wav");
    list.setLocks (&renderLock, &callbackLock);
    auto* after = addSound ("b.wav");

    // Addresses are compared, as the sounds must use the very same lock object. One sound was in
    // the list when the locks were set and the other joined later, so both ways of getting them
    // are covered.
    EXPECT_EQ (&before->getProcessingLock(), &renderLock);
    EXPECT_EQ (&after->getProcessingLock(), &renderLock);
    EXPECT_TRUE (after->getPlayRecord().hasData());
}

TEST_F (SoundListTest, aSoundInTheTrashGivesItsDataBackAndUndoBringsItBack)
{
    auto* sound = addSound ("a.wav");
    OrboHistory history;
    history.beginNewTransaction ("delete");
    // The trash list belongs to the history and keeps the sound alive, so the pointer stays valid
    // although the sound has given up its play data. Undo moves the same object back, and it has
    // its data again.
    sound->moveToList (&history.getTrashList(), -1, &history);

    EXPECT_FALSE (sound->getPlayRecord().hasData());
    EXPECT_TRUE (list.getActiveItems().isEmpty());

    EXPECT_TRUE (history.undo());
    EXPECT_TRUE (sound->getPlayRecord().hasData());
    EXPECT_EQ (list.getActiveItems(), juce::Array<BriskoSound*> ({sound}));
}

//==============================================================================
namespace
{
struct RecordingListener : public ModulationList::Listener
{
    RecordingListener (juce::StringArray& calls, const juce::String& n)
        : log (calls)
        , name (n)
    {
    }

    void modulationsChanged (ModulationList*) override { log.add (name); }

    // The listeners share one log by reference, so it shows the order of calls between them. It
    // must outlive them.
    juce::StringArray& log;
    juce::String name;
};
} // namespace

TEST (SoundModulationListTest, itsTagAndItsListenersLastFirstThenAChangeMessage)
{
    BriskoSoundModulationList modulations;
    juce::XmlElement parent ("resources");
    modulations.addToXml (&parent, 0);
    ASSERT_NE (parent.getChildByName ("briskosoundmodulationlist"), nullptr);
    EXPECT_EQ (parent.getChildByName ("briskosoundmodulationlist")->getStringAttribute ("type"),
               "briskosoundmodulationlist");

    juce::StringArray calls;
    RecordingListener first (calls, "first"), second (calls, "second");
    modulations.addListener (&first);
    modulations.addListener (&second);
    ChangeCounter changes (modulations);
    // Empties the counter, so that the later checks see only changes caused by the connection.
    changes.take();

    // The test keeps ownership: the list gets a raw pointer and gives it up in removeItem before
    // the connection is destroyed. Both ends may be null here because only the notifications
    // matter.
    auto connection = std::make_unique<ModulationConnection> (nullptr, nullptr);
    modulations.addItem (connection.get(), -1);
    EXPECT_EQ (calls, juce::StringArray ({"second", "first"}));
    // At least one message is required and more are accepted, whereas the direct listener calls
    // must match exactly.
    EXPECT_GE (changes.take(), 1);

    calls.clear();
    modulations.removeItem (connection.get());
    EXPECT_EQ (calls, juce::StringArray ({"second", "first"}));
    EXPECT_GE (changes.take(), 1);
}
