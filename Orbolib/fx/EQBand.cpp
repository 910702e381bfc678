/*
 * Runs one second-order filter section over both stereo lanes and keeps its coefficients in step
 * with the parameters and the processing rate. A parameter change enters through recalculate(),
 * and the finished set arrives in publish(), which swaps it in for processStereoFrames() to copy
 * once per block. The filter history lives in the caller's state array, so initState() has to run
 * before the first block. The channel selection travels outside the parameter list, with its own
 * XML form.
 */
#include "EQBand.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "MultiFXChainElemtentManager.h"

#include "Orbolib/core/Translate.h"

#include <algorithm>
#include <cmath>

//==============================================================================
void EQBand::ChannelParameter::addToXml (juce::XmlElement* parent, int xmlFlags)
{
    if (parent == nullptr)
        return;

    auto element = std::make_unique<juce::XmlElement> ("parameter");
    // findXml() recognises the channel by the presence of this attribute; without it a saved
    // selection would not be found again.
    element->setAttribute ("type", "parameter");
    writeIdTo (*element);
    Parameter::writeXml (element.get(), xmlFlags);
    parent->addChildElement (element.release());
}

juce::XmlElement* EQBand::ChannelParameter::findXml (const juce::XmlElement* parent) const
{
    if (parent == nullptr)
        return nullptr;

    // The base's "mono", "dry" and "wet" children carry no "type".
    for (auto* child : parent->getChildWithTagNameIterator ("parameter"))
        if (child->hasAttribute ("type"))
            return child;

    return nullptr;
}

void EQBand::ChannelParameter::loadFromXml (const juce::XmlElement* parent, int xmlFlags,
                                            juce::UndoManager* undoManager)
{
    // Runs even when no element is found, so it stays paired with endLoad().
    beginLoad (xmlFlags);

    if (auto* element = findXml (parent))
    {
        readIdFrom (*element);

        // A stored NaN or infinity is dropped below and the channel keeps its present value.
        const double v = readStoredNumber (*element, "value", getValue());
        if (std::isfinite (v))
            setValue (v, undoManager);

        ModulationTarget::readXml (element, xmlFlags, undoManager);
    }

    endLoad();
}

//==============================================================================
EQBand::EQBand()
    : MultiFXChainElement (5)
    , BiquadPeakEQCoeffs (0)
{
    setName ("EQBand");

    gainQ.setIconName ("gainQ");
    gainQ.setRecalculator (this);
    gainQ.setDisplayName ("gain-Q-interaction");
    channel.setRecalculator (this);
    channel.setHelpText (Translate::translate ("EQBand", "EQBand"));

    // The gain is held normalised: widthFor() multiplies it by 15, so 0.4 stands for 6 dB.
    gain.setMinimum (-1.0);
    gain.setMaximum (1.0);

    for (auto* p : std::initializer_list<Parameter*>{&frequency, &gain, &width, &type, &gainQ})
        parameters.addParameter (p, {});

    persistentParts.add (&channel);
}

EQBand::~EQBand()
{
    // Weak references turn null before any member is torn down.
    masterReference.clear();

    // The parameters are members: the list must not delete them.
    parameters.clear();
}

EQbandFactory* EQBand::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<EQbandFactory> ("filter");
}

void EQBand::prepare (int newBlockSize, double newSampleRate)
{
    // The coefficients first, so the state's pair 4 starts from them; the base then tells
    // processingRateChanged the same rate.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    // The set is designed for the oversampled rate: 48000 at factor 2 gives 96000.
    if (newSampleRate > 0.0)
        setSampleRate (newSampleRate * factor);

    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void EQBand::processingRateChanged (double rate)
{
    // Skips the rate that prepare() has already set.
    if (rate > 0.0 && rate != frequency.getSampleRate())
        setSampleRate (rate);
}

void EQBand::initState (__m128d* state)
{
    if (state == nullptr)
        return;

    for (int i = 0; i < 4; ++i)
        state[i] = _mm_setzero_pd();

    // _mm_set_pd takes the high lane first, so the angular frequency lands in the low lane.
    state[4] = _mm_set_pd (amplitudeFactor, getAngularFrequency());
}

double EQBand::widthFor (int t) const
{
    double w = width.getWidth();
    // Boost and cut widen the factor alike: a gain of -0.8 is 12 dB, and with gainQ at 1 the
    // factor is 1 + 12 / 24, turning a Q of 2 into 3.
    if (t == 0)
        w *= 1.0 + gainQ.getValue() * std::abs (gain.getValue() * 15.0) / 24.0;
    return w;
}

void EQBand::recalculate (Parameter* changed)
{
    channelIndex = juce::roundToInt ((float)juce::jlimit (0.0, 4.0, channel.getValue()));
    BiquadPeakEQCoeffs::recalculate (changed);
}

void EQBand::publish (const Derived& derived, std::uint32_t generation)
{
    // Only the swap: a block that holds the lock waits for a copy, never for a computation.
    const juce::ScopedLock sl (*coefficientLock);
    BiquadPeakEQCoeffs::publish (derived, generation);
}

BiquadPeakEQCoeffs::Coefficients EQBand::getCoefficientsForBlock()
{
    // The lock is re-entrant, so a thread already holding it for its block may call this.
    const juce::ScopedLock sl (*coefficientLock);
    return coefficients;
}

void EQBand::setFrequencyRange (double minimum, double maximum)
{
    minFrequency = minimum;
    maxFrequency = maximum;
}

void EQBand::setFrequency (double value)
{
    // An equal value is dropped, so repeating a call causes no parameter change; the two setters
    // below do the same.
    if (value != frequency.getValue())
        frequency.setValue (value, nullptr, "");
}

void EQBand::setGain (double value)
{
    if (value != gain.getValue())
        gain.setValue (value, nullptr, "");
}

void EQBand::setWidth (double value)
{
    if (value != width.getValue())
        width.setValue (value, nullptr, "");
}

void EQBand::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    if (state == nullptr)
        return;

    // Every processing path holds the coefficient lock, so the set is whole.
    const auto k = coefficients;
    const __m128d b0 = _mm_set1_pd (k.b0), b1 = _mm_set1_pd (k.b1), b2 = _mm_set1_pd (k.b2);
    const __m128d a1 = _mm_set1_pd (k.a1), a2 = _mm_set1_pd (k.a2);

    __m128d x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    auto* d = frames.getData();
    const int n = frames.getSize();

    for (int i = 0; i < n; ++i)
    {
        // The input is kept apart because d[i] is overwritten in place, while the history needs
        // the unfiltered frame.
        const __m128d x = d[i];
        const __m128d ff =
            _mm_add_pd (_mm_add_pd (_mm_mul_pd (b2, x2), _mm_mul_pd (b1, x1)), _mm_mul_pd (b0, x));
        const __m128d fb = _mm_add_pd (_mm_mul_pd (a2, y2), _mm_mul_pd (a1, y1));
        // Feedback is subtracted: with b0 = 1, a1 = -0.5 and the rest zero, an impulse of 1 yields
        // 1, 0.5, 0.25.
        const __m128d y = _mm_sub_pd (ff, fb);
        d[i] = y;
        // The older slot must be filled first, or the previous frame would be lost.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    // Carries the history into the next block; without it the filter would jump at block
    // boundaries.
    state[0] = x1;
    state[1] = x2;
    state[2] = y1;
    state[3] = y2;
}

//==============================================================================
EQbandFactory::EQbandFactory()
    : MultiFXChainElementFactoryT ("EQBand", "eq")
{
}

XmlAbleFactoryProduct* EQbandFactory::createInstance (const juce::XmlElement* element)
{
    auto* band = new EQBand();
    askForOption (element, band->getType());
    return band;
}
