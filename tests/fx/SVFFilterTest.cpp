/*
 * Tests a resonant filter with several response types, its factory and the pad that mixes its
 * outputs. Sample comparisons go through the run helper, which fills the parameter curves and then
 * processes a block in place on the filter's own state, so repeated calls continue one signal.
 * Outputs are compared with the input or with a second filter whose settings should act the same.
 * Values that setValue would limit come in through XML, which shows what the processing itself
 * does with them. prepare precedes the first run of a filter, since the coefficients depend on the
 * sample rate.
 */
#include "AllocationCounter.h"
#include "FilterMeasure.h"

#include "Orbolib/fx/SVFFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Runs the filter's frame processing directly, with its plain cutoff and resonance as curves.
void run (SVFFilter& f, SSE2Buffer& block)
{
    // The curves have to be filled for this block's length first, because the frame processing
    // takes cutoff and resonance from them.
    f.fillRealtimeCurves (block.getSize());
    f.processStereoFrames (block, f.getStateBlock().getData());
}

// Builds a filter whose one parameter comes from stored XML instead of setValue. That path keeps
// values such as 9 poles or type 5, where setValue (5.0) on the type ends as 4.
std::unique_ptr<SVFFilter> restored (const char* name, double value)
{
    auto f = std::make_unique<SVFFilter>();
    juce::XmlElement e ("parameters");
    auto* p = e.createNewChildElement ("parameter");
    p->setAttribute ("name", name);
    p->setAttribute ("value", value);
    f->getParameterList().restoreFromXml (e, XmlFlags::fullState, nullptr);
    return f;
}

// Replaces the popup with a fixed answer, so create can run without a user. The answer counts from
// 1: 3 gives type 2, and 0 stands for a dismissed menu, which leaves type 0.
struct ChoosingSVFFactory : public SVFFilterFXFactory
{
    explicit ChoosingSVFFactory (int r)
        : result (r)
    {
    }
    int showMenu (juce::PopupMenu&) override { return result; }
    int result;
};
} // namespace

TEST (SVFFilter, theSharedScaleRisesExponentiallyAndSetsTheCoefficient)
{
    auto* maps = SVFScaleMaps::getInstance();
    ASSERT_NE (maps, nullptr);
    EXPECT_EQ (SVFScaleMaps::getInstance(), maps);
    const auto& steps = maps->getFirst()->steps;
    ASSERT_EQ (steps.size(), 5120);
    EXPECT_NEAR (steps[0], 0.0100461, 1e-7);
    EXPECT_EQ (steps[5119], 1.0);

    SVFFilter f;
    f.prepare (64, 48000.0);
    EXPECT_EQ (f.getCutoff().getValue(), 0.5);
    // 0.5 falls at 0.5 * 5119 = 2559.5, halfway between two entries, so the expected step is their
    // mean. The factor 44100 / 48000 = 0.91875 rescales the table, whose entries hold for 44100
    // Hz.
    EXPECT_NEAR (f.getCoefficient (0.5), 0.5 * (steps[2559] + steps[2560]) * 44100.0 / 48000.0, 1e-15);
    EXPECT_NEAR (f.getCoefficient (1.0), 44100.0 / 48000.0, 1e-15);
    EXPECT_EQ (f.getCoefficient (7.0), f.getCoefficient (1.0));
    EXPECT_EQ (f.getCoefficient (-1.0), f.getCoefficient (0.0));

    // At a low base rate the coefficient stays inside the stable range.
    f.prepare (64, 32000.0);
    // Unlimited, the top entry would give 44100 / 32000 = 1.378.
    EXPECT_EQ (f.getCoefficient (1.0), 1.0);
}

TEST (SVFFilter, theDefaultLowPassSettlesOnAConstantInput)
{
    SVFFilter f;
    f.prepare (256, 44100.0);
    auto block = makeBlock (256, 0.5, -0.25);
    // 40 blocks of 256 frames let the transient die away below the tolerance. The block is
    // refilled each turn because run overwrites it with the output.
    for (int i = 0; i < 40; ++i)
    {
        block = makeBlock (256, 0.5, -0.25);
        run (f, block);
    }
    EXPECT_NEAR (lane (block, 255, 0), 0.5, 1e-12);
    EXPECT_NEAR (lane (block, 255, 1), -0.25, 1e-12);
}

TEST (SVFFilter, responsesRelateAsTheirOutputsSay)
{
    // notch = low + band, peak = input + band: checked against the low and band outputs.
    SVFFilter lp, bp, notch, peak;
    SVFFilter* all[] = {&lp, &bp, &notch, &peak};
    const int types[] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
    {
        all[i]->prepare (128, 44100.0);
        all[i]->getType().setValue (types[i]);
        all[i]->getResonance().setValue (0.6);
    }

    for (int b = 0; b < 4; ++b)
    {
        const auto input = noiseBlock (128, (unsigned)b);
        SSE2Buffer out[4] = {input, input, input, input};
        for (int i = 0; i < 4; ++i)
            run (*all[i], out[i]);

        for (int k = 0; k < 128; ++k)
            for (int l = 0; l < 2; ++l)
            {
                // The notch carries a constant offset of 1e-11. It is ten times the tolerance, so
                // the check fails if the offset is lost.
                ASSERT_NEAR (lane (out[2], k, l), lane (out[0], k, l) + lane (out[1], k, l) + 1e-11, 1e-12);
                ASSERT_NEAR (lane (out[3], k, l), lane (input, k, l) + lane (out[1], k, l), 1e-12);
            }
    }
}

TEST (SVFFilter, restoredStageCountsAreLimited)
{
    const auto input = noiseBlock (128, 3);

    auto four = restored ("poles", 4.0);
    auto nine = restored ("poles", 9.0);
    auto none = restored ("poles", 0.0);
    auto two = restored ("poles", 2.0);
    // The parameter keeps 9 as stored; the limit of 4 applies to the stage count.
    EXPECT_EQ (nine->getPoles().getValue(), 9.0);
    EXPECT_EQ (nine->getStageCount(), 4);

    SSE2Buffer out[4] = {input, input, input, input};
    SVFFilter* filters[] = {four.get(), nine.get(), none.get(), two.get()};
    for (int i = 0; i < 4; ++i)
    {
        filters[i]->prepare (128, 44100.0);
        run (*filters[i], out[i]);
    }

    for (int k = 0; k < 128; ++k)
    {
        ASSERT_EQ (lane (out[1], k, 0), lane (out[0], k, 0));
        ASSERT_EQ (lane (out[2], k, 0), lane (input, k, 0));
    }

    // Two stages leave the state of stages three and four alone.
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (lane (none->getStateBlock(), p, 0), 0.0);
    // Each stage owns three state slots, so stages three and four own 6 to 11. Slot 3, the first
    // of stage two, must differ from zero to prove that the second stage ran.
    for (int p = 6; p < 12; ++p)
        EXPECT_EQ (lane (two->getStateBlock(), p, 0), 0.0);
    EXPECT_NE (lane (two->getStateBlock(), 3, 0), 0.0);
}

TEST (SVFFilter, aRestoredTypeFiveMixesByTheTripanner)
{
    auto mixed = restored ("type", 5.0);
    EXPECT_EQ (mixed->getType().getCachedType(), 5);
    // At this point the pad gives the band pass a gain of one and the other two less than 0.001,
    // so the mix should come close to a plain band pass.
    mixed->getTripanner().setPosition ({0.5f, 0.0f});

    SVFFilter bandPass;
    bandPass.getType().setValue (5.0);
    // setValue limits the type to 4, which is why type 5 above had to be restored from XML.
    EXPECT_EQ (bandPass.getType().getValue(), 4.0);
    bandPass.getType().setValue (2.0);

    mixed->prepare (256, 44100.0);
    bandPass.prepare (256, 44100.0);
    double worst = 0.0, level = 0.0;
    for (int b = 0; b < 8; ++b)
    {
        auto x = noiseBlock (256, (unsigned)b);
        auto y = x;
        run (*mixed, x);
        run (bandPass, y);
        for (int k = 0; k < 256; ++k)
        {
            worst = std::max (worst, std::abs (lane (x, k, 0) - lane (y, k, 0)));
            level = std::max (level, std::abs (lane (y, k, 0)));
        }
    }
    // The bound is relative to the loudest band-pass sample, because the two small gains leave a
    // trace of the low and high outputs in the mix.
    EXPECT_LT (worst, 0.002 * level);

    // Far outside the menu the stage passes the signal.
    auto far = restored ("type", 1e12);
    // 1e12 does not fit in a 32-bit int, so the type has to be limited or checked before it can
    // serve as a whole number.
    far->prepare (64, 44100.0);
    const auto input = noiseBlock (64, 9);
    auto out = input;
    run (*far, out);
    EXPECT_EQ (lane (out, 10, 1), lane (input, 10, 1));
}

TEST (SVFFilter, modulatedValuesBeyondTheRangeAreUsedAsItsEnds)
{
    // Cutoff 0.5 + 1 acts as 1; a damping of 1 + 0.5 as 1 (resonance 0).
    ModulationRig rig;
    SVFFilter modulated, atEnds;
    for (auto* f : {&modulated, &atEnds})
        f->prepare (128, 44100.0);
    static_cast<ModulationInfo&> (modulated).setFrom (rig.context);
    ASSERT_NE (rig.connect (modulated.getCutoff(), std::vector<double> (128, 1.0), 1.0), nullptr);
    ASSERT_NE (rig.connect (modulated.getResonance(), std::vector<double> (128, 0.5), 1.0), nullptr);
    atEnds.getCutoff().setValue (1.0);

    const auto input = noiseBlock (128, 5);
    auto a = input, b = input;
    run (modulated, a);
    run (atEnds, b);
    // The buffer still holds the unlimited sum 0.5 + 1 = 1.5. The limit is applied when the frames
    // are processed, so code that reads this buffer must expect values above 1.
    EXPECT_EQ (modulated.getCutoff().buffer.data[7], 1.5);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ (lane (a, k, 0), lane (b, k, 0));
}

TEST (SVFFilter, fullCutoffWithoutResonanceStaysFiniteAt32kHz)
{
    SVFFilter f;
    f.prepare (512, 32000.0);
    // The coefficient stands at its limit of 1 and the damping at its largest. Over 100 blocks of
    // 512 frames a growing state would pass the bound of 10.
    f.getCutoff().setValue (1.0);
    f.getResonance().setValue (0.0);
    double peak = 0.0;
    for (int b = 0; b < 100; ++b)
    {
        auto x = noiseBlock (512, (unsigned)b);
        run (f, x);
        for (int k = 0; k < 512; ++k)
            peak = std::max (peak, std::abs (lane (x, k, 0)));
    }
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 10.0);
}

TEST (SVFFilter, xmlKeepsTheParametersAndTheTripanner)
{
    SVFFilter::registerFactory();
    auto* registry = MultiFXChainElemtentManager::getInstance();
    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", "SVF");
    std::unique_ptr<MultiFXChainElement> made (registry->createElementFromXml (&e));
    auto* f = dynamic_cast<SVFFilter*> (made.get());
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getName(), "SVF");

    // Cutoff 0.3 and type 1 differ from the defaults 0.5 and 0, so an element that ignored its XML
    // could not pass.
    f->getCutoff().setValue (0.3);
    f->getResonance().setValue (0.7);
    f->getPoles().setValue (3.0);
    f->getType().setValue (1.0);
    f->getTripanner().setPosition ({0.3f, 0.6f});

    juce::XmlElement parent ("chain");
    f->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "SVF");
    auto* pad = stored->getChildByName ("tripannertripanner");
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (pad->getStringAttribute ("type"), "tripanner");

    auto back = restoredThroughRegistry<SVFFilter> (stored);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getCutoff().getValue(), 0.3);
    EXPECT_EQ (back->getResonance().getValue(), 0.7);
    // Resonance turns into damping as 1 - 0.9999 * value, here 0.30007. Even resonance 1 leaves a
    // damping of 0.0001, so it does not reach zero.
    EXPECT_NEAR (back->getResonance().getAudioValue(), 1.0 - 0.9999 * 0.7, 1e-7);
    EXPECT_EQ (back->getPoles().getValue(), 3.0);
    EXPECT_EQ (back->getType().getCachedType(), 1);
    EXPECT_EQ (back->getTripanner().getPosition(), juce::Point<float> (0.3f, 0.6f));
    EXPECT_EQ (back->getTripanner().getId(), f->getTripanner().getId());
}

TEST (SVFFilter, theFactoryIsAVoiceCapableFilterThatAsksForTheType)
{
    auto* factory = SVFFilter::registerFactory();
    EXPECT_EQ (SVFFilter::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "SVF");
    EXPECT_EQ (factory->getIconName(), "svf");
    EXPECT_TRUE (factory->isAvailableInVoiceChain());

    ChoosingSVFFactory bandPass (3), dismissed (0);
    std::unique_ptr<XmlAbleFactoryProduct> a (bandPass.create (nullptr));
    std::unique_ptr<XmlAbleFactoryProduct> b (dismissed.create (nullptr));
    EXPECT_EQ (dynamic_cast<SVFFilter*> (a.get())->getType().getCachedType(), 2);
    EXPECT_EQ (dynamic_cast<SVFFilter*> (b.get())->getType().getCachedType(), 0);

    SVFFilter f;
    EXPECT_EQ (f.getType().getOptions()[1]->getName(), "hight pass");
    EXPECT_EQ (f.getPoles().getText(), "12db");
    EXPECT_EQ (f.getModulatedParameters().size(), 2);
}

TEST (SVFFilter, oversamplingMovesNoCutoffAndABlockAllocatesNothing)
{
    // The resonant band pass peaks at the same frequency at factors 1 and 4.
    double peakAt[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i)
    {
        auto* f = new SVFFilter();
        f->getType().setValue (2.0);
        f->getResonance().setValue (0.95);
        OneElementChain rig (f, i == 0 ? 0 : 2);

        double best = 0.0;
        // 41 probes, 5 Hz apart, bracket the expected peak: 44100 / pi * asin (0.05) is about 702
        // Hz. The tolerances further down are two probe steps against that formula and one step
        // between the factors.
        for (double hz = 600.0; hz <= 800.0; hz += 5.0)
        {
            const double level = rig.sineLevel (hz, 8192);
            if (level > best)
            {
                best = level;
                peakAt[i] = hz;
            }
        }

        // Counting starts after the sweep, so anything its earlier blocks set up is left out.
        AllocationCounter counter;
        rig.chain.processDoubleBlock (rig.block);
        EXPECT_EQ (counter.getCount(), 0);
    }

    EXPECT_NEAR (peakAt[0], 44100.0 / juce::MathConstants<double>::pi * std::asin (0.05), 10.0);
    EXPECT_NEAR (peakAt[1], peakAt[0], 5.0);
}

TEST (Tripanner, gainsFollowTheDistanceToTheVertices)
{
    Tripanner t;
    EXPECT_NEAR (t.getLowPassGain(), 0.6501, 1e-4);
    EXPECT_NEAR (t.getBandPassGain(), 0.4901, 1e-4);
    EXPECT_NEAR (t.getHighPassGain(), 0.4901, 1e-4);

    // (0.5, 0) is the band-pass vertex: distance zero gives gain one, while the two far vertices
    // give almost nothing.
    t.setPosition ({0.5f, 0.0f});
    EXPECT_NEAR (t.getBandPassGain(), 1.0f, 1e-6);
    EXPECT_LT (t.getLowPassGain(), 0.001f);
    EXPECT_LT (t.getHighPassGain(), 0.001f);

    t.setPosition ({2.0f, 0.5f});
    EXPECT_NEAR (t.getPosition().x, 1.0f, 1e-3);
    EXPECT_NEAR (t.getPosition().y, 0.5f, 1e-3);
}

TEST (Tripanner, xmlUsesItsPrefixedTagAndKeepsMissingCoordinates)
{
    Tripanner t;
    t.setPosition ({0.25f, 0.4f});
    EXPECT_EQ (t.getTagName(), "tripannertripanner");

    juce::XmlElement parent ("svf");
    t.addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildByName ("tripannertripanner");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("id"), t.getId().toString());

    Tripanner back;
    back.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (back.getPosition(), juce::Point<float> (0.25f, 0.4f));
    EXPECT_EQ (back.getFlags(), XmlFlags::idle);

    // Only "x" given: y stays; an element named "tripanner" is not this object's.
    juce::XmlElement partial ("svf");
    // y keeps 0.4 from the load before. Had the second element been read, y would be 0.1.
    partial.createNewChildElement ("tripannertripanner")->setAttribute ("x", 0.6);
    partial.createNewChildElement ("tripanner")->setAttribute ("y", 0.1);
    back.loadFromXml (&partial, XmlFlags::fullState, nullptr);
    EXPECT_EQ (back.getPosition(), juce::Point<float> (0.6f, 0.4f));

    // A hostile far point lands on the outline.
    juce::XmlElement hostile ("svf");
    auto* h = hostile.createNewChildElement ("tripannertripanner");
    // 1e300 is beyond the float range, so a plain conversion could carry infinity into the
    // distances and the gains.
    h->setAttribute ("x", 1e300);
    h->setAttribute ("y", 0.5);
    back.loadFromXml (&hostile, XmlFlags::fullState, nullptr);
    EXPECT_NEAR (back.getPosition().x, 1.0f, 1e-3);
    EXPECT_TRUE (std::isfinite (back.getLowPassGain()));
}
