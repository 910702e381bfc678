#include "MultiOverSampler.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "KaiserLowPass.h"

#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/core/Translate.h"

#include <cmath>
#include <utility>

namespace
{
constexpr double bandEdge = 43000.0; // the sinc's cutoff is half of it
constexpr double kaiserBeta = 10.0;

// Where the half-band cascade's delay is taken: its group delay rises slowly towards the band edge.
constexpr double latencyFrequency = 1000.0;
} // namespace

MultiOverSampler::MultiOverSampler (int firLatency)
    : latencySamples (firLatency)
{
    for (int i = 0; i <= 6; ++i)
        ratio.addOption (new ParameterOption ("x" + juce::String (1 << i), juce::String(), i));

    type.addOption (new ParameterOption ("polyphase", juce::String(), polyphaseMode));
    type.addOption (new ParameterOption ("linearphase", juce::String(), linearPhaseMode));

    ratio.setDisplayName ("oversampling ratio");
    type.setDisplayName ("oversampling filter type");
    minRate.setDisplayName ("minimum sample-rate");
    minRate.setDisplayName ("minimum sample rate");

    ratio.setLabel ("OverSamplingRatio");
    type.setLabel ("OverSamplingType");
    sync.setLabel ("OverSamplingSync");

    minRate.setHelpText (Translate::translate ("OverSampler", "0"));
    ratio.setHelpText (Translate::translate ("OverSampler", "1"));
    type.setHelpText (Translate::translate ("OverSampler", "2"));
    sync.setHelpText (Translate::translate ("OverSampler", "3"));

    ratio.addParameterListener (this);
    minRate.addParameterListener (this);
    type.addParameterListener (this);

    type.setValue (linearPhaseMode);
    setName ("Oversampler");
    recalculate();
}

MultiOverSampler::~MultiOverSampler()
{
    ratio.removeParameterListener (this);
    minRate.removeParameterListener (this);
    type.removeParameterListener (this);
}

bool MultiOverSampler::usesFIR (int numStages, int theFactor, int theMode) noexcept
{
    // The half-band cascade only ever changes the rate by 2^stages.
    return numStages > 0 && (theMode == linearPhaseMode || theFactor != (1 << numStages));
}

MultiOverSampler& MultiOverSampler::getEffective()
{
    auto* source = syncSource.get();
    return source != nullptr && sync.getValue() != 0.0 ? *source : *this;
}

juce::CriticalSection& MultiOverSampler::getLockTakenFirst()
{
    // Processing takes the followed oversampler's lock before the follower's; a change takes
    // them in the same order, or a change during an offline render could deadlock.
    auto* source = syncSource.get();
    return source != nullptr ? source->lock : lock;
}

void MultiOverSampler::setSampleRate (double newBaseRate)
{
    const juce::ScopedLock first (getLockTakenFirst());
    const juce::ScopedLock sl (lock);
    baseRate = newBaseRate;
    updateLatency();
    notifyListeners();
}

void MultiOverSampler::recalculate()
{
    const juce::ScopedLock first (getLockTakenFirst());
    const juce::ScopedLock sl (lock);

    mode = juce::roundToInt (type.getValue());
    stages = juce::jlimit (0, 6, (int) Parameter::roundHalfToEven (ratio.getValue()));
    factor = 1 << stages;

    // The smallest factor whose processing rate exceeds minRate; it need not be a power of two.
    if (baseRate != 0.0 && baseRate < minRate.getValue())
    {
        const int c = (int) (minRate.getValue() / baseRate);

        if (c >= factor)
        {
            factor = c + 1;
            stages = (int) std::log2 ((double) factor);
        }
    }

    updateLatency();
    notifyListeners();
}

void MultiOverSampler::updateLatency()
{
    int frames = 0;

    if (usesFIR())
        frames = latencySamples;
    else if (stages > 0)
        frames = juce::roundToInt (halfBandRoundTripDelay (stages, latencyFrequency, baseRate));

    latency.store (frames, std::memory_order_relaxed);
}

void MultiOverSampler::notifyListeners()
{
    auto& effective = getEffective();
    const double rate = effective.factor * effective.baseRate;

    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->processingRateChanged (rate);
}

void MultiOverSampler::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void MultiOverSampler::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void MultiOverSampler::setSyncSource (MultiOverSampler* source)
{
    syncSource = source;

    if (source != nullptr)
        sync.setDisplayName ("same as: " + source->getName());
}

void MultiOverSampler::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == &ratio || &parameter == &type || &parameter == &minRate)
        recalculate();
}

juce::Array<juce::PropertyComponent*> MultiOverSampler::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;

    if (syncSource.get() != nullptr)
        rows.add (new ParameterPropertyComp (sync));

    rows.add (new ParameterPropertyComp (ratio));
    rows.add (new ParameterPropertyComp (type));
    rows.add (new ParameterPropertyComp (minRate));
    return rows;
}

void MultiOverSampler::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    sync.addToParentXml (*element, xmlFlags);
    element->setAttribute ("minRate", minRate.getValue());
    element->setAttribute ("ratio", getRatioIndex());
    element->setAttribute ("mode", juce::roundToInt (type.getValue()));
}

void MultiOverSampler::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    sync.restoreFromParentXml (*element, xmlFlags, undoManager);

    // The parameters clamp what they are given; an unreadable minimum rate keeps the current one.
    ratio.setValue (element->getIntAttribute ("ratio", 1));
    type.setValue (element->getIntAttribute ("mode", linearPhaseMode));

    const double storedMinRate = readStoredNumber (*element, "minRate", 0.0);
    if (std::isfinite (storedMinRate))
        minRate.setValue (storedMinRate);
}

//==============================================================================
MultiOverSampler::Renderer::Renderer (MultiOverSampler& overSampler)
{
    setOverSampler (overSampler);
}

MultiOverSampler::Renderer::~Renderer()
{
    if (auto* os = bound.get())
        os->removeListener (this);
}

void MultiOverSampler::Renderer::setOverSampler (MultiOverSampler& overSampler)
{
    auto* target = &overSampler.getEffective();

    if (target == bound.get())
        return;

    if (auto* old = bound.get())
        old->removeListener (this);

    bound = target;
    target->addListener (this);
}

void MultiOverSampler::Renderer::setMaximumBlockSize (int baseRateFrames)
{
    maximumBlockSize = juce::jmax (0, baseRateFrames);
    reserve();
}

void MultiOverSampler::Renderer::processingRateChanged (double)
{
    auto* os = bound.get();
    if (os == nullptr)
        return;

    // At 1x the blocks only exchange buffers; the filters keep whatever they held.
    if (os->getStages() == 0)
    {
        stages = 0;
        factor = 1;
        useFIR = false;
        return;
    }

    stages = os->getStages();
    factor = os->getFactor();
    useFIR = MultiOverSampler::usesFIR (stages, factor, os->getMode());

    if ((int) upStates.size() < stages)
    {
        upStates.resize ((size_t) stages);
        downStates.resize ((size_t) stages);
    }

    for (auto& s : upStates)
        s.reset();
    for (auto& s : downStates)
        s.reset();

    const int numTaps = os->getFIRLatency() * factor + 1;
    const double rate = factor * os->getBaseRate();

    // Before the host rate is known the design would divide by 0; the FIR then stays silent
    // until the rate arrives.
    if (rate > 0.0 && numTaps > 1)
    {
        std::vector<double> taps ((size_t) numTaps);
        designKaiserLowPass (taps.data(), numTaps, bandEdge, rate, kaiserBeta);
        fir.setCoefficients (numTaps, factor, taps.data(), 1.0);
    }
    else
    {
        fir.setCoefficients (0, 0, nullptr, 1.0);
    }

    reserve();
}

void MultiOverSampler::Renderer::reserve()
{
    if (stages == 0 || maximumBlockSize == 0)
        return;

    if (useFIR)
    {
        fir.reserve (maximumBlockSize);
    }
    else if (stages > 1)
    {
        // The largest frames between two stages: the block at half the processing rate.
        scratch.reserve (maximumBlockSize << (stages - 1));
    }
}

void MultiOverSampler::Renderer::upsample (SSE2Buffer& in, SSE2Buffer& out)
{
    if (stages == 0)
    {
        std::swap (in, out);
        return;
    }

    if (useFIR)
    {
        out.setSize (in.getSize() * factor);
        fir.interpolate (in, out);
        return;
    }

    // The stages alternate between the scratch buffer and out so that the last one writes out;
    // the caller's input, which no preparation could size, is never written.
    const SSE2Buffer* source = &in;

    for (int i = 0; i < stages; ++i)
    {
        SSE2Buffer& target = (stages - 1 - i) % 2 == 0 ? out : scratch;
        target.setSize (source->getSize() * 2);
        halfBandUpsample (*source, target, upStates[(size_t) i]);
        source = &target;
    }
}

void MultiOverSampler::Renderer::downsample (SSE2Buffer& in, SSE2Buffer& out)
{
    if (stages == 0)
    {
        std::swap (in, out);
        return;
    }

    if (useFIR)
    {
        fir.decimate (in, out);
        return;
    }

    // Stage 1 writes the scratch buffer, then in and the scratch buffer take turns, the last stage
    // writing out. Every target is smaller than its source, so in never grows.
    const SSE2Buffer* source = &in;

    for (int i = 0; i < stages; ++i)
    {
        SSE2Buffer& target = i == stages - 1 ? out : (i % 2 == 0 ? scratch : in);
        target.setSize (source->getSize() / 2);
        halfBandDownsample (*source, target, downStates[(size_t) i]);
        source = &target;
    }
}
