/*
 * Renders a waveform view into images and judges it by pixel counts, sampled colours and painted
 * bounds, next to whether its polling timer runs. The fixture writes small audio files and loads
 * them through a client, or a test builds a part or an overview by hand and gives the view a
 * pointer to it. The first tests cover what is drawn: channel bands, the veil over unloaded audio,
 * the placeholder text and the visible area. The later ones mostly destroy view, overview or
 * zoomed content in different orders, so declaration order and inner scopes matter there.
 */
#include "SampleFixtures.h"

#include "AllocationCounter.h"
#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/AudioLoopGUI.h"
#include "Orbolib/audiodata/ResourceManager.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/Zoomed.h"
#include "Orbolib/gui/Zoomer.h"
#include "TestHelpers.h"
#include "gui/PaintHelpers.h"

#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
// A square wave of +-0.9 on the loud channels, silence on the others.
juce::AudioBuffer<float> makeBands (std::initializer_list<bool> loud, int frames = 4096)
{
    // The sign flips every 8 frames, so one period is 16 frames. Over 200 pixels, 4096 frames give
    // about 20 per column, so each column sees both extremes and a loud channel draws as a solid
    // block.
    juce::AudioBuffer<float> signal ((int)loud.size(), frames);
    // A new AudioBuffer is not zeroed, and the quiet channels are never written below.
    signal.clear();
    int c = 0;

    for (auto isLoud : loud)
    {
        if (isLoud)
            for (int i = 0; i < frames; ++i)
                signal.setSample (c, i, (i / 8) % 2 == 0 ? 0.9f : -0.9f);
        // Advances for quiet channels too, so the channel index stays equal to the position in the
        // list.
        ++c;
    }

    return signal;
}

// Counts pixels whose HSB brightness, the largest of red, green and blue, is above 0.6: a largest
// component of 154 counts, 150 does not. An area without any overlap with the image gives 0.
int countBright (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    const auto clipped = area.getIntersection (image.getBounds());

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++n;

    return n;
}

// A part that says it is still loading, as a long file does half-way through.
struct HalfLoadedPart : AudioDataPart
{
    using AudioDataPart::AudioDataPart;
    // Fixed, however much has really been read, so a view of this part stays in its loading state
    // for the whole test.
    double getProgress() const override { return 0.5; }
};

struct Drawing : juce::Component, Zoomed
{
    // The component base is listed first and so is already constructed when its pointer goes to
    // Zoomed.
    Drawing()
        : Zoomed (this, false)
    {
        setSize (400, 100);
    }
};

// Swaps the translation table, which all code shares, for one scope. The old table is kept as a
// juce::var, whose reference keeps the object alive until the destructor puts it back.
struct ScopedTranslation
{
    explicit ScopedTranslation (const juce::var& table)
        : saved (Translate::getInstance()->getTable())
    {
        Translate::getInstance()->setTable (table);
    }
    ~ScopedTranslation() { Translate::getInstance()->setTable (saved); }

    juce::var saved;
};

// The locals of a test body, its views and clients, are gone before TearDown purges the manager.
// The members then go in reverse order, the manager reference first and the folder with the files
// last.
struct AudioLoopGUITest : ::testing::Test
{
    // The parts hold their manager: only a purge lets both go.
    void TearDown() override { manager->purge(); }

    // Returns only once the overview is complete or the wait has run out, so that a test can read
    // pixels and expect a stopped timer straight away.
    AudioDataPart& load (AudioDataClient& client, const juce::File& file)
    {
        client.setFile (file, true, true);
        auto* part = client.getAudioDataPart();
        EXPECT_NE (part, nullptr);
        EXPECT_TRUE (pumpUntil ([part] { return part->getOverviewImage()->isComplete(); }, 10000));
        return *part;
    }

    TempFolder folder;
    ErrorCatcher errors;
    juce::ReferenceCountedObjectPtr<ResourceManager> manager = new ResourceManager();
};
} // namespace

TEST_F (AudioLoopGUITest, eachChannelDrawsInItsOwnBand)
{
    struct Case
    {
        const char* name;
        std::initializer_list<bool> loud;
        bool top, bottom;
    };

    // 200 x 100 with margins of 10: two bands of 40 (10..50 and 50..90), or one of 80.
    for (const auto& c :
         {Case{"stereo, left loud", {true, false}, true, false},
          Case{"stereo, right loud", {false, true}, false, true}, Case{"mono", {true}, true, true}})
    {
        SCOPED_TRACE (c.name);
        AudioDataClient client (false, manager.get());
        // The case name also names the file, as all the cases share one folder and one manager.
        auto& part = load (client, folder.audio (juce::String (c.name) + ".wav", makeBands (c.loud)));
        AudioLoopGUI view (part.getOverviewImage());
        view.setSize (200, 100);

        const auto image = snapshot (view);
        // Away from each band's middle, where even silence draws its centre line.
        const auto topBright = countBright (image, {0, 12, 200, 15});
        // Each area holds 200 x 15 = 3000 pixels. Asking for more than 1000 leaves room for side
        // margins and soft edges, while a silent band stays far below it.
        const auto bottomBright = countBright (image, {0, 73, 200, 15});
        EXPECT_EQ (topBright > 1000, c.top) << topBright;
        EXPECT_EQ (bottomBright > 1000, c.bottom) << bottomBright;
        EXPECT_FALSE (view.isTimerRunning()) << "complete: no polling";
    }
}

TEST_F (AudioLoopGUITest, whatHasNotLoadedCarriesTheAccent)
{
    const auto file = folder.audio ("half.wav", makeBands ({true}));
    // Built directly and not through a client, so that the view meets the subclass with its fixed
    // progress.
    HalfLoadedPart part (file, manager.get());
    part.load();
    ASSERT_NE (part.getOverviewImage(), nullptr);
    // The image itself is complete from here on. The timer and the veil checked below can
    // therefore come only from the part's progress of 0.5.
    ASSERT_TRUE (pumpUntil ([&] { return part.getOverviewImage()->isComplete(); }, 10000));

    AudioLoopGUI view (part.getOverviewImage());
    view.setSize (200, 100);
    EXPECT_TRUE (view.isTimerRunning()) << "the part is incomplete";

    auto* look = BriskoLook::getInstance();
    const auto background = look->baseColour.withMultipliedBrightness (0.5f);
    // The expected colour is computed the way the layers stack: the accent at 30 percent over the
    // darkened base colour.
    const auto veiled = background.overlaidWith (look->accentColour.withAlpha (0.3f));
    const auto image = snapshot (view);

    // In the top margin only the background and the veil are drawn.
    EXPECT_TRUE (isNear (colourAt (image, {50, 3}), background))
        << colourAt (image, {50, 3}).toDisplayString (true);
    // Progress 0.5 of a width of 200 puts the edge at x = 100. Sampling at 98 and 101 keeps clear
    // of a blended column on the edge itself.
    EXPECT_TRUE (isNear (colourAt (image, {98, 3}), background));
    EXPECT_TRUE (isNear (colourAt (image, {101, 3}), veiled))
        << colourAt (image, {101, 3}).toDisplayString (true);
    EXPECT_TRUE (isNear (colourAt (image, {199, 97}), veiled));
}

TEST_F (AudioLoopGUITest, withoutAnOverviewTheTextShowsAndNothingPolls)
{
    AudioLoopGUI view (nullptr);
    view.setSize (200, 40);
    EXPECT_FALSE (view.isTimerRunning());

    {
        // A table with no sections at all: the lookup has to end in an empty text, and an empty
        // text must paint nothing.
        ScopedTranslation none (juce::var (new juce::DynamicObject()));
        EXPECT_EQ (view.getPlaceholderText(), "");
        EXPECT_TRUE (paintedBounds (paintComponent (view)).isEmpty()) << "no missing-entry marker";
    }

    auto* table = new juce::DynamicObject();
    auto* section = new juce::DynamicObject();
    section->setProperty ("13", "drop a sample here");
    // The lookup goes by the view's name first and then by the key "13" inside that section.
    table->setProperty (view.getName(), juce::var (section));
    // The extra parentheses are needed: without them the line would declare a function that takes
    // a juce::var named table.
    ScopedTranslation text ((juce::var (table)));

    EXPECT_EQ (view.getPlaceholderText(), "drop a sample here");
    EXPECT_GT (countBright (paintComponent (view), view.getLocalBounds()), 20);

    // An overview that goes away leaves the view without one: the poll ends too.
    const auto file = folder.audio ("t.wav", makeBands ({true}));
    // With progress fixed at 0.5 the timer is sure to run, however fast this short file loads.
    HalfLoadedPart part (file, manager.get());
    part.load();
    view.setOverviewImage (part.getOverviewImage());
    EXPECT_TRUE (view.isTimerRunning());
    view.setOverviewImage (nullptr);
    EXPECT_FALSE (view.isTimerRunning());
}

TEST_F (AudioLoopGUITest, onlyTheVisibleAreaIsDrawn)
{
    AudioDataClient client (false, manager.get());
    auto& part = load (client, folder.audio ("v.wav", makeBands ({true})));

    juce::Component parent;
    parent.setSize (100, 60);
    AudioLoopGUI view (part.getOverviewImage());
    parent.addAndMakeVisible (view);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds, visible;
    };

    // The visible area is in the view's own coordinates. A view at x = -150 in a parent 100 wide
    // shows its columns 150 to 250; one at y = 30 in a parent 60 high shows only its upper 30
    // rows.
    for (const auto& c : {Case{"wider than its parent", {-150, 0, 400, 60}, {150, 0, 100, 60}},
                          Case{"partly below", {0, 30, 100, 60}, {0, 0, 100, 30}},
                          Case{"outside", {200, 0, 50, 60}, {}}, Case{"no height", {0, 0, 100, 0}, {}}})
    {
        SCOPED_TRACE (c.name);
        view.setBounds (c.bounds);
        EXPECT_EQ (view.getVisibleArea(), c.visible);

        // A view without height has no pixels to paint, so that case checks the computed area
        // only.
        if (view.getWidth() > 0 && view.getHeight() > 0)
            EXPECT_EQ (paintedBounds (paintComponent (view)), c.visible);
    }

    // Margins larger than the view leave no band: the background only, no waveform.
    view.setBounds (0, 0, 100, 15);
    // Two margins of 20 need 40 rows and the view has 15, so the height left for a band is
    // negative.
    view.setVerticalMargin (20);
    const auto image = paintComponent (view);
    EXPECT_EQ (countBright (image, view.getLocalBounds()), 0);
    EXPECT_EQ (paintedBounds (image), view.getLocalBounds());
}

TEST_F (AudioLoopGUITest, followsTheZoomedContentWhileInsideIt)
{
    Zoomer zoomer;
    zoomer.setSize (400, 100);
    auto* drawing = new Drawing();
    zoomer.setZoomed (drawing, true);

    {
        AudioLoopGUI view (nullptr);
        drawing->addAndMakeVisible (view);
        EXPECT_EQ (view.getFollowedContent(), drawing);

        drawing->removeChildComponent (&view);
        EXPECT_EQ (view.getFollowedContent(), nullptr);

        // Added once more so that the view is destroyed while it still follows the content, the
        // case the resize below depends on.
        drawing->addAndMakeVisible (view);
        EXPECT_EQ (view.getFollowedContent(), drawing);
    }

    // The view has gone: moving the content must not reach it.
    drawing->setBounds (0, 0, 800, 100);

    AudioLoopGUI outliving (nullptr);
    drawing->addAndMakeVisible (outliving);
    zoomer.setZoomed (nullptr, false); // deletes the content under the view
    EXPECT_EQ (outliving.getFollowedContent(), nullptr);
    outliving.setSize (50, 20);
    paintComponent (outliving);
}

TEST_F (AudioLoopGUITest, aDeletedOverviewLeavesAViewThatPaintsAndTakesClicks)
{
    const auto file = folder.audio ("d.wav", makeBands ({true, true}));
    auto overview = std::make_unique<AudioDataOverviewImage>();
    overview->setSource (file, nullptr);

    juce::Component parent;
    parent.setSize (100, 50);
    AudioLoopGUI view (overview.get());
    parent.addAndMakeVisible (view);
    view.setBounds (parent.getLocalBounds());
    EXPECT_TRUE (view.isTimerRunning());

    // The text is installed before the overview goes. Otherwise the empty painting further down
    // could simply mean that there was no text to show.
    auto* table = new juce::DynamicObject();
    auto* section = new juce::DynamicObject();
    section->setProperty ("13", "drop a sample here");
    table->setProperty (view.getName(), juce::var (section));
    ScopedTranslation text ((juce::var (table)));

    paintAndClickAfter (view, [&] { overview.reset(); });
    EXPECT_EQ (view.getOverviewImage(), nullptr);
    EXPECT_TRUE (paintedBounds (paintComponent (view)).isEmpty()) << "a gone overview is no empty slot";
    // Called directly instead of waiting for a tick: the poll itself has to notice that the
    // overview is gone and stop the timer.
    view.timerCallback();
    EXPECT_FALSE (view.isTimerRunning());

    // Told that there is none, the view shows the text of an empty slot again.
    view.setOverviewImage (nullptr);
    EXPECT_GT (countBright (paintComponent (view), view.getLocalBounds()), 20);
}

TEST_F (AudioLoopGUITest, aViewGoneBeforeItsOverviewLeavesNothingBehind)
{
    const auto file = folder.audio ("early.wav", makeBands ({true}));
    auto overview = std::make_unique<AudioDataOverviewImage>();
    overview->setSource (file, nullptr);

    {
        // The two views leave the overview by different routes: this one by its destructor, the
        // second by being given a null overview.
        AudioLoopGUI first (overview.get());
        AudioLoopGUI second (nullptr);
        second.setOverviewImage (overview.get());
        second.setOverviewImage (nullptr); // leaves at once, not only when it goes
    }

    // Both messages reach only live listeners (the sanitizer reports any other).
    overview->sendChangeMessage();
    // The change message arrives through the message loop, so it has to be pumped while the
    // overview still exists.
    pumpMessages();
    overview->sendClassMessage (0);
    overview.reset();
}

TEST_F (AudioLoopGUITest, aViewOfAnySizeRendersAtMostTheLargestImage)
{
    AudioDataClient client (false, manager.get());
    auto& part = load (client, folder.audio ("huge.wav", makeBands ({true})));
    AudioLoopGUI view (part.getOverviewImage());
    // At full width an ARGB image would take 1048576 x 40 x 4 bytes, which is 160 MiB. The limit
    // below allows one of maxImageSide columns plus 4096 bytes of slack.
    view.setBounds (0, 0, 1 << 20, 40); // no parent bounds it

    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);
    // Created after the target image, so that only what the painting allocates is measured.
    AllocationCounter allocations;
    view.paintEntireComponent (g, true);
    EXPECT_LE (allocations.getLargest(), (std::size_t)AudioLoopGUI::maxImageSide * 40 * 4 + 4096);
    // A pixel in the top margin shows that the view did paint its background and did not meet the
    // limit by drawing nothing.
    EXPECT_TRUE (isNear (colourAt (image, {50, 2}),
                         BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f)));
}
