/*
 * Filters stereo frames through cascaded two-integrator stages whose cutoff coefficients come from
 * a table instead of sine calls per frame. The shared exponential scale feeds rebuildCoefficients,
 * which has to run again when the base or processing rate changes, and getCoefficient interpolates
 * in the result. For audio, processStereoFrames reads the response and stage count once per block
 * and picks a matching instantiation of runStages, which calls runStage per frame and stage. The
 * memory of the recursion lives in the caller's state block, not in the filter object.
 */
#include "SVFFilter.h"
#include "MultiFXChain.h"
#include "MultiFXChainElemtentManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace
{
std::atomic<SVFScaleMaps*> scaleMapsInstance{nullptr};
std::mutex scaleMapsMutex;
bool makingScaleMaps = false;

// The cutoff scale: exponential from about 0.01 to 1, the coefficient at 44.1 kHz.
void fillCutoffScale (DrawableMap& map)
{
    const int n = SVFScaleMaps::numSteps;
    map.steps.resize (n);

    for (int i = 0; i < n; ++i)
    {
        const float r = (float)i / (float)(n - 1);
        // The last factor is 1 / 1.001, so it cancels the 0.001 offset at the top: r = 0 gives
        // about 0.01005 and r = 1 gives 1.
        const double v = 0.01 * std::pow (100.0, ((double)r + 0.001) * 0.9990009990009991);
        map.steps.set (i, (double)(float)std::max (v, 1e-6));
    }
}

// Fed into the recursion so that on silence the low state settles near 1e-11 instead of decaying
// into denormal numbers, which are slow to compute. Each response subtracts it from its output.
constexpr double dcOffset = 1e-11;
} // namespace

//==============================================================================
SVFScaleMaps* SVFScaleMaps::getInstance()
{
    if (auto* existing = scaleMapsInstance.load())
        return existing;

    const std::lock_guard<std::mutex> lock (scaleMapsMutex);
    if (auto* existing = scaleMapsInstance.load())
        return existing;

    if (makingScaleMaps)
        return nullptr;

    makingScaleMaps = true;
    auto* maps = new SVFScaleMaps();
    auto* map = new DrawableMap();
    fillCutoffScale (*map);
    maps->add (map);
    // Published only after the map is filled, because the first load in getInstance takes no lock
    // and would otherwise hand out an unfinished table.
    scaleMapsInstance.store (maps);
    makingScaleMaps = false;
    return maps;
}

SVFScaleMaps::~SVFScaleMaps()
{
    scaleMapsInstance.store (nullptr);

    for (int i = size(); --i >= 0;)
        remove (i, true);
}

//==============================================================================
SVFFilter::CutParameter::CutParameter()
    : PercentageParameter ("cutoff", 0.0, 0.0, 1.0)
{
    setValue (0.5);
}

SVFFilter::ResParameter::ResParameter()
    : PercentageParameter ("resonance", 0.0, 0.0, 1.0)
{
    setRecalculator (this);
    setValue (getDefault());
    recalculate (*this);
}

void SVFFilter::ResParameter::computeAudioValue (double v)
{
    // Value 0 gives damping 1 and value 1 gives 0.0001, so full resonance still leaves a trace of
    // loss in the band feedback.
    damping = 1.0 - 0.9999 * v;
    setAudioCopy (damping);
}

void SVFFilter::ResParameter::recalculate (Parameter&)
{
    damping = 1.0 - 0.9999 * getValue();
    setAudioCopy (damping);
}

SVFFilter::TypeParameter::TypeParameter()
    : SimpleParameter ("type", 0.0, 4.0, 0.0)
{
    setIntegerMode (true);

    const char* const names[] = {"low pass", "hight pass", "band pass", "notch", "peak"};
    const char* const icons[] = {"lp", "hp", "bp", "nt", "pk"};
    // The option values are the case numbers of the switch in processStereoFrames, so reordering
    // the names would change what stored values select.
    for (int i = 0; i < 5; ++i)
        addOption (new ParameterOption (names[i], icons[i], i));

    setRecalculator (this);
}

void SVFFilter::TypeParameter::recalculate (Parameter&)
{
    // Limited in double first: a restored 1e12 has no defined integer; -1 and 6 pass the signal.
    cached.store ((int)std::trunc (juce::jlimit (-1.0, 6.0, getValue())), std::memory_order_relaxed);
}

//==============================================================================
SVFFilter::SVFFilter()
    : MultiFXChainElement (12)
{
    setName ("SVF");
    cutoff.setIconName ("eqFreq");
    resonance.setIconName ("eqGain");

    const char* const poleNames[] = {"12db", "24db", "36db", "48db"};
    for (int i = 0; i < 4; ++i)
        poles.addOption (new ParameterOption (poleNames[i], nullptr, nullptr, i + 1));

    if (auto* maps = SVFScaleMaps::getInstance())
    {
        scale = maps->getFirst();
        scaleSize = scale->steps.size();
        scaleFactor = (float)(scaleSize - 1);
    }

    // One entry more than the scale has steps, 5121 for 5120, since interpolation reads j + 1.
    // Without a scale two zero entries remain, which keeps the access to coefficients[0] in
    // rebuildCoefficients valid.
    coefficients.resize ((size_t)std::max (1, scaleSize) + 1, 0.0);
    rebuildCoefficients (44100.0, 1.0);

    for (auto* p : std::initializer_list<Parameter*>{&cutoff, &resonance, &poles, &type})
        parameters.addParameter (p, {});

    modulatedParameters.add (&cutoff);
    modulatedParameters.add (&resonance);

    persistentParts.add (&tripanner);
}

SVFFilter::~SVFFilter()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

SVFFilterFXFactory* SVFFilter::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<SVFFilterFXFactory> ("filter");
}

void SVFFilter::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void SVFFilter::processingRateChanged (double rate)
{
    const double base = getSampleRate();
    // The negated comparisons reject NaN as well as zero and negative rates; the previous table
    // then stays in use.
    if (!(base > 0.0) || !(rate > 0.0))
        return;

    // A voice chain runs its elements at the voice rate, without the element's oversampling.
    auto* holder = getChain();
    const double factor = holder != nullptr && holder->getChainFlags() != 0 ? 1.0 : rate / base;
    rebuildCoefficients (base, factor);
}

void SVFFilter::rebuildCoefficients (double newBaseRate, double factor)
{
    // Exact comparison works here because the same inputs repeat the same arithmetic. baseRate
    // starts at 0, so the constructor's call gets past this test and fills the table.
    if (newBaseRate == baseRate && 44100.0 / (newBaseRate * factor) == rateFactor)
        return;

    baseRate = newBaseRate;
    rateFactor = 44100.0 / (newBaseRate * factor);
    const double baseFactor = 44100.0 / newBaseRate;

    // At a 44.1 kHz base a step of 0.5 stays 0.5 with factor 1. With factor 2 it becomes 2 sin
    // (asin (0.25) / 2), about 0.252: slightly more than half, because the relation between
    // frequency and coefficient is not linear.
    for (int i = 0; i < scaleSize; ++i)
    {
        // Above 1 the two-integrator form turns unstable (below a base rate of about 35.7 kHz).
        const double atBase = std::min (1.0, scale->steps.getUnchecked (i) * baseFactor);

        // The same cutoff at factor x the rate: f = 2 sin (pi fc / fs) solved for fc at the base rate.
        coefficients[(size_t)i] = factor == 1.0 ? atBase : 2.0 * std::sin (std::asin (0.5 * atBase) / factor);
    }

    // At position 1 getCoefficient has j = 5119 and r = 0, so it reads this entry with weight 0;
    // the entry has to exist, but its value does not affect the result.
    coefficients[(size_t)std::max (0, scaleSize)] = coefficients[0];
}

int SVFFilter::getStageCount() const noexcept
{
    // Four stages of state; a restored "poles" above that must not run more.
    return (int)std::trunc (juce::jlimit (0.0, 4.0, poles.getValue()));
}

template <int response>
inline __m128d SVFFilter::runStage (__m128d x, __m128d f, __m128d q, const Gains& g, __m128d& low, __m128d& high,
                                    __m128d& band) noexcept
{
    const __m128d dc = _mm_set1_pd (dcOffset);

    // The order is part of the filter: low takes the previous band, high takes the new low with
    // the previous band, and band takes the new high. From zero state with x = 1, f = 0.5, q = 1
    // and the offset ignored, the first frame gives low 0, high 1, band 0.5 and the second gives
    // 0.25, 0.25, 0.625.
    low = _mm_add_pd (low, _mm_mul_pd (f, band));
    high = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (x, _mm_mul_pd (q, band)), dc), low);
    band = _mm_add_pd (band, _mm_mul_pd (f, high));

    if constexpr (response == 0)
        return _mm_sub_pd (low, dc);
    else if constexpr (response == 1)
        return _mm_sub_pd (high, dc);
    else if constexpr (response == 2)
        return _mm_sub_pd (band, dc);
    else if constexpr (response == 3)
        return _mm_sub_pd (_mm_add_pd (low, band), dc);
    else if constexpr (response == 4)
        return _mm_sub_pd (_mm_add_pd (x, band), dc);
    else
        return _mm_add_pd (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (g.a, low), dc), _mm_mul_pd (g.c, high)),
                           _mm_mul_pd (g.b, band));
}

template <int response, int stages>
void SVFFilter::runStages (__m128d* d, int numFrames, __m128d* state) const noexcept
{
    const double* cut = cutoff.buffer.data;
    const double* res = resonance.buffer.data;
    const Gains g{_mm_set1_pd (tripanner.getLowPassGain()), _mm_set1_pd (tripanner.getBandPassGain()),
                  _mm_set1_pd (tripanner.getHighPassGain())};

    // Locals, not the state block: stores to the frames could alias it.
    constexpr auto count = (size_t)stages;
    __m128d low[count], high[count], band[count];
    for (int k = 0; k < stages; ++k)
    {
        // Stage k owns slots 3k to 3k + 2. Four stages use indices 0 to 11, which is why the
        // constructor passes 12 to the base class.
        low[k] = state[3 * k];
        high[k] = state[3 * k + 1];
        band[k] = state[3 * k + 2];
    }

    // Unmodulated curves are flat: their coefficients are the same for every frame.
    const double c0 = cut[0], r0 = res[0];
    int changes = 0;
    for (int i = 1; i < numFrames; ++i)
        changes |= (int)(cut[i] != c0) | (int)(res[i] != r0);
    const bool flat = changes == 0;

    // Frame after frame through every stage: each stage's recursion is its own, so the stages
    // overlap, and each stage computes exactly what it would stage after stage over the block.
    const auto run = [&] (auto coefficientsAt)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            __m128d f, q;
            coefficientsAt (i, f, q);

            __m128d x = d[i];
            for (int k = 0; k < stages; ++k)
                x = runStage<response> (x, f, q, g, low[k], high[k], band[k]);
            d[i] = x;
        }
    };

    if (flat)
    {
        const __m128d f0 = _mm_set1_pd (getCoefficient (c0));
        // Damping below 0 would feed energy into the loop. A resonance of 1.2, for instance, would
        // compute to -0.19988 and is held at 0 here.
        const __m128d q0 = _mm_set1_pd (juce::jlimit (0.0, 1.0, r0));
        run ([=] (int, __m128d& f, __m128d& q) { f = f0, q = q0; });
    }
    else
    {
        run (
            [this, cut, res] (int i, __m128d& f, __m128d& q)
            {
                f = _mm_set1_pd (getCoefficient (cut[i]));
                q = _mm_set1_pd (juce::jlimit (0.0, 1.0, res[i]));
            });
    }

    // Carries the recursion into the next block. Slots of stages that did not run keep their old
    // contents.
    for (int k = 0; k < stages; ++k)
    {
        state[3 * k] = low[k];
        state[3 * k + 1] = high[k];
        state[3 * k + 2] = band[k];
    }
}

template <int response>
void SVFFilter::runStages (__m128d* d, int numFrames, int stages, __m128d* state) const noexcept
{
    // Turns the run-time count into a template argument, so the stage loop has a fixed length. The
    // caller has already returned for counts below 1, and getStageCount limits the top to 4.
    switch (stages)
    {
        case 1:
            runStages<response, 1> (d, numFrames, state);
            break;
        case 2:
            runStages<response, 2> (d, numFrames, state);
            break;
        case 3:
            runStages<response, 3> (d, numFrames, state);
            break;
        default:
            runStages<response, 4> (d, numFrames, state);
            break;
    }
}

void SVFFilter::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    const int stages = getStageCount();
    if (state == nullptr || stages < 1)
        return;

    const int n = frames.getSize();
    const auto& cut = cutoff.buffer;
    const auto& res = resonance.buffer;
    if (n == 0 || cut.data == nullptr || res.data == nullptr || std::min (cut.size, res.size) < n)
        return;

    // The response is chosen once per block, so the frame loop has no branch.
    auto* d = frames.getData();
    switch (type.getCachedType())
    {
        case 0:
            runStages<0> (d, n, stages, state);
            break;
        case 1:
            runStages<1> (d, n, stages, state);
            break;
        case 2:
            runStages<2> (d, n, stages, state);
            break;
        case 3:
            runStages<3> (d, n, stages, state);
            break;
        case 4:
            runStages<4> (d, n, stages, state);
            break;
        case 5:
            runStages<5> (d, n, stages, state);
            break;
        // Cached types -1 and 6 end here: the frames pass unchanged and the state block is left as
        // it was.
        default:
            break;
    }
}

//==============================================================================
SVFFilterFXFactory::SVFFilterFXFactory()
    : MultiFXChainElementFactoryT ("SVF", "svf")
{
}

XmlAbleFactoryProduct* SVFFilterFXFactory::createInstance (const juce::XmlElement* element)
{
    auto* filter = new SVFFilter();
    askForOption (element, filter->getType());
    return filter;
}
