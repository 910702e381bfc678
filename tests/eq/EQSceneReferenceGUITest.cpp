/*
 * Checks the analyser overlay of an instance reference by painting it into an image and inspecting
 * the pixels. The fixture owns one overlay at a time and places it at a fixed size on the editor
 * panel. Timers and change messages act on the message loop, so the tests pump it before looking
 * at the result. They cover the channel switches, deletion of the reference or its instance under
 * a live overlay, and the position of a spectral peak.
 */
#include "ReferenceRowsTestHelpers.h"

#include "Orbolib/eq/EQSceneReferenceGUI.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eqrows;

namespace
{
/** The column whose topmost painted pixel is highest (-1 for an empty image). */
int highestColumn (const juce::Image& image)
{
    // bestY shrinks with each find, so a later column wins only if it reaches strictly higher; on
    // a tie the leftmost stays. Alpha of 40 or less is ignored, which keeps faint edges from
    // counting as the peak.
    int best = -1, bestY = image.getHeight();
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < bestY; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                bestY = y;
                best = x;
                break;
            }
    return best;
}

int paintedPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

struct OverlayFixture : public ::testing::Test, public EditorSetup
{
    ~OverlayFixture() override { overlay.reset(); }

    EQSceneReferenceGUI& show (EQScenesInstanceReference& r)
    {
        // The overlay takes ownership of the new component and deletes the previous one, so a
        // reference from an earlier show call is dangling after this line.
        overlay.reset (dynamic_cast<EQSceneReferenceGUI*> (r.createReferenceGUI()));
        panel.addAndMakeVisible (*overlay);
        overlay->setBounds (0, 0, 600, 300);
        return *overlay;
    }

    std::unique_ptr<EQSceneReferenceGUI> overlay;
};
} // namespace

TEST_F (OverlayFixture, itDrawsTheReferencesChannelsOnceEachAndFollowsTheirSwitches)
{
    auto& r = *references().getOwnReference();
    auto& graph = show (r);
    EXPECT_EQ (graph.getClients(), r.getClientChannels());

    // Only the output's mid channel is on at first; with every channel off nothing is drawn.
    for (int n = 0; n < EQScenesInstanceReference::numClientChannels; ++n)
        r.getClientChannel (n)->getEnableParameter().setValue (0.0);
    EXPECT_EQ (paintedPixels (snapshot (graph)), 0);

    // A second client array from the reference keeps one entry per channel.
    r.sendChangeMessage();
    // Change messages are delivered asynchronously, so the clients must be counted after the loop
    // has run. An unchanged size shows that they were replaced, not appended.
    pumpMessages (10);
    EXPECT_EQ (graph.getClients().size(), EQScenesInstanceReference::numClientChannels);
}

TEST_F (OverlayFixture, aReferenceDeletedUnderItsLiveOverlayPaintsNothing)
{
    // Built by hand instead of taken from the instance, so the test decides when it dies.
    auto reference = std::make_unique<EQScenesInstanceReference> (own->getId(), own);
    auto& graph = show (*reference);
    own->getTaps().getSettings().getAnalyserSettings().getRefreshRateParameter().setValue (100.0);
    pumpMessages (40);
    ASSERT_EQ (graph.getClients().size(), 8);

    reference.reset();
    // The timer keeps repainting: under ASan a freed channel would be reported here.
    pumpMessages (60);
    graph.setBounds (0, 0, 300, 200);
    EXPECT_EQ (paintedPixels (snapshot (graph)), 0);
    EXPECT_TRUE (graph.getClients().isEmpty());
    EXPECT_EQ (graph.getSource(), nullptr);

    // Settings gone as well: the instance closed.
    auto& other = add ("other");
    auto otherReference = std::make_unique<EQScenesInstanceReference> (other.getId(), &other);
    auto& second = show (*otherReference);
    // The reverse order of the first half: the instance goes while its reference still exists, and
    // the reference follows later.
    instances.remove (other);
    pumpMessages (60);
    EXPECT_EQ (paintedPixels (snapshot (second)), 0);
    otherReference.reset();
    pumpMessages (20);
    EXPECT_EQ (paintedPixels (snapshot (second)), 0);
}

TEST_F (OverlayFixture, aKiloHertzSineThroughThePostTapPeaksAtItsColumn)
{
    auto& graph = show (*references().getOwnReference());
    const double rate = 48000.0;
    const double w = juce::MathConstants<double>::twoPi * 1000.0 / rate;
    // The axis is logarithmic with a ratio of 2205 ending at 22000 Hz, so it starts near 9.98 Hz.
    // For a width of 600, 1000 Hz lies at 599 * 0.5985, column 358.
    const int expected =
        juce::roundToInt ((graph.getWidth() - 1) * std::log (2205.0 * 1000.0 / 22000.0) / std::log (2205.0));

    int start = 0, column = -1;
    const bool found = pumpUntil (
        [&]
        {
            // As the host's blocks arrive: the taps are fed on the routing path.
            juce::AudioBuffer<float> block (2, 512);
            for (int k = 0; k < 4; ++k)
            {
                // start runs on across blocks to keep the phase continuous. A period is 48 samples
                // and 512 is no multiple of it, so restarting at zero would add a jump per block.
                for (int n = 0; n < 512; ++n, ++start)
                    for (int c : {0, 1})
                        block.setSample (c, n, (float)(0.5 * std::sin (w * start)));
                own->processRoutingBlock (block);
            }
            pumpMessages (20);
            column = highestColumn (snapshot (graph));
            return std::abs (column - expected) <= 2;
        },
        10000);
    EXPECT_TRUE (found) << "peak at column " << column << ", expected " << expected;
}
