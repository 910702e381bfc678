/*
 * Drives the preview strip of a file player, with its play button, volume and tune sliders and
 * waveform, by mouse gestures and by direct calls. The fixture opens a file in a player, has the
 * player create the strip and puts it in a drag window through which the gestures travel. A click
 * shows at once in the player's voices, while the button and the waveform follow by timer, so the
 * tests pump messages until those have caught up. Later tests hold the player's lock or take away
 * its file or the player itself.
 */
#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/AudioFilePlayerGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"
#include "TestHelpers.h"
#include "gui/DragTestWindow.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <future>
#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
// Divides evenly by the overview's width: 96000 / 200 = 480 frames a pixel, so a click on a whole
// pixel gives a whole frame number.
constexpr int fileFrames = 96000;

juce::AudioBuffer<float> makeLevel (float level, int frames, int channels = 2)
{
    juce::AudioBuffer<float> signal (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (signal.getWritePointer (c), level, frames);
    return signal;
}

// The strip in a drag container on the desktop: gestures go through the peer.
struct AudioFilePlayerGUITest : ::testing::Test
{
    AudioFilePlayerGUITest()
    {
        player->prepare (512, 44100.0);
        file = folder.audio ("preview.wav", makeLevel (0.5f, fileFrames));
        player->setFile (file);
        // createUI() passes ownership on as a general component; the cast gives the type whose
        // parts the tests reach for.
        strip = std::unique_ptr<AudioFilePlayerGUI> (dynamic_cast<AudioFilePlayerGUI*> (player->createUI()));
        window.addAndMakeVisible (*strip);
        strip->setBounds (0, 0, 200, 124); // an overview of 200 x 100
    }

    ~AudioFilePlayerGUITest() override
    {
        // The order counts: a running drag may still refer to the strip, and the strip shows the
        // player. The pump handles what either has left in the queue while the window and the
        // folder still exist.
        window.finishDrags();
        strip.reset();
        player.reset();
        pumpMessages();
    }

    // Until the peaks of the current file are complete and the overview has drawn them last.
    void waitForWaveform()
    {
        auto& overview = strip->getOverview();
        auto& peaks = player->getOverviewImage();
        const auto name = player->getFile().getFileName();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // The name rules out finished peaks of the file before, which would otherwise end
                // the wait too early after a setFile(). A stopped timer means the overview expects
                // no further peaks.
                return peaks.getPeakFile().getFileName().startsWith (name) && peaks.isComplete() &&
                       !overview.isTimerRunning() && overview.hasImage();
            },
            10000));
    }

    // Declared first and so destroyed last, after everything that may still have one of its files
    // open.
    TempFolder folder;
    ErrorCatcher errors;
    std::unique_ptr<AudioFilePlayer> player = std::make_unique<AudioFilePlayer>();
    juce::File file;
    DragTestWindow window;
    std::unique_ptr<AudioFilePlayerGUI> strip;
};
} // namespace

TEST_F (AudioFilePlayerGUITest, theRowSplitsIntoThirdsAboveTheWaveform)
{
    ASSERT_NE (strip, nullptr) << "the player creates the strip";
    EXPECT_EQ (strip->getPlayer(), player.get());

    struct Case
    {
        int width, play, volume, tune;
    };

    // Play and volume each get a third rounded down, and tune gets the rest, so no gap is left:
    // 301 gives 100, 100 and 101, while 2 gives 0, 0 and 2.
    for (const auto& c : {Case{300, 100, 100, 100}, Case{301, 100, 100, 101}, Case{2, 0, 0, 2}})
    {
        SCOPED_TRACE (c.width);
        strip->setSize (c.width, 124);
        EXPECT_EQ (strip->getPlayButton().getBounds(), juce::Rectangle<int> (0, 0, c.play, 24));
        EXPECT_EQ (strip->getVolumeSlider().getBounds(), juce::Rectangle<int> (c.play, 0, c.volume, 24));
        EXPECT_EQ (strip->getTuneSlider().getBounds(),
                   juce::Rectangle<int> (c.play + c.volume, 0, c.tune, 24));
        EXPECT_EQ (strip->getOverview().getBounds(), juce::Rectangle<int> (0, 24, c.width, 100));
    }

    EXPECT_EQ (strip->getOverview().getComponentID(), "WaveView");
    EXPECT_EQ (strip->getPlayButton().getComponentID(), "Play");
    EXPECT_EQ (strip->getVolumeSlider().getComponentID(), "Volume");
    EXPECT_EQ (strip->getTuneSlider().getComponentID(), "Tune");
    // The sliders must be bound to the player's own parameters, hence the comparison of addresses.
    EXPECT_EQ (strip->getVolumeSlider().getMainParameter(), &player->getVolume());
    EXPECT_EQ (strip->getTuneSlider().getMainParameter(), &player->getTune());
}

TEST_F (AudioFilePlayerGUITest, theSampleUnderAClickIsComputedInDouble)
{
    struct Case
    {
        double x;
        int width;
        juce::int64 length, sample;
    };

    // The result is x / width * length, kept within 0 and length: 199 / 200 * 3000000000 =
    // 2985000000, too large for a 32-bit int. Pixel 300 of 200 stops at 96000, -5 stops at 0, and
    // a width of 0 gives 0 instead of a division by zero.
    for (const auto& c : {Case{100.0, 200, 96000, 48000}, Case{0.0, 200, 96000, 0}, Case{100.0, 0, 96000, 0},
                          Case{50.0, 200, 0, 0}, Case{199.0, 200, 3000000000LL, 2985000000LL},
                          Case{-5.0, 200, 96000, 0}, Case{300.0, 200, 96000, 96000}})
    {
        SCOPED_TRACE (juce::String (c.x) + " of " + juce::String (c.width));
        EXPECT_EQ (AudioFilePlayerGUI::sampleAt (c.x, c.width, c.length), c.sample);
    }
}

TEST_F (AudioFilePlayerGUITest, clicksOnTheWaveformPlayAndADragStops)
{
    auto& overview = strip->getOverview();
    ASSERT_EQ (overview.getWidth(), 200);
    DesktopGesture gesture (window);

    // Pixel 100 of 200 stands for frame 100 * 480 = 48000.
    gesture.click (overview, {100, 50}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (player->isPlaying());
    EXPECT_EQ (player->getPosition(), 48000) << "the right button plays from the clicked point";

    gesture.click (overview, {150, 50});
    EXPECT_EQ (player->getPosition(), 0) << "the left button plays from the start";
    // Nothing is rendered in this test, so the fading voice cannot finish and stays in the list
    // beside the new one.
    ASSERT_EQ (player->getVoices().size(), 2u);
    EXPECT_TRUE (player->getVoices().front()->isStopping()) << "the earlier one fades";

    // Counted before the drag, because a press or release mistaken for a click would add a voice.
    const auto voices = player->getVoices().size();
    gesture.press (overview, {20, 50});
    gesture.dragBy (30, 0);
    gesture.release();
    window.finishDrags();
    EXPECT_EQ (player->getVoices().size(), voices) << "no new voice";
    EXPECT_TRUE (player->getVoices().back()->isStopping()) << "drag and release stop";
}

TEST_F (AudioFilePlayerGUITest, aLeftDragCarriesTheFile)
{
    // Leaves another file in the shared payload first. The new drag has to replace it, so that the
    // list holds the fixture's file alone.
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addFile ("/somewhere/else.wav");

    DesktopGesture gesture (window);
    gesture.press (strip->getOverview(), {40, 40});
    gesture.dragBy (25, 10);

    // Fetched again, since starting a drag may have put a new object in place of the one the
    // pointer referred to.
    payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    EXPECT_EQ (payload->getFiles(), juce::StringArray (file.getFullPathName()));
    EXPECT_EQ (payload->getSourceComponent(), strip.get());
    EXPECT_TRUE (window.isDragAndDropActive());
    gesture.release();
}

TEST_F (AudioFilePlayerGUITest, thePlayButtonTogglesPlaybackAndFollowsThePlayer)
{
    auto& button = strip->getPlayButton();
    DesktopGesture gesture (window);

    gesture.click (button, button.getLocalBounds().getCentre());
    ASSERT_TRUE (player->isPlaying());
    EXPECT_EQ (player->getPosition(), 0);
    // The strip's timer reads the state from the player, so the toggle turns on some time after
    // the click.
    ASSERT_TRUE (pumpUntil ([&] { return button.getToggleState(); }, 3000)) << "the toggle follows";

    gesture.click (button, button.getLocalBounds().getCentre());
    // A stop merely begins the fade; the player counts as playing until rendering has run the
    // voice out.
    EXPECT_TRUE (player->getVoices().back()->isStopping()) << "a click stops what plays";

    // The fade ends on the audio thread; the toggle follows once the voice has gone.
    juce::AudioBuffer<float> out (2, 512);
    // The render call sits inside the condition, so each pass plays the part of the audio thread
    // and takes the fade 512 frames further.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            player->renderNextBlock (out, false);
            return !player->isPlaying();
        },
        5000));
    ASSERT_TRUE (pumpUntil ([&] { return !button.getToggleState(); }, 3000));

    gesture.click (button, button.getLocalBounds().getCentre());
    EXPECT_TRUE (player->isPlaying()) << "pressed again, it starts";
    EXPECT_EQ (player->getPosition(), 0);
}

TEST_F (AudioFilePlayerGUITest, thePlayLineStandsAtThePlayPosition)
{
    waitForWaveform();
    auto& overview = strip->getOverview();
    const auto accent = BriskoLook::getInstance()->accentColour;

    // The line is found by its colour, so nothing else in the overview may come close to the
    // accent colour.
    EXPECT_EQ (countPixelsNear (snapshot (overview), accent, overview.getLocalBounds(), 3), 0)
        << "quiet: no line";

    struct Case
    {
        juce::int64 start;
        int x;
    };

    // The column is start / 480: 48000 gives 100, 24000 gives 50, and 95500 gives 198.96, cut to
    // 198.
    for (const auto& c : {Case{48000, 100}, Case{24000, 50}, Case{95500, 198}})
    {
        SCOPED_TRACE (c.start);
        player->startAt (c.start);
        // No block is rendered, so the position stays where playback was started and the snapshot
        // is repeatable.
        ASSERT_EQ (player->getPlayPosition(), c.start);

        const auto image = snapshot (overview);
        // Looks for the column with the most accent pixels. The first of equal columns wins, and
        // -1 remains if there are none, which fails the check below.
        int best = -1, bestCount = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto n = countPixelsNear (image, accent, {x, 0, 1, image.getHeight()}, 3);
            if (n > bestCount)
                best = x, bestCount = n;
        }

        EXPECT_NEAR (best, c.x, 1);
        EXPECT_GT (bestCount, image.getHeight() / 2) << "a column from top to bottom";
    }
}

TEST_F (AudioFilePlayerGUITest, twoChannelsDrawTwoBandsAndNoFileNothing)
{
    // Left loud, right silent: white only in the top band.
    juce::AudioBuffer<float> signal (2, 20000);
    signal.clear();
    // Four samples up and four down make a square wave of 8 frames. A pixel covers 20000 / 200 =
    // 100 frames, so each one spans both peaks and is drawn tall.
    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.setSample (0, i, (i / 4) % 2 == 0 ? 0.9f : -0.9f);
    player->setFile (folder.audio ("left.wav", signal));
    waitForWaveform();

    const auto image = snapshot (strip->getOverview());
    const auto bright = [&] (juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    };
    // Each channel has 50 of the 100 rows. The two areas lie at the same offset in their bands,
    // rows 5 to 19 and 55 to 69, and hold 180 * 15 = 2700 pixels each.
    EXPECT_GT (bright ({10, 5, 180, 15}), 1000);
    EXPECT_LT (bright ({10, 55, 180, 15}), 50);

    // The length drops to 0, and the picture of the file before must go with it instead of staying
    // as the last image.
    player->setFile (folder.file ("none.wav"));
    EXPECT_EQ (player->getFileLength(), 0);
    EXPECT_TRUE (paintedBounds (paintComponent (strip->getOverview())).isEmpty());
}

TEST_F (AudioFilePlayerGUITest, paintingAndPollingNeitherWaitForThePlayersLockNorOpenTheFile)
{
    waitForWaveform();
    // Started before the lock is taken, so the poll below has a change to pick up and must turn
    // the toggle on while the lock is held.
    player->startAt (1000);

    // Two signals, one each way: the first tells the test that the lock is held, the second tells
    // the holder to let go.
    std::promise<void> locked, release;
    auto releaseFuture = release.get_future();
    bool releasedInTime = false;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (player->getLock());
            locked.set_value();
            // Gives up after 5 seconds, so a call that waits for the lock ends in a failed check
            // and not in a hang.
            releasedInTime = releaseFuture.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        });
    locked.get_future().wait();

    // Were any of these to take the lock, they would return only once the holder gave up.
    strip->timerCallback();
    strip->getOverview().timerCallback();
    snapshot (*strip);
    EXPECT_TRUE (strip->getPlayButton().getToggleState());

    release.set_value();
    // The flag is a plain bool written by the holder, so it may be read only after the join.
    holder.join();
    EXPECT_TRUE (releasedInTime);

    // Nor do they open the file: gone from disk, it draws with the length setFile measured.
    ASSERT_TRUE (file.deleteFile());
    strip->getOverview().timerCallback();
    EXPECT_FALSE (paintedBounds (paintComponent (strip->getOverview())).isEmpty());
    EXPECT_EQ (player->getFileLength(), fileFrames);
}

TEST_F (AudioFilePlayerGUITest, aDeletedPlayerLeavesAStripThatDrawsNothingAndIgnoresInput)
{
    waitForWaveform();
    // From here on the strip has no player, and every call below has to cope with that.
    paintAndClickAfter (*strip, [&] { player.reset(); });
    EXPECT_TRUE (paintedBounds (paintComponent (strip->getOverview())).isEmpty());
    EXPECT_TRUE (paintedBounds (paintComponent (*strip)).isEmpty())
        << "no button, sliders or bevel for a player that has gone";

    // Goes over the controls with gestures that would otherwise start playback, begin a drag or
    // change a value.
    DesktopGesture gesture (window);
    gesture.click (strip->getPlayButton(), {5, 5});
    gesture.click (strip->getOverview(), {100, 50}, juce::ModifierKeys::rightButtonModifier);
    gesture.press (strip->getOverview(), {10, 10});
    gesture.dragBy (20, 0);
    gesture.release();
    gesture.click (strip->getVolumeSlider(), {50, 12});
    gesture.click (strip->getTuneSlider(), {10, 12}, juce::ModifierKeys::rightButtonModifier);
    // Two poll periods, long enough for the strip's own timer to come round without a player.
    pumpMessages (2 * AudioFilePlayerGUI::pollMs);
    EXPECT_TRUE (paintedBounds (paintComponent (*strip)).isEmpty());
    // Called directly as well, since a timer that has been stopped would no longer get here by
    // itself.
    strip->timerCallback();
    strip->getOverview().timerCallback();
    strip->selectedFileChanged (file);
    // With a living player a chosen file starts playback; here it must not set the overview
    // polling again.
    EXPECT_FALSE (strip->getOverview().isTimerRunning());
}

TEST_F (AudioFilePlayerGUITest, aFileChosenInABrowserPlaysFromItsStart)
{
    // 4410 frames in one channel, unlike the fixture's 96000 in two, so the length at the end
    // shows that the new file was the one measured.
    const auto other = folder.audio ("other.wav", makeLevel (0.25f, 4410, 1));
    strip->selectedFileChanged (other);
    EXPECT_EQ (player->getFile(), other);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_EQ (player->getPosition(), 0);
    EXPECT_EQ (player->getFileLength(), 4410);
}
