/*
 * Drives an AudioPart through load, prepare, release and restore. The rate ratio and the pitch
 * correction come from two inputs, the rate of the held data and the rate passed to prepareToPlay,
 * and fall back to 1 and 0 once there is no usable data. A file reference alone loads nothing: the
 * prepare requests the data. The parts reach process-wide singletons, which the fixture empties
 * after each test.
 */
#include "Orbolib/audiodata/AudioPart.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/ResourceManager.h"

#include "SampleFixtures.h"

#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
class AudioPartTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both singletons outlive a test, so records and parts left in them would show up in the
        // next one. TearDown runs before the fixture's members are destroyed, so they are emptied
        // while the temporary folder still exists.
        FindelFileList::getInstance()->clear();
        ResourceManager::getInstance()->purge();
    }

    TempFolder folder;
    ErrorCatcher errors;
};
} // namespace

TEST_F (AudioPartTest, theRateRatioPlaysTheDataAtItsOwnRate)
{
    AudioPart slot;
    // Before the first prepare the ratio is 0; the fallback of 1 appears only after a prepare or a
    // release.
    EXPECT_EQ (slot.getRateRatio(), 0.0);

    slot.setFile (folder.audio ("a.wav", makeSignal (2, 1000), 16, 44100.0), false, false);
    EXPECT_FALSE (slot.hasAudioDataPart());

    slot.prepareToPlay (512, 48000.0);
    ASSERT_TRUE (slot.hasAudioDataPart()) << "a prepare without data loads it";
    // 44100 / 48000 = 0.91875, and 12 * log2 (0.91875) = -1.46707, the same ratio in semitones.
    EXPECT_DOUBLE_EQ (slot.getRateRatio(), 0.91875);
    EXPECT_NEAR (slot.getPitchCorrection(), -1.46707, 1.0e-5);
    EXPECT_EQ (slot.getBlockSize(), 512);
    EXPECT_EQ (slot.getTotalLength(), 1000);
    EXPECT_EQ (slot.getSampleRate(), 44100.0);

    slot.releaseResources();
    EXPECT_FALSE (slot.hasAudioDataPart());
    EXPECT_EQ (slot.getRateRatio(), 1.0);
    EXPECT_EQ (slot.getPitchCorrection(), 0.0);
}

TEST_F (AudioPartTest, withoutDataTheRatioIsOneAndTheCorrectionZero)
{
    AudioPart slot;
    slot.prepareToPlay (256, 48000.0);
    EXPECT_FALSE (slot.hasAudioDataPart());
    EXPECT_EQ (slot.getRateRatio(), 1.0);
    EXPECT_EQ (slot.getPitchCorrection(), 0.0);
    EXPECT_EQ (slot.getTotalLength(), 0);
}

// Held data with rate 0 used to give ratio 0 and a correction of -inf.
TEST_F (AudioPartTest, dataWithoutARateCountsAsNoData)
{
    const auto garbage = folder.file ("garbage.wav");
    garbage.replaceWithText ("not audio");
    // Declared before the slot that takes it, so it is destroyed after the slot.
    AudioDataPart failed (garbage);
    failed.startLoading();
    ASSERT_EQ (failed.getSampleRate(), 0.0);

    AudioPart slot;
    slot.prepareToPlay (256, 48000.0);
    // The slot takes the data although its load failed, so the fallback has to depend on the rate
    // and not merely on data being held.
    EXPECT_TRUE (slot.acceptResource (&failed));
    EXPECT_EQ (slot.getRateRatio(), 1.0);
    EXPECT_EQ (slot.getPitchCorrection(), 0.0);
    EXPECT_EQ (errors.errors.size(), 1);
}

TEST_F (AudioPartTest, storesItsReferenceInsideAudioloop)
{
    const auto file = folder.audio ("a.wav", makeSignal (1, 700));
    AudioPart saved;
    saved.setFile (file, true, false);

    const auto xml = saved.createAudioLoopXml();
    EXPECT_EQ (xml->getTagName(), "audioloop");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "audiodataclient");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("path"), file.getFullPathName());

    AudioPart restored;
    restored.restoreFromXml (*xml);
    EXPECT_EQ (restored.getFile(), file);
    EXPECT_TRUE (restored.isMd5Known());
    EXPECT_FALSE (restored.hasAudioDataPart()) << "restoring requests nothing";

    restored.prepareToPlay (128, 44100.0);
    // The same pointer, not just equal content: saved still holds the part, and the second request
    // for the file gets that one.
    EXPECT_EQ (restored.getAudioDataPart(), saved.getAudioDataPart());
    EXPECT_EQ (restored.getRateRatio(), 1.0);

    // The generic persistence finds the client's element inside its own.
    AudioPart viaXmlAble;
    juce::XmlElement parent ("sound");
    auto* own = parent.createNewChildElement (viaXmlAble.getTagName());
    // addChildElement takes ownership, hence the release.
    own->addChildElement (saved.createClientXml().release());
    viaXmlAble.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (viaXmlAble.getFile(), file);
    EXPECT_EQ (viaXmlAble.getFlags(), XmlFlags::idle);
}
