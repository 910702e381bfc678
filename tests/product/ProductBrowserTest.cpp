/*
 * Drives the main product through its studio frame and checks the browser it holds: its item
 * types, its place in the written state, its settings section and the file preview that sounds
 * through the product's outputs. The fixture supplies the product and the host's buffers; the
 * tests add busses and a preview file. Rendering plays the preview's voice, while pumping the
 * message loop makes it ready and later lets it end, hence the order prepare, start, pump, render.
 */
#include "ProductFixtures.h"

#include "AllocationCounter.h"
#include "tagger/TaggerTestTypes.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/AudioFilePlayerThread.h"
#include "Orbolib/tagger/SortelleNode.h"
#include "product/SlaveInstance.h"
#include "Orbolib/tagger/TagGrit.h"

#include <gtest/gtest.h>

#include <thread>

using namespace productFixtures;

class ProductBrowserTest : public ProductTest
{
protected:
    Sortelle& browser() { return *product->getSortelle(); }
    AudioFilePlayer& player() { return browser().getPreviewPlayer(); }

    // The bus joins the end of the instrument's list, and the reference is valid while it stays
    // there. The out value counts from one, so out 3 is pair 2, channels 4 and 5.
    Bus& addListBus (int out)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->getOut().setValue (out);
        return *bus;
    }

    /** A long constant preview, playing from its start. */
    void startPreview()
    {
        juce::AudioBuffer<float> signal (2, 48000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (signal.getWritePointer (ch), 0.5f, signal.getNumSamples());
        player().setFile (folder.audio ("preview.wav", signal, 24, 48000.0));
        player().start (0, 1.0f);
        ASSERT_TRUE (player().isPlaying());

        // The voice joins the block once the message thread has seen it prefilled.
        ASSERT_TRUE (pumpUntil (
            [this]
            {
                // Taken anew for each poll, so the player is not left locked between two checks.
                const juce::ScopedLock sl (player().getLock());
                const auto& voices = player().getVoices();
                return !voices.empty() && voices.back()->isReady();
            }));
    }

    /** The pairs that carry sound over a few blocks. */
    juce::Array<int> soundingPairs (int block)
    {
        juce::Array<int> pairs;
        for (int b = 0; b < 4; ++b)
        {
            // Each render refills the one host buffer, so the peaks have to be read before the
            // next block replaces them. The input of 0.25 would count as sound on a channel the
            // product left untouched.
            render (block);
            for (int ch = 0; ch < 32; ++ch)
                if (peak (ch) > 0.01f)
                    pairs.addIfNotAlreadyThere (ch / 2);
        }
        // A later block can add a lower pair than an earlier one, and the tests compare whole
        // arrays in order.
        pairs.sort();
        return pairs;
    }

    juce::StringArray contentTags (int xmlFlags)
    {
        juce::XmlElement element ("content");
        product->writeXml (&element, xmlFlags);
        return childTags (element);
    }
};

TEST_F (ProductBrowserTest, theMainProductHoldsTheBrowserWithEightTypesInOrder)
{
    ASSERT_NE (product->getSortelle(), nullptr);
    EXPECT_EQ (product->getBrowserNode()->getName(), "Sortelle");

    juce::StringArray names;
    for (auto* type : browser().getTypes())
        names.add (type->getDescriptor().getItemTypeName() + "/" + type->getDescriptor().getIconId());
    EXPECT_EQ (names, juce::StringArray ({"FLAC file/flac", "WAV file/wav", "AIFF file/aiff",
                                          "Ogg-Vorbis file/ogg", "CoreAudio supported file/mac",
                                          "VornPad/pad", "Vorn/pads", "SoundSetup/layer"}));
    EXPECT_EQ (browser().findType ("WAV file")->getHandler(), &player());
    EXPECT_EQ (browser().findType ("VornPad")->getHandler(), product->getSlaveInstance());

    OrboStudioFrame second;
    auto* slave = new VornStandalone (&second, true);
    EXPECT_EQ (slave->getSortelle(), nullptr);
}

TEST_F (ProductBrowserTest, theBrowsersElementFollowsTheInstrumentsContentForEveryFlagsValue)
{
    const auto layoutTag = instrument().getLayoutState().getTagName();
    for (int flags : {XmlFlags::fullState, XmlFlags::preset, XmlFlags::productPreset})
    {
        SCOPED_TRACE (flags);
        const auto tags = contentTags (flags);
        const int at = tags.indexOf ("sortellenode");
        // A miss gives -1, and at + 1 would then compare the very first tag, so the test stops
        // here.
        ASSERT_GE (at, 0);
        EXPECT_EQ (tags[at + 1], layoutTag);
        EXPECT_EQ (tags.indexOf ("sortellenode", false, at + 1), -1);
    }
}

TEST_F (ProductBrowserTest, aPresetLeavesTheBrowserAloneAndAFullStateRestoresIt)
{
    // Both snapshots below hold listening off and 7 rows. The live values then move to on and 30,
    // so 30 after the preset means untouched and 7 after the full state means restored.
    browser().getListenParameter().setOn (false);
    browser().getTagGrid().getRowsParameter().setValue (7);
    auto preset = product->createPreset (nullptr, XmlFlags::preset);
    juce::XmlElement full ("state");
    product->writeXml (&full, XmlFlags::fullState);

    browser().getListenParameter().setOn (true);
    browser().getTagGrid().getRowsParameter().setValue (30);
    product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
    EXPECT_TRUE (browser().getListenParameter().isOn());
    EXPECT_EQ (browser().getTagGrid().getRows(), 30);

    product->readXml (&full, XmlFlags::fullState, nullptr);
    EXPECT_FALSE (browser().getListenParameter().isOn());
    EXPECT_EQ (browser().getTagGrid().getRows(), 7);
}

TEST_F (ProductBrowserTest, aFilePreviewSoundsOnTheFirstPairOrOnTheChosenBussPair)
{
    prepare (256);
    startPreview();
    EXPECT_EQ (soundingPairs (256), juce::Array<int> ({0}));

    auto& bus = addListBus (3);
    product->getOutputClient().setItem (&bus, nullptr);
    EXPECT_EQ (soundingPairs (256), juce::Array<int> ({2}));

    // The bus's own clamped pair, whatever "out" was restored as.
    restoreBusOut (bus, 40);
    // Stored as 40, the out is brought down to 16, the last pair of a 32-channel block, hence
    // index 15.
    EXPECT_EQ (soundingPairs (256), juce::Array<int> ({15}));
}

TEST_F (ProductBrowserTest, theSettingsShowTheProductsSectionThenTheBrowsers)
{
    instrument().setName ("Kit");
    juce::PropertyPanel panel;
    product->addPropertiesTo (panel);
    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ("Kit", "Sortelle"))
        << panel.getSectionNames().joinIntoString ("|");
}

TEST_F (ProductBrowserTest, thePreviewPlayerIsPreparedForTheInstrumentsBlock)
{
    for (const auto& c : {std::pair{0, 64}, std::pair{2, 64}, std::pair{2, 512}})
    {
        prepare (c.second, 48000.0, c.first);
        const int factor = product->getOverSampler().getFactor();
        // The player gets at least 512 frames: 64 at factor 1 and 4 * 64 = 256 at factor 4 both
        // give 512, while 4 * 512 gives 2048. Its rate is the processing rate, 192000 Hz at factor
        // 4.
        EXPECT_EQ (player().getBlockSize(), juce::jmax (512, factor * c.second));
        EXPECT_DOUBLE_EQ (player().getSampleRate(), factor * 48000.0);
    }
}

TEST_F (ProductBrowserTest, thePreviewRenderAllocatesNothing)
{
    auto& bus = addListBus (2);

    for (const bool throughBus : {false, true})
        for (const int ratio : {0, 2})
            for (const int block : {64, 512})
            {
                product->getOutputClient().setItem (throughBus ? &bus : nullptr, nullptr);
                prepare (block, 48000.0, ratio);
                startPreview();

                int allocations = -1;
                std::thread audioThread (
                    [&]
                    {
                        AllocationCounter counter;
                        for (int b = 0; b < 6; ++b)
                            render (block);
                        allocations = counter.getCount();
                    });
                // The join orders the thread's write before the read below, so a plain int is
                // enough.
                audioThread.join();

                // A silent render would prove nothing about the preview, so it must be audible in
                // the last block: out 2 starts at channel 2, the direct path at channel 0.
                EXPECT_GT (peak (throughBus ? 2 : 0), 0.01f);
                EXPECT_EQ (allocations, 0)
                    << (throughBus ? "bus, " : "direct, ") << "ratio " << ratio << ", " << block << " frames";
                // A voice keeps the block it was made for: the next preparation finds none.
                player().stop();
                // The limit of 40 blocks keeps a player that goes on playing from hanging the
                // test; the pump after it decides.
                for (int b = 0; b < 40 && player().isPlaying(); ++b)
                    render (block);
                ASSERT_TRUE (pumpUntil ([this] { return !player().isPlaying(); }));
            }
}
