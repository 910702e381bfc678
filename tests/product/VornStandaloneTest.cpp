/*
 * Builds the standalone product inside its frame and checks the wiring, the effect registry, the
 * plug-in entry point and the arithmetic that links host blocks to oversampled ones. The fixture
 * supplies the frame, the product and its instrument, and prepare has to come before the rates,
 * buffers or MIDI positions are read. The registry singleton outlives a single product, so its
 * contents are compared with one fixed list before and after a second product exists. A local
 * registry repeats the comparison from an empty start.
 */
#include "ProductFixtures.h"

#include "AllocationCounter.h"

#include "product/EffectRegistry.h"

#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/MultiFXSubChain.h"

#include <gtest/gtest.h>

using namespace productFixtures;

namespace
{
class VornStandaloneTest : public ProductTest
{
};

// Reads the factories by index, so comparing the result checks order and duplicates as well as
// presence.
juce::StringArray factoryNames (MultiFXChainElemtentManager& registry)
{
    juce::StringArray names;
    for (int i = 0; i < registry.getNumFactories(); ++i)
        names.add (registry.getFactory (i)->getName());
    return names;
}

// The 16 names must match in this exact order. A new factory changes this list and also one of the
// group sizes checked below, which add up to the same 16.
const juce::StringArray registryOrder{"EQBand",      "Stereo Amp", "SVF",       "StereoDelay",  "Bitcrusher",
                                      "Sample Reducer", "Wendel",   "TOLMA",     "q-lamp",       "Lumofex",
                                      "KA-V-E-L",    "Mirvalde",   "Transient",  "SplitChain",   "MultiFxChain",
                                      "Saturation"};
} // namespace

//==============================================================================
TEST_F (VornStandaloneTest, constructionWiresTheFrameAndTheRegistry)
{
    EXPECT_EQ (frame->getProduct(), product);
    EXPECT_EQ (frame->getName(), "Vorn");
    EXPECT_EQ (frame->getChannelCount(), 32);
    EXPECT_EQ (product->getNumRenderers(), 16);
    EXPECT_EQ (frame->getAudioOutputPort(), &instrument().getAudioOutput());
    // Input and output are expected to be the same port, the instrument's audio output.
    EXPECT_EQ (frame->getAudioInputPort(), &instrument().getAudioOutput());
    EXPECT_EQ (frame->getMidiInputPort(), &instrument().getMidiInput());
    EXPECT_TRUE (product->isBrowserVisible());
    EXPECT_FALSE (product->isMixerVisible());
    EXPECT_EQ (resources().getHostModulationSources().getNumSources(), 64);
    // Renaming must have no effect: the name stays fixed whatever a caller passes.
    product->setName ("renamed");
    EXPECT_EQ (product->getName(), "Vorn");

    // 0.7 of the display's user area, or the frame's own size without a display.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        // The cast cuts the fraction off instead of rounding: a user area 768 high gives 537.6 and
        // so 537.
        EXPECT_EQ (frame->getEditorWidth(), (int)(0.7 * display->userArea.getWidth()));
        EXPECT_EQ (frame->getEditorHeight(), (int)(0.7 * display->userArea.getHeight()));
    }
    else
    {
        EXPECT_EQ (frame->getEditorWidth(), 900);
        EXPECT_EQ (frame->getEditorHeight(), 556);
    }

    // The singleton after the process's first product, and a second product adds nothing.
    auto& registry = *MultiFXChainElemtentManager::getInstance();
    EXPECT_EQ (factoryNames (registry), registryOrder);
    {
        OrboStudioFrame second;
        // There is no delete here because the frame destroys its product, as the
        // createPluginFilter test checks. The scope ends both before the registry is compared
        // again.
        new VornStandalone (&second, false);
    }
    EXPECT_EQ (factoryNames (registry), registryOrder);
}

TEST_F (VornStandaloneTest, aFreshRegistryGetsTheTableInOrderAndGroupsOnceAndRebuildsSubChains)
{
    MultiFXChainElemtentManager registry;
    registerEffectFactories (registry);
    // The second call must add nothing; if it registered the table again, the list would hold 32
    // names.
    registerEffectFactories (registry);

    EXPECT_EQ (factoryNames (registry), registryOrder);

    juce::StringArray groups;
    std::vector<int> sizes;
    for (int i = 0; i < registry.getNumGroups(); ++i)
    {
        groups.add (registry.getGroupName (i));
        sizes.push_back (registry.getGroupSize (i));
    }
    EXPECT_EQ (groups, juce::StringArray ({"filter", "util", "distortion", "dynamic"}));
    // 3 + 4 + 4 + 5 = 16, so the groups account for as many entries as there are factories.
    EXPECT_EQ (sizes, std::vector<int> ({3, 4, 4, 5}));

    juce::XmlElement element ("multifxchainelement");
    element.setAttribute ("typename", "MultiFxChain");
    std::unique_ptr<MultiFXChainElement> made (registry.createElementFromXml (&element));
    // The cast of a null pointer is null too, so this fails both when nothing was created and when
    // the element has another type.
    EXPECT_NE (dynamic_cast<MultiFXSubChain*> (made.get()), nullptr);
}

TEST_F (VornStandaloneTest, createPluginFilterGivesAFrameThatOwnsItsProduct)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* studio = dynamic_cast<OrboStudioFrame*> (processor.get());
    ASSERT_NE (studio, nullptr);
    auto* made = dynamic_cast<VornStandalone*> (studio->getProduct());
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getProductName(), "Vorn");

    // The weak reference is taken while the product is alive, since the raw pointer dangles after
    // the reset. It turns null when the product is destroyed, which shows that deleting the frame
    // deleted it.
    juce::WeakReference<VornStandalone> weak (made);
    processor.reset();
    EXPECT_EQ (weak.get(), nullptr);
}

//==============================================================================
TEST_F (VornStandaloneTest, theInstrumentRunsAtTheProcessingRateForFactorTimesTheHostBlock)
{
    // The last argument is a power of two, not the factor itself: 1 gives factor 2, hence 2 *
    // 44100 = 88200 Hz and 2 * 256 = 512 samples a block.
    prepare (256, 44100.0, 1);
    EXPECT_EQ (product->getOverSampler().getFactor(), 2);
    EXPECT_DOUBLE_EQ (instrument().getSampleRate(), 88200.0);
    EXPECT_EQ (product->getPreparedHostBlock(), 256);
    // Channel 31 is the last of the 32. The buffer may be larger than a block needs, so only a
    // lower bound is checked.
    EXPECT_GE (instrument().getAudioOutput().getBuffer().getDescriptor (31).capacity, 512);
}

TEST_F (VornStandaloneTest, theHostLatencyRoundsThePathUpToTheFactorAndAddsHalfTheRoundTrip)
{
    // The path is rounded up to a multiple of the factor, divided by it, and half the
    // oversampler's latency is added. For {1, 2, 48}, 1 becomes 2, and 2 / 2 + 24 = 25; for {9, 3,
    // 5}, 9 stays, and 3 + 2.5 = 5.5 is cut to 5.
    const struct
    {
        long long aligned;
        int factor, osLatency;
        long long rounded;
        int host;
    } cases[] = {
        {5, 4, 3, 8, 3},  // trunc (8 / 4 + 1.5)
        {8, 4, 3, 8, 3},  {0, 4, 0, 0, 0}, {7, 1, 0, 7, 7},
        {1, 2, 48, 2, 25}, {9, 3, 5, 9, 5},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (VornStandalone::roundUpToFactor (c.aligned, c.factor), c.rounded) << c.aligned;
        // Takes the expected rounded value and not the result above, so a rounding error shows up
        // in one check and not in both.
        EXPECT_EQ (VornStandalone::hostLatencyFor (c.rounded, c.factor, c.osLatency), c.host) << c.aligned;
    }
}

TEST_F (VornStandaloneTest, theMidiOfABlockMovesToTheOversampledPositions)
{
    // Ratio 0 leaves position 10 as it is; ratio 2 means factor 4 and moves it to 10 << 2 = 40.
    // The one-element list also requires that the second pass holds nothing left from the first.
    for (const int ratio : {0, 2})
    {
        prepare (64, 48000.0, ratio);
        add (on (60), 10);
        render (64);

        std::vector<int> positions;
        for (const auto event : instrument().getMidiInput().getMidiBuffer())
            positions.push_back (event.samplePosition);
        EXPECT_EQ (positions, std::vector<int> ({10 << ratio})) << "ratio " << ratio;
    }
}
