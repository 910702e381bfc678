/*
 * Checks BriskoSound against ramp samples whose values reveal which frame and channel was read.
 * Settings enter through setters or through XML; either way they end in the play record that a
 * voice reads, and in scratch mode also in the window that renderScratch() interpolates. The tests
 * change a sound and then read its record, XML, loop view or undo history; where a chain render is
 * involved they pump messages until its progress reaches 1. Regions and markers are fractions of
 * the sample, while the record counts frames, with an inclusive last frame.
 */
#include "SoundFixtures.h"

#include "AllocationCounter.h"
#include "TestDataFolders.h"
#include "fx/ChainTestTypes.h"

#include "Orbolib/audiodata/CopyableUndoableAction.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HeldModifiers.h"

using namespace soundFixtures;

namespace
{
class SoundTest : public SoundTestBase
{
protected:
    /** A sound of a 1000-frame stereo ramp at 44.1 kHz. */
    std::unique_ptr<BriskoSound> makeSound (int frames = 1000, const juce::String& name = "ramp.wav")
    {
        auto sound = std::make_unique<BriskoSound> (rampFile (name, frames));
        sound->prepare (512, 44100.0);
        return sound;
    }

    /** An element that sets regions, mode, reversed and a raw x-fade, as a state would. */
    static juce::String soundXml (float rangeStart, float rangeLength, float loopStart, float loopLength,
                                  int mode, bool reversed, double crossfade, double marker = 0.0)
    {
        // Writes the values as they are, so out-of-range ones reach the sound without passing a
        // setter. The element has no audioloop child and so names no sample; the callers read it
        // with soundSetupPreset, which keeps the loaded one.
        return "<briskosound type=\"briskosound\" reversed=\"" + juce::String (reversed ? 1 : 0) +
               "\" loopmode=\"" + juce::String (mode) + "\"><parameter name=\"\" value=\"" +
               juce::String (marker) + "\"/><region start=\"" + juce::String (rangeStart) + "\" length=\"" +
               juce::String (rangeLength) + "\"/><loop start=\"" + juce::String (loopStart) + "\" length=\"" +
               juce::String (loopLength) + "\"/><parameter name=\"x-fadecrossfade\" value=\"" +
               juce::String (crossfade) + "\"/></briskosound>";
    }
};
} // namespace

//==============================================================================
TEST_F (SoundTest, aNewSoundIsNamedAfterItsFileAndStartsInShotMode)
{
    auto sound = makeSound();
    EXPECT_EQ (sound->getName(), "ramp");
    EXPECT_EQ (sound->getMode().getMode(), PlayMode::shot);
    EXPECT_FALSE (sound->getReversed().isOn());
    EXPECT_FALSE (sound->getPhaseFlip().isOn());
    EXPECT_EQ (sound->getPhaseFlip().getIconName(), "phaseFlip");
    EXPECT_EQ (sound->getCrossfade().getValue(), 0.0);
    // 3.0 is what a wheel amount of 0 maps to, even while the window is still empty.
    EXPECT_EQ (sound->getScratchPosition(), 3.0);
    EXPECT_EQ (sound->getRange().getName(), "range");
    EXPECT_EQ (sound->getLoopRegion().getName(), "loop");
    EXPECT_EQ (sound->getLoopView().getRegions(), juce::Array<Region*> ({&sound->getRange()}));
    EXPECT_EQ (sound->createPreset (&sound->getPresets(), 1), nullptr);
    EXPECT_EQ (sound->getSourceName(), "ramp");

    for (auto* z : sound->getSmoothers())
        EXPECT_DOUBLE_EQ (z->getSpeed().getValue(), 0.0034);

    const auto record = sound->getPlayRecord();
    ASSERT_TRUE (record.hasData());
    EXPECT_EQ (record.totalFrames, 1000);
    EXPECT_EQ (record.firstFrame, 0);
    EXPECT_EQ (record.lastFrame, 999);
    EXPECT_EQ (record.mode, &sound->getMode());
    // The primary pointer reads the data's second channel, the secondary its first.
    EXPECT_EQ (record.primary[10], rampRight (10));
    EXPECT_EQ (record.secondary[10], rampLeft (10));
}

TEST_F (SoundTest, aMonoSampleFeedsBothReadPointersFromItsOneChannel)
{
    BriskoSound sound (folder.audio ("mono.wav", ramp (300, 0.0f, 1), 32));
    const auto record = sound.getPlayRecord();
    ASSERT_TRUE (record.hasData());
    // Equal addresses, not just equal values: with one channel there is no second one to point at,
    // and a voice can read both pointers without asking for the channel count.
    EXPECT_EQ (record.primary, record.secondary);
    EXPECT_EQ (record.primary[5], rampLeft (5));
}

//==============================================================================
TEST_F (SoundTest, thePlayRecordFollowsModeRegionsReverseAndCrossfade)
{
    struct Case
    {
        const char* what;
        float rangeStart, rangeLength, loopStart, loopLength;
        int mode;
        bool reversed;
        double crossfade;
        int first, last;
        float start;
        int crossfadeFrames;
    };

    // With 1000 frames, a start of 0.1 and a length of 0.5 give frames 100 to 100 + 500 - 1 = 599,
    // and the loop of 0.2 plus 0.3 gives 200 to 499. The crossfade scales half of last minus
    // first: 1.0 gives 299 / 2 = 149.5, cut to 149, and 0.5 gives 74.75, cut to 74. Forward
    // playback starts at the range start, so 100 is right even though the loop begins at 200. Shot
    // mode ignores the crossfade.
    const Case cases[] = {
        {"shot plays the range", 0.1f, 0.5f, 0.2f, 0.3f, 0, false, 1.0, 100, 599, 100.0f, 0},
        {"loop plays the loop region, crossfade half its span", 0.1f, 0.5f, 0.2f, 0.3f, 1, false, 1.0, 200,
         499, 100.0f, 149},
        {"ping-pong reversed starts at the range end", 0.1f, 0.5f, 0.2f, 0.3f, 2, true, 0.5, 200, 499, 599.0f,
         74},
        {"scratch reversed starts at the range end", 0.1f, 0.5f, 0.2f, 0.3f, 3, true, 0.0, 200, 499, 599.0f,
         0},
        {"shot reversed starts at the range end", 0.1f, 0.5f, 0.2f, 0.3f, 0, true, 0.0, 100, 599, 599.0f, 0},
        {"a restored x-fade of 5 acts as 1", 0.1f, 0.5f, 0.2f, 0.3f, 1, false, 5.0, 200, 499, 100.0f, 149},
        {"a negative x-fade acts as 0", 0.1f, 0.5f, 0.2f, 0.3f, 1, false, -3.0, 200, 499, 100.0f, 0},
        {"a range ending at 1.25 stays inside the data", 0.5f, 0.75f, 0.0f, 1.0f, 0, false, 0.0, 500, 999,
         500.0f, 0},
        {"reversed, that range starts at the last frame", 0.5f, 0.75f, 0.0f, 1.0f, 0, true, 0.0, 500, 999,
         999.0f, 0},
        {"a loop before the data starts at frame 0", 0.0f, 1.0f, -0.5f, 0.75f, 1, false, 0.0, 0, 249, 0.0f,
         0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sound = makeSound();
        readInto (*sound,
                  soundXml (c.rangeStart, c.rangeLength, c.loopStart, c.loopLength, c.mode, c.reversed,
                            c.crossfade),
                  XmlFlags::soundSetupPreset);

        const auto record = sound->getPlayRecord();
        ASSERT_TRUE (record.hasData());
        EXPECT_EQ (record.totalFrames, 1000);
        EXPECT_EQ (record.firstFrame, c.first);
        EXPECT_EQ (record.lastFrame, c.last);
        EXPECT_EQ (record.startPosition, c.start);
        EXPECT_EQ (record.crossfadeFrames, c.crossfadeFrames);
        EXPECT_EQ (record.forward, !c.reversed);
    }
}

// No messages are pumped between an edit and its check, so the record has to be rebuilt inside the
// setter, not in a later callback.
TEST_F (SoundTest, editsRepublishTheRecordAtOnce)
{
    auto sound = makeSound();
    sound->getRange().setRange (true, 0.25f, 0.5f);
    EXPECT_EQ (sound->getPlayRecord().firstFrame, 250);
    EXPECT_EQ (sound->getPlayRecord().lastFrame, 749);

    sound->getReversed().setValue (1.0);
    EXPECT_EQ (sound->getPlayRecord().startPosition, 749.0f);
    EXPECT_FALSE (sound->getPlayRecord().forward);

    sound->getMode().setValue (1.0);
    // Entering loop mode has moved the range, but in this mode the first and last frame come from
    // the loop: 0.5 and 0.25 give 500 to 749. A crossfade of 1 then takes 249 / 2 = 124.5, cut to
    // 124.
    sound->getLoopRegion().setRange (true, 0.5f, 0.25f);
    sound->getCrossfade().setValue (1.0);
    const auto record = sound->getPlayRecord();
    EXPECT_EQ (record.firstFrame, 500);
    EXPECT_EQ (record.lastFrame, 749);
    EXPECT_EQ (record.crossfadeFrames, 124);
}

//==============================================================================
TEST_F (SoundTest, modeEditsSynchroniseRangeAndMarker)
{
    auto sound = makeSound();
    sound->getRange().setRange (true, 0.3f, 0.4f);

    // Range start and marker are brought together, and the mode entered decides which one follows:
    // loop mode moves the range to the marker and keeps its length, scratch mode moves the marker
    // to the range.
    sound->getMode().setValue (1.0);
    EXPECT_FLOAT_EQ (sound->getRange().getStart(), 0.0f) << "the marker at 0 moves the range there";
    EXPECT_FLOAT_EQ (sound->getRange().getLength(), 0.4f);
    EXPECT_EQ (sound->getLoopView().getRegions(),
               juce::Array<Region*> ({&sound->getRange(), &sound->getLoopRegion()}));

    // Set again because entering loop mode moved the start to 0, where the marker already is;
    // scratch mode would then have nothing to move.
    sound->getRange().setRange (true, 0.3f, 0.4f);
    sound->getMode().setValue (3.0);
    EXPECT_NEAR (sound->getScratchMarker().getPosition(), 0.3, 1.0e-6)
        << "scratch puts the marker at the range start";
    EXPECT_TRUE (sound->getLoopView().getRegions().isEmpty());
    EXPECT_EQ (sound->getLoopView().getMarkers(), juce::Array<Marker*> ({&sound->getScratchMarker()}));

    sound->getMode().setValue (0.0);
    EXPECT_EQ (sound->getLoopView().getRegions(), juce::Array<Region*> ({&sound->getRange()}));
    EXPECT_TRUE (sound->getLoopView().getMarkers().isEmpty());
}

//==============================================================================
TEST_F (SoundTest, theSoundElementHoldsItsPartsInOrder)
{
    auto sound = makeSound();
    sound->setKeytrack (true);
    sound->getMode().setValue (2.0);

    juce::XmlElement parent ("parent");
    sound->addToXml (&parent, 0);
    auto* element = parent.getChildElement (0);
    ASSERT_NE (element, nullptr);

    EXPECT_EQ (element->getTagName(), "briskosound");
    EXPECT_EQ (element->getStringAttribute ("type"), "briskosound");
    juce::StringArray expected ({"parameter:", "audioloop", "region", "loop", "parameter:volume",
                                 "parameter:pan", "parameter:tun", "parameter:predelay",
                                 "parameter:phaseFlip", "parameter:x-fadecrossfade"});
    expected.insert (0, sound->getChain().getTagName() + ":");
    EXPECT_EQ (childTags (*element, true).joinIntoString (","), expected.joinIntoString (","));

    auto names = attributeNames (*element);
    const juce::StringArray tail ({"reversed", "keytrack", "loopmode"});
    ASSERT_GE (names.size(), 3);
    // Only the last three attributes have a fixed place here; those checked below are looked up by
    // presence alone. The size check comes first because removeRange is given size - 3 as its
    // count.
    names.removeRange (0, names.size() - 3);
    EXPECT_EQ (names, tail);
    for (auto* attribute : {"muted", "soloed", "name", "id"})
        EXPECT_TRUE (element->hasAttribute (attribute)) << attribute;

    EXPECT_EQ (element->getIntAttribute ("loopmode"), 2);
    EXPECT_EQ (element->getIntAttribute ("keytrack"), 1);
    // The default of -1 tells a written 0 from a missing attribute.
    EXPECT_EQ (element->getDoubleAttribute ("reversed", -1.0), 0.0);
    EXPECT_EQ (element->getChildByName ("audioloop")
                   ->getChildByName ("audiodataclient")
                   ->getStringAttribute ("path"),
               folder.file ("ramp.wav").getFullPathName());
}

TEST_F (SoundTest, roundTripsAndDuplicatesKeepRegionsMarkerModeAndKeytrackInEveryMode)
{
    for (int m = 0; m < 4; ++m)
    {
        SCOPED_TRACE (m);
        SoundList list;
        auto* sound = new BriskoSound (rampFile ("ramp.wav", 1000));
        sound->moveToList (&list, -1, nullptr);

        // The mode comes first because setting it can move the range start or the marker. Set
        // last, loop mode would pull the range to the marker at 0.6 and scratch mode would pull
        // the marker to 0.2. A restore has to avoid the same trap, as both values must come back.
        sound->getMode().setValue ((double)m);
        sound->getRange().setRange (true, 0.2f, 0.5f);
        sound->getLoopRegion().setRange (true, 0.3f, 0.25f);
        sound->getScratchMarker().setPosition (true, 0.6);
        sound->setKeytrack (true);

        juce::XmlElement parent ("parent");
        sound->addToXml (&parent, XmlFlags::fullState);
        BriskoSound restored;
        restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);

        auto* copy = dynamic_cast<BriskoSound*> (sound->duplicate (&list, nullptr));
        ASSERT_NE (copy, nullptr);
        EXPECT_NE (copy->getId(), sound->getId());

        for (auto* other : {&restored, copy})
        {
            EXPECT_EQ ((int)other->getMode().getMode(), m);
            EXPECT_FLOAT_EQ (other->getRange().getStart(), 0.2f);
            EXPECT_FLOAT_EQ (other->getRange().getLength(), 0.5f);
            EXPECT_FLOAT_EQ (other->getLoopRegion().getStart(), 0.3f);
            EXPECT_FLOAT_EQ (other->getLoopRegion().getLength(), 0.25f);
            EXPECT_NEAR (other->getScratchMarker().getPosition(), 0.6, 1.0e-6);
            EXPECT_TRUE (other->getKeytrack());
            EXPECT_EQ (other->getPlayRecord().firstFrame, sound->getPlayRecord().firstFrame);
            EXPECT_EQ (other->getPlayRecord().startPosition, sound->getPlayRecord().startPosition);
            EXPECT_EQ (other->getLoopView().getRegions().size(), sound->getLoopView().getRegions().size());
        }
    }
}

TEST_F (SoundTest, flagsThreeKeepTheSampleAndTakeTheRest)
{
    auto source = makeSound (1000, "a.wav");
    source->getRange().setRange (true, 0.1f, 0.2f);
    source->getReversed().setValue (1.0);
    source->getVoiceParameters().getPitch().setValue (5.0);
    source->getCrossfade().setValue (0.5);

    auto target = makeSound (2000, "b.wav");
    juce::XmlElement saved ("briskosound");
    // Written with one flag and read with another: it is soundSetupPreset on the reading side that
    // leaves the target's sample in place. Regions are fractions, so the start of 0.1, frame 100
    // in the source, becomes frame 200 in the 2000-frame target.
    source->writeXml (&saved, XmlFlags::preset);
    target->readXml (&saved, XmlFlags::soundSetupPreset, nullptr);

    EXPECT_EQ (target->getSample().getFile(), folder.file ("b.wav"));
    EXPECT_EQ (target->getPlayRecord().totalFrames, 2000);
    EXPECT_FLOAT_EQ (target->getRange().getStart(), 0.1f);
    EXPECT_TRUE (target->getReversed().isOn());
    EXPECT_DOUBLE_EQ (target->getVoiceParameters().getPitch().getValue(), 5.0);
    EXPECT_DOUBLE_EQ (target->getCrossfade().getValue(), 0.5);
}

TEST_F (SoundTest, theStateChildBecomesTheUiStateAndIsNeverWritten)
{
    auto sound = makeSound();
    readInto (*sound, "<briskosound><state zoom=\"4\"><view/></state></briskosound>");
    EXPECT_EQ (sound->getGuiState().getIntAttribute ("zoom"), 4);
    EXPECT_EQ (sound->getGuiState().getNumChildElements(), 1);

    juce::XmlElement saved ("briskosound");
    // The sound has a UI state at this point, so an absent child means that the writer left it
    // out, not that there was nothing to write.
    sound->writeXml (&saved, 0);
    EXPECT_EQ (saved.getChildByName ("state"), nullptr);
    EXPECT_EQ (saved.getChildByName ("guistate"), nullptr);
}

//==============================================================================
TEST_F (SoundTest, theModulationWheelMapsOntoTheScratchWindow)
{
    auto sound = makeSound();
    sound->getCrossfade().setValue (0.01);
    ASSERT_EQ (sound->getScratchWindowFrames(), 441);

    struct Case
    {
        double amount, position;
    };

    // The position is 3 + amount * (441 - 6), with the amount held to 0..1: 0.5 gives 3 + 217.5 =
    // 220.5, and 2.0 acts as 1.0 and gives 438. The 3 frames kept free at either end leave room
    // for the four reads of the interpolation.
    for (const auto& c :
         {Case{0.0, 3.0}, Case{1.0, 438.0}, Case{0.5, 220.5}, Case{2.0, 438.0}, Case{-1.0, 3.0}})
    {
        sound->setScratchPosition (c.amount);
        EXPECT_DOUBLE_EQ (sound->getScratchPosition(), c.position) << c.amount;
    }
}

TEST_F (SoundTest, theScratchWindowHoldsTheDataAroundTheMarkerChannelOneFirst)
{
    auto sound = makeSound();
    sound->getMode().setValue (3.0);
    sound->getScratchMarker().setPosition (true, 0.5);
    // The extra half frame keeps rounding errors in the product away from a whole number, so the
    // cut to 100 frames is certain.
    sound->getCrossfade().setValue (100.5 / 44100.0);

    ASSERT_EQ (sound->getScratchWindowFrames(), 100);
    const auto& window = sound->getScratchWindow();
    EXPECT_EQ (window.getCapacity(), 100) << "the window's storage is exact";
    // centre 500, first = 450
    EXPECT_EQ (firstLane (window[0]), rampRight (450));
    EXPECT_EQ (secondLane (window[0]), rampLeft (450));
    EXPECT_EQ (secondLane (window[99]), rampLeft (549));

    // A restored marker of 5 acts as 1: the window is centred on the end, silent past it.
    readInto (*sound,
              "<briskosound loopmode=\"3\"><parameter name=\"\" value=\"5\"/>"
              "<parameter name=\"x-fadecrossfade\" value=\"0.0022789\"/></briskosound>",
              XmlFlags::soundSetupPreset);
    // 0.0022789 * 44100 is about 100.5, so again 100 frames. Centred on 1000 the window starts at
    // 950: index 49 is frame 999, the last one, and index 50 would be frame 1000, which does not
    // exist and reads as 0.
    ASSERT_EQ (sound->getScratchWindowFrames(), 100);
    EXPECT_EQ (secondLane (sound->getScratchWindow()[49]), rampLeft (999));
    EXPECT_EQ (secondLane (sound->getScratchWindow()[50]), 0.0);
}

TEST_F (SoundTest, aSettledScratchInterpolatesBetweenWindowFrames)
{
    auto sound = makeSound (44100);
    sound->getMode().setValue (3.0);
    sound->getScratchMarker().setPosition (true, 0.5);
    sound->getCrossfade().setValue (0.1);
    const int n = sound->getScratchWindowFrames();
    ASSERT_EQ (n, 4410);
    const int first = (int)(0.5 * 44100 - n * 0.5);

    // Position 100.25: the four reads start at the frame after the position's integer part, so
    // the output lies a quarter of the way from window frame 102 to 103.
    sound->setScratchPosition (97.25 / (n - 6));

    // 102400 frames, over two seconds, give the smoothing time to settle on the position; only the
    // last frame is then compared.
    for (int block = 0; block < 200; ++block)
        sound->renderScratch (512);

    ASSERT_EQ (sound->getScratchFrames(), 512);
    const auto last = sound->getScratchOutput()[511];
    // The left ramp rises by one per frame and the right one falls by one, so a quarter of a frame
    // shows as +0.25 and -0.25.
    EXPECT_NEAR (secondLane (last), rampLeft (first + 102) + 0.25, 1.0e-3);
    EXPECT_NEAR (firstLane (last), rampRight (first + 102) - 0.25, 1.0e-3);
}

TEST_F (SoundTest, scratchOutputIsSilentWithoutXFadeAndUntouchedOutsideScratchMode)
{
    auto sound = makeSound();
    sound->getMode().setValue (3.0);
    // The x-fade is still 0, so the window is empty, yet a block of 64 silent frames is produced
    // rather than none.
    sound->renderScratch (64);
    ASSERT_EQ (sound->getScratchFrames(), 64);

    for (int k = 0; k < 64; ++k)
        EXPECT_EQ (secondLane (sound->getScratchOutput()[k]), 0.0);

    sound->getMode().setValue (1.0);
    sound->renderScratch (128);
    // The count is left over from the earlier call, so outside scratch mode a reader must not take
    // it for the size of the current block.
    EXPECT_EQ (sound->getScratchFrames(), 64) << "outside scratch mode nothing is rendered";
}

TEST_F (SoundTest, tinyScratchWindowsReadNothingOutsideThemselves)
{
    // The window's storage is exact, so AddressSanitizer catches any read past it.
    for (int frames = 0; frames <= 6; ++frames)
    {
        SCOPED_TRACE (frames);
        auto sound = makeSound (100);
        sound->getScratchMarker().setPosition (true, 0.5);
        sound->getMode().setValue (3.0);
        // frames + 0.5 is cut down to the wanted count, as 3.5 to 3. With up to 6 frames, the 3
        // kept free at either end leave no span for the wheel to move in, so that margin alone
        // cannot keep the reads inside the window.
        sound->getCrossfade().setValue ((frames + 0.5) / 44100.0);
        ASSERT_EQ (sound->getScratchWindowFrames(), frames);
        EXPECT_EQ (sound->getScratchWindow().getCapacity(), frames);

        for (const double amount : {0.0, 1.0, 0.5})
        {
            sound->setScratchPosition (amount);

            for (int block = 0; block < 20; ++block)
                sound->renderScratch (256);

            for (int k = 0; k < 256; ++k)
            {
                const auto left = secondLane (sound->getScratchOutput()[k]);
                ASSERT_TRUE (std::isfinite (left));

                // The interpolation needs four frames; a shorter window gives silence. From four
                // on, the limit of 100 follows from the 100-frame ramp.
                if (frames < 4)
                    ASSERT_EQ (left, 0.0);
                else
                    ASSERT_LE (std::abs (left), 100.0);
            }
        }
    }
}

TEST_F (SoundTest, aPreparedScratchSliceAllocatesNothing)
{
    SoundList list;
    list.prepare (512, 48000.0);
    auto* sound = new BriskoSound (rampFile ("ramp.wav", 4000));
    sound->moveToList (&list, -1, nullptr);
    sound->getMode().setValue (3.0);
    sound->getCrossfade().setValue (0.02);
    ASSERT_EQ (list.getActiveItems().size(), 1);

    // One block runs before counting starts, so anything set up on first use would not count. The
    // loop then also shrinks to 100 frames and grows back to 512, the prepared maximum.
    list.renderScratchBuffers (512);
    AllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        sound->setScratchPosition (block / 8.0);
        list.renderScratchBuffers (block % 2 == 0 ? 512 : 100);
        list.audioBlockFinished();
    }

    EXPECT_EQ (counter.getCount(), 0);
}

//==============================================================================
TEST_F (SoundTest, anAltSpanReplacesTheLoopRegionAsOneUndoStep)
{
    auto sound = makeSound();
    HistoryHolder holder;
    sound->getRange().setRange (true, 0.1f, 0.8f);
    // Brings the kept copy in line with the range just set, so that both start the test at 0.1 and
    // an undo has one state to return to.
    sound->getRangeCopy().copyFrom (sound->getRange());

    struct Case
    {
        bool alt;
        Region* target;
        Region* untouched;
    };

    for (const auto& c : {Case{true, &sound->getLoopRegion(), &sound->getRange()},
                          Case{false, &sound->getRange(), &sound->getLoopRegion()}})
    {
        SCOPED_TRACE (c.alt);
        // The held keys are overridden for this pass only, as keys goes out of scope with it. Alt
        // sends the span to the loop region, no alt sends it to the range.
        const HeldModifiers::Override keys ({false, false, c.alt, false});
        const auto name = c.target->getName();
        const auto before = c.target->getStart();
        const auto otherStart = c.untouched->getStart();

        // The history is reached through the component: passing one that lies under a history
        // holder makes the span undoable. 0.25 and 0.5 are the two ends of the span, not start and
        // length.
        sound->spanSelected (&holder.child, 0.25, 0.5);
        EXPECT_FLOAT_EQ (c.target->getStart(), 0.25f);
        EXPECT_FLOAT_EQ (c.target->getLength(), 0.25f);
        EXPECT_EQ (c.target->getName(), name);
        EXPECT_FLOAT_EQ (c.untouched->getStart(), otherStart);
        EXPECT_FLOAT_EQ (sound->getRangeCopy().getStart(), 0.1f) << "the kept copies stay";
        EXPECT_FLOAT_EQ (sound->getLoopCopy().getStart(), 0.0f);
        EXPECT_FLOAT_EQ (sound->getLoopCopy().getLength(), 1.0f);
        EXPECT_EQ (holder.history.getUndoDescription(), "change region");

        EXPECT_TRUE (holder.history.undo());
        EXPECT_FLOAT_EQ (c.target->getStart(), before);
    }
}

TEST_F (SoundTest, releasingAMarkerRecordsOnlyAfterAMove)
{
    auto sound = makeSound();
    HistoryHolder holder;
    auto& start = sound->getRange().getStartMarker();

    start.setPosition (true, 0.4);
    // The marker has already moved the region; this call only decides whether a step is recorded,
    // and the flag says whether the drag moved anything.
    sound->markerDragEnded (&start, &holder.child, false);
    EXPECT_FALSE (holder.history.canUndo()) << "no movement, no step";

    sound->markerDragEnded (&start, &holder.child, true);
    EXPECT_EQ (holder.history.getUndoDescription(), "change region");
    EXPECT_NEAR (sound->getRangeCopy().getStart(), 0.4, 1.0e-6);

    // The region already stood at 0.4 when the step was recorded, so undo cannot have taken the
    // old value from the region. It comes from the kept copy, which still held 0 and was set to
    // 0.4 by the step.
    EXPECT_TRUE (holder.history.undo());
    EXPECT_NEAR (sound->getRange().getStart(), 0.0, 1.0e-6);

    auto& loopEnd = sound->getLoopRegion().getEndMarker();
    loopEnd.setPosition (true, 0.7);
    sound->markerDragEnded (&loopEnd, &holder.child, true);
    EXPECT_EQ (holder.history.getUndoDescription(), "change loop");
}

TEST_F (SoundTest, undoWithoutTheRegionAnswersFalse)
{
    auto sound = makeSound();
    // The action outlives the region here, as it can in a history. It must notice that its target
    // is gone and answer false instead of writing through a stale reference.
    CopyableUndoableAction<Region> action (sound->getRange(), sound->getRangeCopy(), sound->getRange());
    sound.reset();
    EXPECT_FALSE (action.undo());
    EXPECT_FALSE (action.perform());
}

TEST_F (SoundTest, withoutAHistoryASpanAppliesAtOnce)
{
    auto sound = makeSound();
    juce::Component alone;
    sound->spanSelected (&alone, 0.5, 0.75);
    EXPECT_FLOAT_EQ (sound->getRange().getStart(), 0.5f);
    // Neither a component without a history nor nullptr stops an edit; the NaN end does. The
    // finite start of 0.25 is dropped with it, so no half of a span is applied.
    sound->spanSelected (nullptr, 0.25, std::nan (""));
    EXPECT_FLOAT_EQ (sound->getRange().getStart(), 0.5f) << "a span that is not finite is ignored";
}

//==============================================================================
TEST_F (SoundTest, presetsLiveUnderVornSoundAndApplyToTheSound)
{
    TestDataFolders folders;
    auto sound = makeSound();
    auto& presets = sound->getPresets();
    EXPECT_EQ (presets.getType(), "BriskoSound");
    EXPECT_EQ (presets.getFactoryFolder(), folders.common.getChildFile ("Vorn").getChildFile ("sound"));
    EXPECT_EQ (presets.getUserFolder(), folders.user.getChildFile ("Vorn").getChildFile ("sound"));

    auto preset = juce::parseXML (juce::String ("<briskosound type=\"briskosound\" keytrack=\"1\"><parameter "
                                                "name=\"tun\" value=\"-12\"/></briskosound>"));
    presets.applyPreset (std::make_unique<Preset> (*preset), nullptr, XmlFlags::preset);
    EXPECT_DOUBLE_EQ (sound->getVoiceParameters().getPitch().getValue(), -12.0);
    EXPECT_TRUE (sound->getKeytrack());
}

TEST_F (SoundTest, aPresetTheGuardedReaderRefusesChangesNothing)
{
    auto sound = makeSound();
    sound->getVoiceParameters().getPitch().setValue (3.0);

    const auto hostile = folder.file ("hostile.xml");
    hostile.replaceWithText (
        "<!DOCTYPE x [<!ENTITY a \"b\">]><briskosound><parameter name=\"tun\" value=\"9\"/>"
        "</briskosound>");
    const auto deep = folder.file ("deep.xml");
    deep.replaceWithText (nestedXmlText ("a", 300, "<briskosound>", "</briskosound>"));

    juce::StringArray alerts;
    // The handler captures a local array by reference, so the previous one has to be put back
    // before alerts goes out of scope.
    const auto previous = ErrorAlert::setHandler ([&] (const juce::String& m) { alerts.add (m); });

    for (const auto& file : {hostile, deep})
    {
        const auto* applied = sound->getPresets().applyPreset (std::make_unique<Preset> (file), nullptr, 1);
        EXPECT_EQ (applied, nullptr) << file.getFileName();
        EXPECT_DOUBLE_EQ (sound->getVoiceParameters().getPitch().getValue(), 3.0);
        EXPECT_EQ (sound->getPlayRecord().totalFrames, 1000);
    }

    ErrorAlert::setHandler (previous);
    EXPECT_EQ (alerts.size(), 2) << "each refused preset is reported";
}

//==============================================================================
TEST_F (SoundTest, aMissingFileBecomesAMissingFileRecordAndASilentSound)
{
    // The file list is shared, so the count is compared with its earlier value rather than with a
    // fixed number.
    const auto before = FindelFileList::getInstance()->getNumRecords();
    BriskoSound sound;
    readInto (sound, "<briskosound loopmode=\"1\"><audioloop><audiodataclient path=\"" +
                         folder.file ("gone.wav").getFullPathName() +
                         "\" md5=\"\"/></audioloop></briskosound>");
    sound.prepare (512, 44100.0);

    EXPECT_EQ (FindelFileList::getInstance()->getNumRecords(), before + 1);
    EXPECT_FALSE (sound.getPlayRecord().hasData());
    EXPECT_EQ (sound.getScratchWindowFrames(), 0);
    EXPECT_TRUE (errors.snapshot().isEmpty()) << "a missing file is no error";
}

TEST_F (SoundTest, aRefusedFileIsReportedOnceAndLeavesTheSoundSilentWithItsSettings)
{
    const auto bad = folder.file ("bad.wav");
    bad.replaceWithText ("RIFF this is no wave at all");

    BriskoSound sound;
    readInto (sound, "<briskosound loopmode=\"1\"><audioloop><audiodataclient path=\"" +
                         bad.getFullPathName() +
                         "\"/></audioloop><region start=\"0.25\" length=\"0.5\"/></briskosound>");
    sound.prepare (512, 44100.0);
    // A second prepare with another block size and rate meets the same refused file; the single
    // error below has to cover both calls.
    sound.prepare (256, 48000.0);

    EXPECT_EQ (errors.snapshot().size(), 1);
    EXPECT_FALSE (sound.getPlayRecord().hasData());
    EXPECT_EQ (sound.getMode().getMode(), PlayMode::loop);
    EXPECT_FLOAT_EQ (sound.getRange().getStart(), 0.25f);

    juce::XmlElement saved ("briskosound");
    sound.writeXml (&saved, 0);
    EXPECT_EQ (
        saved.getChildByName ("audioloop")->getChildByName ("audiodataclient")->getStringAttribute ("path"),
        bad.getFullPathName())
        << "the path is kept, so a later fix of the file finds it";
}

//==============================================================================
TEST_F (SoundTest, aSampleChangeStopsTheRenderBeforeItsRecord)
{
    auto sound = makeSound (3000, "a.wav");
    ensureTestEffects();
    auto* element = makeElement ("TestPlain");
    ASSERT_NE (element, nullptr);
    element->moveToList (&sound->getChain(), -1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return sound->getRenderProgress() >= 1.0; }));
    ASSERT_NE (sound->getRenderOutput(), nullptr);
    EXPECT_GE (sound->getRenderOutput()->getChannelLength (0), 3000 + 10);

    // Nothing is pumped between the load and the checks, so record and render state must change
    // together. A 9000-frame record beside the old output for 3000 frames would send a voice past
    // the end of that output.
    sound->loadFile (rampFile ("b.wav", 9000), nullptr);
    EXPECT_EQ (sound->getPlayRecord().totalFrames, 9000);
    EXPECT_EQ (sound->getRenderProgress(), 0.0) << "the old render must not pass as the new sample's";
    EXPECT_EQ (sound->getRenderOutput(), nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return sound->getRenderProgress() >= 1.0; }));
    EXPECT_GE (sound->getRenderOutput()->getChannelLength (0), 9000 + 10);
}

TEST_F (SoundTest, releasingTheDataPublishesTheEmptyRecordFirst)
{
    auto sound = makeSound();
    ASSERT_TRUE (sound->getPlayRecord().hasData());
    // The record is emptied while the sound lives on, so a voice that fetches it next finds null
    // pointers rather than released data.
    sound->releaseResources();
    EXPECT_FALSE (sound->getPlayRecord().hasData());
    EXPECT_EQ (sound->getPlayRecord().primary, nullptr);

    sound->prepare (512, 44100.0);
    EXPECT_TRUE (sound->getPlayRecord().hasData()) << "a new prepare brings the data back";
}

//==============================================================================
TEST_F (SoundTest, damagedRestoredRegionsGiveAnOrderedSpanInsideTheData)
{
    // A voice loops from the first to the last frame: a span turned round or outside the data
    // must still be one it can play.
    struct Case
    {
        const char* what;
        float rangeStart, rangeLength, loopStart, loopLength;
        int mode;
        bool reversed;
    };

    // Traced with 1000 frames: start 0.8 and length -0.5 end at 0.3, before they begin; a length
    // of 0 at 0.5 gives first 500 and last 499; a loop from 2.0 lies at frame 2000. The start of
    // -1.0e30 becomes about -1.0e33 frames, which fits no int, so limiting has to happen before
    // the conversion.
    const Case cases[] = {
        {"a loop of negative length", 0.1f, 0.5f, 0.8f, -0.5f, 1, false},
        {"a range of negative length", 0.8f, -0.5f, 0.0f, 1.0f, 0, false},
        {"a reversed range of negative length", 0.8f, -0.5f, 0.0f, 1.0f, 0, true},
        {"a loop wholly past the data", 0.1f, 0.5f, 2.0f, 1.0f, 2, false},
        {"a range wholly before the data", -3.0f, 0.5f, 0.0f, 1.0f, 0, true},
        {"a huge loop", 0.0f, 1.0f, -1.0e30f, 1.0e30f, 1, false},
        {"a loop shorter than a frame", 0.1f, 0.5f, 0.5f, 0.0f, 1, false},
        {"a range shorter than a frame, reversed", 0.5f, 0.0f, 0.0f, 1.0f, 0, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sound = makeSound();
        readInto (*sound,
                  soundXml (c.rangeStart, c.rangeLength, c.loopStart, c.loopLength, c.mode, c.reversed, 5.0),
                  XmlFlags::soundSetupPreset);

        const auto record = sound->getPlayRecord();
        ASSERT_TRUE (record.hasData());
        EXPECT_GE (record.firstFrame, 0);
        EXPECT_LE (record.firstFrame, record.lastFrame);
        EXPECT_LT (record.lastFrame, record.totalFrames);
        EXPECT_GE (record.startPosition, 0.0f);
        EXPECT_LT (record.startPosition, (float)record.totalFrames);
        EXPECT_GE (record.crossfadeFrames, 0);
        // The x-fade of 5.0 given above counts as 1 and so takes half the span at most; the + 1
        // leaves room for rounding and for one-frame spans, where last minus first is 0.
        EXPECT_LE (record.crossfadeFrames, (record.lastFrame - record.firstFrame) / 2 + 1);
    }
}

TEST_F (SoundTest, aSpanDraggedLeftwardsSelectsTheSameRegion)
{
    for (const auto& [from, to] : {std::pair{0.25, 0.75}, std::pair{0.75, 0.25}})
    {
        SCOPED_TRACE (from);
        auto sound = makeSound();
        // The ends are put in order before start and length are formed: 0.75 to 0.25 would
        // otherwise give a length of -0.5. Without a component the span applies at once and no
        // undo step is involved.
        sound->spanSelected (nullptr, from, to);
        EXPECT_FLOAT_EQ (sound->getRange().getStart(), 0.25f);
        EXPECT_FLOAT_EQ (sound->getRange().getLength(), 0.5f);
        EXPECT_EQ (sound->getPlayRecord().lastFrame, 749);
    }
}
