#include "PlayerFixtures.h"
#include "instrument/SamplerSoundSourceProviderUI.h"

#include "Orbolib/core/ModulationSource.h"

using namespace soundFixtures;
using namespace playerFixtures;

namespace
{
class SamplerSoundSourceProviderTest : public SoundTestBase
{
protected:
    static juce::StringArray childTags (const juce::XmlElement& e)
    {
        juce::StringArray tags;
        for (auto* child : e.getChildIterator())
            tags.add (child->getTagName());
        return tags;
    }

    static std::unique_ptr<juce::XmlElement> stateOf (SamplerSoundSourceProvider& p,
                                                      int flags = XmlFlags::fullState)
    {
        auto e = std::make_unique<juce::XmlElement> ("soundsetup");
        p.writeXml (e.get(), flags);
        return e;
    }

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };
};
} // namespace

//==============================================================================
TEST_F (SamplerSoundSourceProviderTest, theFourParametersInTheirOrderWithTheirModulationFlags)
{
    PlayerRig rig;
    auto& p = rig.provider;

    EXPECT_EQ (p.getNumParameters(), 4);
    EXPECT_EQ (p.getParameter (0)->getName(), "vol");
    EXPECT_EQ (p.getParameter (1)->getName(), "pan");
    EXPECT_EQ (p.getParameter (2)->getName(), "tun");
    EXPECT_EQ (p.getParameter (3)->getName(), "sampleStart");
    EXPECT_EQ (p.getParameter (4), nullptr);
    EXPECT_EQ (p.getParameter (-1), nullptr);
    EXPECT_EQ (p.getParameter (3), &p.getSampleStart());
    EXPECT_EQ (p.getParameter (0), &p.getVolume());

    struct Case
    {
        Parameter* parameter;
        bool baseAdditive, connectionsAdditive;
        float depthMin, depthMax;
    };

    const Case cases[] = {
        {&p.getVolume(), false, false, -1.0f, 1.0f},
        {&p.getPan(), true, true, -2.0f, 2.0f}, // the pan parameter's own range
        {&p.getTune(), true, true, -127.0f, 127.0f},
        {&p.getSampleStart(), true, false, 0.0f, 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter->getName());
        EXPECT_EQ (c.parameter->isBaseAdditive(), c.baseAdditive);
        EXPECT_EQ (c.parameter->areConnectionsAdditive(), c.connectionsAdditive);
        EXPECT_EQ (c.parameter->getDepthMin(), c.depthMin);
        EXPECT_EQ (c.parameter->getDepthMax(), c.depthMax);
        EXPECT_TRUE (c.parameter->isPolyphonic());
        EXPECT_EQ (c.parameter->getModulationList(), &rig.rig.list) << "the context reached it";
    }

    EXPECT_EQ (p.getTune().getDepthDefault(), 12.0f);
    EXPECT_EQ (p.getSampleStart().getIconName(), "phase");
    EXPECT_EQ (p.getSoundLock().getIconName(), "lock");
    EXPECT_FALSE (p.getSoundLock().isOn());
    EXPECT_EQ (p.getSound(), nullptr);
    EXPECT_EQ (p.getTagName(), "samplersoundsourceprovider");
    std::unique_ptr<juce::Component> ui (p.createUI());
    EXPECT_NE (dynamic_cast<SamplerSoundSourceProviderUI*> (ui.get()), nullptr);
}

TEST_F (SamplerSoundSourceProviderTest, writesTheParametersThenTheSoundAndNeverLocked)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 100));
    rig.provider.getSoundLock().setValue (1.0);

    for (const int flags : {XmlFlags::fullState, XmlFlags::preset})
    {
        const auto state = stateOf (rig.provider, flags);
        EXPECT_EQ (childTags (*state),
                   juce::StringArray ({"volparameter", "panparameter", "samplestartparameter", "tunparameter",
                                       "briskosoundclient"}));
        EXPECT_FALSE (state->toString().containsIgnoreCase ("locked"));
        EXPECT_EQ (state->getChildByName ("volparameter")->getStringAttribute ("type"), "parameter");
    }

    // After saving and loading it is off.
    PlayerRig other;
    other.provider.readXml (stateOf (rig.provider).get(), XmlFlags::fullState, nullptr);
    EXPECT_FALSE (other.provider.getSoundLock().isOn());
}

TEST_F (SamplerSoundSourceProviderTest, aRoundTripKeepsValuesAndTheSound)
{
    PlayerRig rig;
    auto& sound = rig.addSound (rampFile ("ramp.wav", 100));
    rig.provider.getVolume().setValue (-6.0);
    rig.provider.getPan().setValue (0.25);
    rig.provider.getTune().setValue (-7.0);
    rig.provider.getSampleStart().setValue (0.75);
    const auto state = stateOf (rig.provider);

    SamplerSoundSourceProvider copy (rig.sounds);
    copy.readXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (copy.getVolume().getValue(), -6.0);
    EXPECT_EQ (copy.getPan().getValue(), 0.25);
    EXPECT_EQ (copy.getTune().getValue(), -7.0);
    EXPECT_EQ (copy.getSampleStart().getValue(), 0.75);
    EXPECT_EQ (copy.getSound(), &sound);
    EXPECT_EQ (rig.sounds.size(), 1);

    // A missing child leaves its parameter as it is.
    state->removeChildElement (state->getChildByName ("panparameter"), true);
    copy.getPan().setValue (-0.5);
    copy.readXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (copy.getPan().getValue(), -0.5);
}

TEST_F (SamplerSoundSourceProviderTest, lockedKeepsTheSoundWhenAPresetIsRead)
{
    PlayerRig rig;
    auto& kept = rig.addSound (rampFile ("kept.wav", 100));
    const auto keptState = kept.createXml();
    kept.writeXml (keptState.get(), XmlFlags::fullState);

    PlayerRig other;
    other.addSound (rampFile ("other.wav", 200), soundXml (0.0f, 1.0f, 0.0f, 1.0f, 2, true, 0.5));
    other.provider.getVolume().setValue (-12.0);
    const auto preset = stateOf (other.provider, XmlFlags::preset);

    rig.provider.getSoundLock().setValue (1.0);
    rig.provider.readXml (preset.get(), XmlFlags::preset, nullptr);
    EXPECT_EQ (rig.provider.getVolume().getValue(), -12.0) << "the parameters change";
    EXPECT_EQ (rig.provider.getSound(), &kept);
    EXPECT_EQ (rig.sounds.size(), 1);
    EXPECT_FALSE (kept.getReversed().isOn()) << "the sound is not touched";

    auto after = kept.createXml();
    kept.writeXml (after.get(), XmlFlags::fullState);
    EXPECT_TRUE (after->isEquivalentTo (keptState.get(), false));

    rig.provider.getSoundLock().setValue (0.0);
    rig.provider.readXml (preset.get(), XmlFlags::preset, nullptr);
    EXPECT_NE (rig.provider.getSound(), &kept) << "unlocked, the preset's sound comes in";
    ASSERT_NE (rig.provider.getSound(), nullptr);
    EXPECT_TRUE (rig.provider.getSound()->getReversed().isOn());
}

TEST_F (SamplerSoundSourceProviderTest, flagsThreeGiveTheSoundTheSettingsAndKeepItsSampleAndName)
{
    for (const bool locked : {false, true})
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("kept.wav", 300));
        sound.setName ("kick", true);
        const auto id = sound.getId();
        rig.provider.getSoundLock().setValue (locked ? 1.0 : 0.0);

        PlayerRig templ;
        templ.addSound (rampFile ("template.wav", 900), soundXml (0.0f, 1.0f, 0.25f, 0.5f, 1, true, 0.5));
        templ.provider.getPan().setValue (0.5);
        const auto state = stateOf (templ.provider, XmlFlags::preset);

        rig.provider.readXml (state.get(), XmlFlags::soundSetupPreset, nullptr);
        EXPECT_EQ (rig.provider.getSound(), &sound);
        EXPECT_EQ (rig.sounds.size(), 1);
        EXPECT_EQ (sound.getMode().getMode(), PlayMode::loop);
        EXPECT_TRUE (sound.getReversed().isOn());
        EXPECT_EQ (sound.getName(), "kick");
        EXPECT_EQ (sound.getSample().getFile().getFileName(), "kept.wav");
        EXPECT_EQ (sound.getPlayRecord().totalFrames, 300);
        EXPECT_NE (sound.getId(), id) << "a fresh id";
        EXPECT_EQ (rig.provider.getPan().getValue(), 0.5);
    }

    PlayerRig empty;
    PlayerRig templ;
    templ.addSound (rampFile ("template.wav", 900));
    empty.provider.readXml (stateOf (templ.provider).get(), XmlFlags::soundSetupPreset, nullptr);
    EXPECT_EQ (empty.provider.getSound(), nullptr) << "without a sound nothing is made";
    EXPECT_EQ (empty.sounds.size(), 0);
}

TEST_F (SamplerSoundSourceProviderTest, clearForRemovalTrashesOnlyASoundNoOtherLayerPlays)
{
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE (shared ? "another layer plays it" : "the only client");
        OrboHistory history;
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 100));
        SamplerSoundSourceProvider other (rig.sounds);
        if (shared)
            other.getSoundClient().setItem (&sound, nullptr);

        ASSERT_NE (rig.connect (rig.provider.getTune(), 1.0, 1.0), nullptr);
        ASSERT_NE (rig.connectConstant (rig.provider.getVolume(), 1.0f, 1.0), nullptr);

        history.beginNewTransaction();
        rig.provider.removeAllModulations (&history);
        EXPECT_TRUE (rig.provider.getTune().getConnections().isEmpty());
        EXPECT_TRUE (rig.provider.getVolume().getConnections().isEmpty());
        EXPECT_EQ ((rig.sounds.indexOf (&sound) >= 0), shared);
        if (shared)
            EXPECT_EQ (other.getSound(), &sound);

        history.undoLast();
        EXPECT_EQ (rig.provider.getTune().getConnections().size(), 1);
        EXPECT_EQ (rig.provider.getVolume().getConnections().size(), 1);
        EXPECT_TRUE ((rig.sounds.indexOf (&sound) >= 0));
        EXPECT_EQ (rig.provider.getSound(), &sound);
    }
}

TEST_F (SamplerSoundSourceProviderTest, aChangedSoundIsAnnouncedAndSelectable)
{
    PlayerRig rig;
    Counter counter;
    rig.provider.addChangeListener (&counter);
    auto& sound = rig.addSound (rampFile ("ramp.wav", 100));
    EXPECT_TRUE (pumpUntil ([&] { return counter.count > 0; }, 2000));
    rig.provider.removeChangeListener (&counter);

    rig.provider.showSelection();
    EXPECT_TRUE (sound.isSelected());

    auto player = rig.provider.createSource (nullptr);
    EXPECT_TRUE (player->isPlaying()) << "createSource starts the new player";
    EXPECT_FALSE (rig.provider.createSoundSource()->isPlaying());
}

//==============================================================================
TEST_F (SamplerSoundSourceProviderTest, damagedRestoredValuesStayAsReadAndActClamped)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 1000));
    auto state = stateOf (rig.provider);

    struct Value
    {
        const char* tag;
        double stored;
    };

    // In the parameters' index order.
    const Value values[] = {{"volparameter", 1.0e9},
                            {"panparameter", -7.0},
                            {"tunparameter", 1.0e6},
                            {"samplestartparameter", 9.0}};
    for (const auto& v : values)
        state->getChildByName (v.tag)->setAttribute ("value", v.stored);

    rig.provider.readXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.provider.getTune().getValue(), 48.0)
        << "the parameter takes a read value within its range";

    // Values stored as read (the list-form restore keeps them) act clamped all the same.
    for (int i = 0; i < 4; ++i)
    {
        restoreRaw (*rig.provider.getParameter (i), values[i].stored);
        EXPECT_EQ (rig.provider.getParameter (i)->getValue(), values[i].stored) << values[i].tag;
    }

    auto player = rig.provider.createSource (nullptr);
    EXPECT_FLOAT_EQ (player->getConstant (SamplerSoundSource::tuneCurve), 48.0f);
    EXPECT_FLOAT_EQ (player->getConstant (SamplerSoundSource::panCurve), -1.0f);
    EXPECT_FLOAT_EQ (player->getConstant (SamplerSoundSource::sampleStartCurve), 1.0f);
    EXPECT_NEAR (player->getConstant (SamplerSoundSource::volumeCurve), std::pow (10.0, 128.0 / 20.0), 10.0);
    EXPECT_DOUBLE_EQ (player->getPosition(), 999.0) << "sample start 1 starts at the last frame";

    const auto r = renderFrames (*player, 64);
    EXPECT_TRUE (r.ended);
    for (int k = 0; k < 64; ++k)
        ASSERT_TRUE (std::isfinite (r.first (k)) && std::isfinite (r.second (k)));

    EXPECT_EQ (r.first (0), 0.0) << "pan -1 silences the first value";
}

TEST_F (SamplerSoundSourceProviderTest, nothingOrJunkChangesNothingAndAMissingSourceStaysPending)
{
    PlayerRig rig;
    auto& sound = rig.addSound (rampFile ("ramp.wav", 100));
    rig.provider.getVolume().setValue (-3.0);
    const auto before = stateOf (rig.provider);

    rig.provider.readXml (nullptr, XmlFlags::fullState, nullptr);
    auto junk = juce::parseXML ("<soundsetup><volparameter/><x/><tunparameter value=\"zz\"/></soundsetup>");
    ASSERT_NE (junk, nullptr);
    rig.provider.readXml (junk.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.provider.getVolume().getValue(), -3.0);
    EXPECT_TRUE (stateOf (rig.provider)->isEquivalentTo (before.get(), false))
        << "the parameters keep their names and values";

    // A reference to no sound of the pool that embeds none leaves the reference empty.
    auto unknown = juce::parseXML ("<soundsetup><briskosoundclient refid=\"nope\"/></soundsetup>");
    rig.provider.readXml (unknown.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.provider.getSound(), nullptr);
    EXPECT_EQ (rig.sounds.size(), 1);
    EXPECT_EQ (rig.sounds.getItem (0), &sound);

    // A state whose connection names a source this instrument lacks.
    PlayerRig other;
    ASSERT_NE (other.connect (other.provider.getTune(), 1.0, 1.0), nullptr);
    const auto withConnection = stateOf (other.provider);

    rig.provider.readXml (withConnection.get(), XmlFlags::fullState, nullptr);
    EXPECT_TRUE (rig.provider.getTune().getConnections().isEmpty());
    EXPECT_NE (rig.provider.getTune().getPendingModulations(), nullptr);
}
