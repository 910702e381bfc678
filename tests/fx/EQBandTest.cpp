/*
 * Checks a one-band equaliser element: its coefficients, the conversions of its parameters, its
 * XML form, its type menu and its locking. Setting a parameter or a new sample rate recalculates
 * the biquad set, so most tests change something and read the coefficients back, or filter noise
 * in place and compare it with a copy. A filter state bound to a band holds copies that are
 * refreshed on reset. Edits take the same lock that a block holds, and the last test relies on
 * that to see a set change as a whole.
 */
#include "AllocationCounter.h"
#include "FilterMeasure.h"
#include "HeldLock.h"

#include "Orbolib/fx/BandFilterState.h"
#include "Orbolib/fx/EQBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// Amplitude ratio to decibels, so 10 gives 20. The argument must be above zero for a finite
// result.
double dB (double x)
{
    return 20.0 * std::log10 (x);
}

// Picks a fixed menu result instead of showing the menu.
struct ChoosingEQFactory : public EQbandFactory
{
    // The result stands for the number of the chosen menu entry; 0 means the menu was dismissed.
    explicit ChoosingEQFactory (int r)
        : result (r)
    {
    }
    int showMenu (juce::PopupMenu& menu) override
    {
        shown = menu.getNumItems();
        return result;
    }
    int result;
    // Starts at 0, so a create() that does not ask for a type can be told from one that shows a
    // filled menu.
    int shown = 0;
};
} // namespace

TEST (EQBand, aNewBandIsTransparentAtEveryFrequencyAndWidth)
{
    // The ends and the middle of both ranges. At gain 0 the numerator equals the denominator (b0 =
    // 1, b1 = a1, b2 = a2), so the filter cancels itself out wherever the band lies.
    for (double f : {0.0, 0.5, 1.0})
        for (double w : {-2.0, 0.0, 2.0})
        {
            SCOPED_TRACE (juce::String (f) + " " + juce::String (w));
            EQBand band;
            band.prepare (64, 44100.0);
            band.setFrequency (f);
            band.setWidth (w);
            const auto& c = band.getCoefficients();
            EXPECT_NEAR (c.b0, 1.0, 1e-12);
            EXPECT_NEAR (c.b1, c.a1, 1e-12);
            EXPECT_NEAR (c.b2, c.a2, 1e-12);

            auto input = noiseBlock (64);
            auto block = input;
            band.processDoubleBlock (block);
            for (int k = 0; k < 64; ++k)
                for (int l = 0; l < 2; ++l)
                    ASSERT_NEAR (lane (block, k, l), lane (input, k, l), 1e-9);
        }
}

TEST (EQBand, gainFrequencyAndWidthConvertAsShownAndTyped)
{
    EQBand band;
    band.prepare (64, 44100.0);

    struct GainCase
    {
        double value, b0;
    };
    // Type 7 is a plain gain: b0 carries all of it and the other four coefficients are 0. A gain
    // value of 1 stands for 15 dB, so b0 is 10^(15/20) = 5.6234, and -1 gives the inverse, 0.1778.
    for (auto g : {GainCase{1.0, 5.6234}, GainCase{-1.0, 0.1778}})
    {
        band.setBandType (7);
        band.setGain (g.value);
        const auto& c = band.getCoefficients();
        EXPECT_NEAR (c.b0, g.b0, 1e-4);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
    // Depends on the loop ending with the value -1.
    EXPECT_EQ (band.getGain().getText(), "-15.00db");

    auto& f = band.getFrequency();
    // The value runs logarithmically over 20 Hz to 20 kHz: 20 * 1000^0.5 = 632.46. The other way,
    // 1000 Hz is log(50) / log(1000) = 0.56632.
    band.setFrequency (0.5);
    EXPECT_NEAR (f.getFrequency(), 632.46, 0.005);
    EXPECT_EQ (f.getText(), "632.46hz");
    EXPECT_NEAR (f.textToValue (f, "1000"), 0.56632, 1e-5);
    EXPECT_NEAR (f.textToValue (f, "20"), 0.0, 1e-12);
    EXPECT_NEAR (f.textToValue (f, "20000"), 1.0, 1e-12);

    // A new range changes what the same value means: 0 and 1 move to the new ends.
    band.setFrequencyRange (100.0, 10000.0);
    band.setFrequency (0.0);
    EXPECT_NEAR (f.getFrequency(), 100.0, 1e-9);
    band.setFrequency (1.0);
    EXPECT_NEAR (f.getFrequency(), 10000.0, 1e-9);

    auto& w = band.getWidthParameter();
    // The width shown is 10^-value, so -2 is 100 and 0 is 1. Typing 0.005 would need a value of
    // about 2.3 and is held at the end of the range, 2.
    EXPECT_NEAR (w.textToValue (w, "0.005"), 2.0, 1e-12);
    EXPECT_NEAR (w.textToValue (w, "1"), 0.0, 1e-12);
    band.setWidth (-2.0);
    EXPECT_NEAR (w.getWidth(), 100.0, 1e-9);
    EXPECT_EQ (w.getText(), "100.00");
    EXPECT_EQ (w.getStepSize (juce::ModifierKeys(), false), 1.0 / 50.0);

    // Gain 0 has no finite decibel value; -1000 stands in for minus infinity.
    EXPECT_EQ (BiquadPeakEQCoeffs::gainToDecibels (0.0), -1000.0);
    EXPECT_EQ (BiquadPeakEQCoeffs::gainToDecibels (1.0), 0.0);
}

TEST (EQBand, gainQInteractionWidensOnlyPeaksAndRecalculatesAtOnce)
{
    EQBand band;
    band.prepare (64, 44100.0);
    band.setGain (1.0);
    const double before = band.getCoefficients().b0;

    // No band setter is called after this: changing the parameter alone must already have produced
    // a new b0.
    band.getGainQInteraction().setValue (2.0);
    EXPECT_NEAR (band.getWidth(), 2.25, 1e-12);
    EXPECT_NEAR (band.getWidthValue(), 2.25, 1e-12);
    EXPECT_NE (band.getCoefficients().b0, before);

    // The interaction is still set to 2, but type 4 ignores it and the width is back at 1.
    band.setBandType (4);
    EXPECT_NEAR (band.getWidth(), 1.0, 1e-12);

    // A shelf's width turns into its slope term: Q 100 is taken as S = 1.1, Q 1 as S = 1.
    band.setBandType (1);
    // Amplitude factor of the full 15 dB, 10^(15/40) = 2.371. Its square is the 5.623 that a plain
    // gain of 15 dB would have.
    const double a = std::pow (10.0, 15.0 / 40.0);
    // S is capped because the root needs a positive argument: S = 100 would give 0.066 - 1.881.
    // With 1.1 it is 6.021 - 1.881 = 4.141, root 2.035; with S = 1 it is 4.743, root 2.178.
    band.setWidth (-2.0);
    EXPECT_NEAR (band.getWidthValue(), std::sqrt ((a * a + 1.0) / 1.1 - (a - 1.0) * (a - 1.0)), 1e-12);
    band.setWidth (0.0);
    EXPECT_NEAR (band.getWidthValue(), std::sqrt ((a * a + 1.0) - (a - 1.0) * (a - 1.0)), 1e-12);

    // The channel recalculates too and keeps its integer.
    band.getChannelParameter().setValue (3.0);
    EXPECT_EQ (band.getChannel(), 3);
}

TEST (EQBand, typesEightToTenComputeNothing)
{
    // Created as type 8, or restored so: the pass-through start values stay.
    EQBand created;
    // The type is set before prepare, so no peak set has been calculated for a rate yet and the
    // output must equal the input exactly.
    created.setBandType (8);
    created.prepare (64, 44100.0);
    auto input = noiseBlock (64);
    auto block = input;
    created.processDoubleBlock (block);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ (lane (block, k, 0), lane (input, k, 0));

    EQBand peak;
    peak.prepare (64, 44100.0);
    peak.setGain (0.5);
    // A copy, taken before the type changes. Moving to type 9 must leave the peak's coefficients
    // and icons in place, since nothing is calculated to replace them.
    const auto kept = peak.getCoefficients();
    const auto icons = peak.getFrequency().getIconName() + peak.getGain().getIconName();
    peak.setBandType (9);
    EXPECT_EQ (peak.getBandType(), 9);
    EXPECT_EQ (peak.getCoefficients().b0, kept.b0);
    EXPECT_EQ (peak.getCoefficients().a1, kept.a1);
    EXPECT_EQ (peak.getFrequency().getIconName() + peak.getGain().getIconName(), icons);
    EXPECT_EQ (icons, "pk-freqpk-gain");

    // The current type again is no change and no undo step.
    juce::UndoManager undo;
    peak.setBandType (9, &undo);
    EXPECT_FALSE (undo.canUndo());
}

TEST (EQBand, aBandAboveHalfTheRateStaysBounded)
{
    // 20 kHz at 32 kHz without oversampling: the angular frequency is kept below pi.
    EQBand band;
    // Half the rate is 16 kHz, and 20 kHz would give an angular frequency of 2 * pi * 20 / 32 =
    // 3.93, above pi.
    band.prepare (512, 32000.0);
    band.setFrequency (1.0);
    band.setGain (1.0);
    band.setWidth (2.0);
    EXPECT_NEAR (band.getFrequency().getFrequency(), 20000.0, 1e-9);
    // a2 is the product of the two poles, so a stable filter needs it between -1 and 1.
    EXPECT_LT (std::abs (band.getCoefficients().a2), 1.0);

    // 200 blocks are 102400 frames in one running filter memory, long enough for a slowly growing
    // output to show. The bound of 20 leaves room above the band's peak gain of 5.62.
    double peak = 0.0;
    for (int i = 0; i < 200; ++i)
    {
        auto block = noiseBlock (512, (unsigned)i);
        band.processDoubleBlock (block);
        for (int k = 0; k < 512; ++k)
            peak = std::max (peak, std::abs (lane (block, k, 0)));
    }
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 20.0);
}

TEST (EQBand, xmlKeepsTheBandUnderItsNameAndTheChannelAsItsOwnChild)
{
    // The registry can create the band from its typename only once the factory is registered.
    EQBand::registerFactory();
    auto* registry = MultiFXChainElemtentManager::getInstance();
    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", "EQBand");
    std::unique_ptr<MultiFXChainElement> made (registry->createElementFromXml (&e));
    auto* band = dynamic_cast<EQBand*> (made.get());
    ASSERT_NE (band, nullptr);

    // The name becomes the prefix of the band's own parameters, while typename stays "EQBand";
    // that is what lets a renamed band be found in the registry again.
    band->setName ("Low");
    band->setBandType (2);
    band->setFrequency (0.25);
    band->setGain (-0.4);
    band->setWidth (0.7);
    band->getGainQInteraction().setValue (1.5);
    band->getChannelParameter().setValue (4.0);
    // Passes is not stored. It is set to 3 here so that the restored band's value of 1 shows the
    // difference.
    band->getPasses().setValue (3.0);

    juce::XmlElement parent ("chain");
    band->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "EQBand");

    auto* list = stored->getChildByName ("parameters");
    ASSERT_NE (list, nullptr);
    juce::StringArray names;
    for (auto* p : list->getChildIterator())
        names.add (p->getStringAttribute ("name"));
    EXPECT_EQ (names.joinIntoString (","), "gainQinteraction,Low-type,Low-width,Low-gain,Low-frequency");

    // Index 4 is Low-frequency by the order checked above. It is written in hertz, 20 * 1000^0.25
    // = 112.47, and marked absolute, so the stored number does not depend on the band's range. The
    // way back through the logarithm is why 0.25 is compared with a tolerance.
    auto* freq = list->getChildElement (4);
    EXPECT_NEAR (freq->getDoubleAttribute ("value"), 20.0 * std::pow (1000.0, 0.25), 1e-6);
    EXPECT_TRUE (freq->getBoolAttribute ("absolute"));

    // The channel is a direct child of the element, outside the parameter list; the type attribute
    // tells it from other children with the same tag.
    const juce::XmlElement* channel = nullptr;
    for (auto* c : stored->getChildWithTagNameIterator ("parameter"))
        if (c->hasAttribute ("type"))
            channel = c;
    ASSERT_NE (channel, nullptr);
    EXPECT_EQ (channel->getStringAttribute ("type"), "parameter");
    EXPECT_EQ (channel->getStringAttribute ("name"), "chan");
    EXPECT_EQ (channel->getDoubleAttribute ("value"), 4.0);
    EXPECT_EQ (channel->getStringAttribute ("id"), band->getChannelParameter().getId().toString());
    EXPECT_EQ (stored->toString().contains ("passes"), false);

    auto back = restoredThroughRegistry<EQBand> (stored);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getName(), "Low");
    EXPECT_EQ (back->getBandType(), 2);
    EXPECT_NEAR (back->getFrequency().getValue(), 0.25, 1e-12);
    EXPECT_EQ (back->getGain().getValue(), -0.4);
    EXPECT_EQ (back->getWidthParameter().getValue(), 0.7);
    EXPECT_EQ (back->getGainQInteraction().getValue(), 1.5);
    EXPECT_EQ (back->getChannel(), 4);
    EXPECT_EQ (back->getPasses().getValue(), 1.0);
    // The restored name must also reach the parameters, or their stored entries would no longer
    // match.
    EXPECT_EQ (back->getGain().getName(), "Low-gain");

    // A plain 0..1 value without "absolute" is taken as it is.
    juce::XmlElement plain ("parameters");
    auto* p = plain.createNewChildElement ("parameter");
    p->setAttribute ("name", "Low-frequency");
    p->setAttribute ("value", 0.75);
    back->getFrequency().restoreFromParentXml (plain, XmlFlags::fullState, nullptr);
    EXPECT_EQ (back->getFrequency().getValue(), 0.75);
}

TEST (EQBand, aBoundFilterStateCopiesTheBandAndResetCopiesAgain)
{
    EQBand band;
    band.setGain (0.8);
    band.prepare (64, 48000.0);

    // The element's own state: pair 4 holds the band's angular frequency and amplitude factor.
    EXPECT_GT (band.getAngularFrequency(), 0.0);
    EXPECT_EQ (lane (band.getStateBlock(), 4, 0), band.getAngularFrequency());
    EXPECT_EQ (lane (band.getStateBlock(), 4, 1), band.getAmplitudeFactor());

    // Binding copies the values at once. Later edits of the band do not reach the copies until
    // reset() is called.
    BandFilterState bound (&band);
    EXPECT_EQ (bound.band, &band);
    EXPECT_EQ (bound.angularFrequency, band.getAngularFrequency());
    EXPECT_EQ (bound.amplitudeFactor, band.getAmplitudeFactor());
    EXPECT_EQ (bound.widthValue, band.getWidthValue());
    EXPECT_EQ (bound.pairs.getSize(), 8);
    // y2 points into the storage of pairs, at pair 5, so what is written through it lands in the
    // buffer.
    EXPECT_EQ (bound.y2, bound.pairs.getData() + 5);

    *bound.x1 = _mm_set1_pd (3.0);
    // Both edits come after the binding, so the copies are out of date here. reset() has to fetch
    // the new values and clear the 3.0 left in pair 1.
    band.setFrequency (0.9);
    band.setGain (-0.2);
    bound.reset();
    EXPECT_EQ (lane (bound.pairs, 1, 0), 0.0);
    EXPECT_EQ (bound.angularFrequency, band.getAngularFrequency());
    EXPECT_EQ (bound.amplitudeFactor, band.getAmplitudeFactor());

    BandFilterState alone;
    alone.angularFrequency = 0.5;
    *alone.x0 = _mm_set1_pd (2.0);
    // Without a band there is nothing to copy from, and reset() leaves both the values and the
    // filter memory as they are.
    alone.reset();
    EXPECT_EQ (alone.angularFrequency, 0.5);
    EXPECT_EQ (lane (alone.pairs, 0, 1), 2.0);
}

TEST (EQBand, theFactoryAsksForTheTypeOfABandMadeFromTheMenu)
{
    auto* f = EQBand::registerFactory();
    // Registering again returns the same factory, so repeated calls add no second entry.
    EXPECT_EQ (EQBand::registerFactory(), f);
    EXPECT_EQ (f->getName(), "EQBand");
    EXPECT_EQ (f->getIconName(), "eq");
    EXPECT_FALSE (f->isAvailableInVoiceChain());

    juce::PopupMenu menu;
    MultiFXChainElemtentManager::getInstance()->addToMenu (menu, 0, 0);
    // Under "filter"; a registry of one group lists its factories without a submenu.
    bool filed = false, grouped = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (auto* sub = it.getItem().subMenu.get())
        {
            grouped = true;
            if (it.getItem().text == "filter")
                for (juce::PopupMenu::MenuItemIterator si (*sub); si.next();)
                    filed = filed || si.getItem().text == "EQBand";
        }
        else
        {
            filed = filed || it.getItem().text == "EQBand";
        }
    }
    EXPECT_TRUE (filed) << (grouped ? "grouped" : "flat");

    // Menu entry 5 is "low pass"; a dismissed menu leaves "peak".
    ChoosingEQFactory lowPass (5), dismissed (0);
    // Entry 5 gives type 4, and 0 gives -1, which leaves the new band at type 0. Entries are not
    // simply the type plus one: 7 stands for type 8, so the mapping function has to be used.
    std::unique_ptr<XmlAbleFactoryProduct> a (lowPass.create (nullptr));
    std::unique_ptr<XmlAbleFactoryProduct> b (dismissed.create (nullptr));
    EXPECT_EQ (lowPass.shown, 11);
    EXPECT_EQ (dynamic_cast<EQBand*> (a.get())->getBandType(), 4);
    EXPECT_EQ (dynamic_cast<EQBand*> (b.get())->getBandType(), 0);

    EXPECT_EQ (BiquadPeakEQCoeffs::bandTypeFromMenuResult (7), 8);
    EXPECT_EQ (BiquadPeakEQCoeffs::bandTypeFromMenuResult (0), -1);
    EXPECT_EQ (BiquadPeakEQCoeffs::buildBandTypeMenu().getNumItems(), 11);
}

TEST (EQBand, oversamplingMovesNoFrequencyAndABlockAllocatesNothing)
{
    struct Measured
    {
        double centre, below, above;
    };
    Measured m[2];
    for (int i = 0; i < 2; ++i)
    {
        auto* band = new EQBand();
        band->setFrequency (band->getFrequency().fromFrequency (1000.0));
        band->setGain (1.0);
        band->setWidth (-0.5);
        OneElementChain rig (band, i == 0 ? 0 : 2);
        // The qualified call asks the coefficient base for its rate. With ratio index 2 the band
        // runs at four times 44100, and coefficients still made for 44100 would move the peak to 4
        // kHz.
        EXPECT_EQ (band->BiquadPeakEQCoeffs::getSampleRate(), i == 0 ? 44100.0 : 176400.0);
        // 900 and 1110 Hz lie almost equally far from 1 kHz on a logarithmic scale, so both slopes
        // are sampled at a similar height.
        m[i] = {rig.sineLevel (1000.0, 8192), rig.sineLevel (900.0, 8192), rig.sineLevel (1110.0, 8192)};

        // Created after the sine measurements, so allocations from setting up and the first blocks
        // are not counted.
        AllocationCounter counter;
        rig.chain.processDoubleBlock (rig.block);
        EXPECT_EQ (counter.getCount(), 0);
    }

    // The peak of +15 dB stays at 1 kHz, with the same slopes on either side.
    EXPECT_NEAR (dB (m[0].centre), 15.0, 0.05);
    EXPECT_NEAR (dB (m[1].centre), dB (m[0].centre), 0.05);
    EXPECT_NEAR (dB (m[1].below), dB (m[0].below), 0.05);
    EXPECT_NEAR (dB (m[1].above), dB (m[0].above), 0.05);
    EXPECT_LT (m[0].below, m[0].centre);
    EXPECT_LT (m[0].above, m[0].centre);
}

TEST (EQBand, onlyANewRateMovesTheCoefficientsAndTellsTheFrequencysListeners)
{
    // Each case acts on a prepared band and says whether that must change the coefficients and
    // notify. Repeating the same rate must do neither.
    struct Case
    {
        const char* what;
        std::function<void (EQBand&)> act;
        bool changes;
    };
    const Case cases[] = {
        {"prepared again at the same rate", [] (EQBand& b) { b.prepare (64, 44100.0); }, false},
        {"told the same processing rate", [] (EQBand& b) { b.processingRateChanged (44100.0); }, false},
        {"prepared at a new rate", [] (EQBand& b) { b.prepare (64, 48000.0); }, true},
        {"oversampled", [] (EQBand& b) { b.getRealtimeOverSampler().getRatio().setValue (1.0); }, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EQBand band;
        band.setGain (0.8);
        band.prepare (64, 44100.0);
        ChangeCounter told (band.getFrequency());
        // Discards whatever was counted before the action.
        told.take();
        const auto before = band.getCoefficients();

        c.act (band);
        EXPECT_EQ (told.take() > 0, c.changes);
        EXPECT_EQ (band.getCoefficients().a1 != before.a1, c.changes);
    }
}

TEST (EQBand, anEditDuringABlockLandsWholeAfterIt)
{
    EQBand band;
    band.prepare (64, 44100.0);
    EQBand expected;
    expected.prepare (64, 44100.0);
    expected.setGain (0.8);
    expected.setFrequency (0.3);

    // The block holds the coefficient lock: the edit waits for it, and only then is the set new.
    EXPECT_FALSE (endsWhileLockIsHeld (
        band.getCoefficientLock(), [&] { band.setGain (0.8); }, 30));
    // A second edit from the other parameter, as each setter has to wait for the lock by itself.
    EXPECT_FALSE (endsWhileLockIsHeld (
        band.getCoefficientLock(), [&] { band.setFrequency (0.3); }, 30));

    // This is the set a block would use. It is compared exactly, since the same settings at the
    // same rate go through the same calculation; a set mixed from old and new values would differ.
    const auto got = band.getCoefficientsForBlock();
    const auto want = expected.getCoefficients();
    EXPECT_EQ (got.b0, want.b0);
    EXPECT_EQ (got.b1, want.b1);
    EXPECT_EQ (got.b2, want.b2);
    EXPECT_EQ (got.a1, want.a1);
    EXPECT_EQ (got.a2, want.a2);
}
