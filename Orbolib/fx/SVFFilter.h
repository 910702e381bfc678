#pragma once

#include "MultiFXChainElementFactory.h"
#include "Tripanner.h"

#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/modulation/DrawableMap.h"

#include <vector>

class SVFFilterFXFactory;

/**
    The process-wide step tables of the state-variable filter. The first map, the cutoff scale of
    5120 exponential steps, is filled while the singleton is made, under its mutex.
*/
class SVFScaleMaps : public juce::DeletedAtShutdown,
                     public juce::OwnedArray<DrawableMap, juce::DummyCriticalSection>
{
public:
    static constexpr int numSteps = 5120;

    /** Made on first use under a static mutex; a re-entrant call while making it gets null. */
    static SVFScaleMaps* getInstance();

    ~SVFScaleMaps() override;

private:
    SVFScaleMaps() = default;

    JUCE_DECLARE_NON_COPYABLE (SVFScaleMaps)
};

/**
    A resonant two-integrator state-variable filter with one to four identical stages in series.
    Cutoff and resonance are read per frame; type and stage count once per block. The cutoff
    position maps through the shared scale to the frequency the filter has at factor 1, and the
    coefficient follows the processing rate, so oversampling moves no cutoff.
*/
class SVFFilter : public MultiFXChainElement
{
public:
    /** A position 0..1; a new filter starts at 0.5. */
    class CutParameter : public PercentageParameter
    {
    public:
        CutParameter();
    };

    /** Its audio value is the damping q = 1 - 0.9999 x value. */
    class ResParameter : public PercentageParameter, public ParamaterRecalculator
    {
    public:
        ResParameter();
        void recalculate (Parameter& parameter) override;
        void computeAudioValue (double v) override;
        double getDamping() const { return damping; }

    private:
        double damping = 1.0;
    };

    /** The response, 0..4 by the menu; a restored 5 picks the tri-panner's mix. */
    class TypeParameter : public SimpleParameter, public ParamaterRecalculator
    {
    public:
        TypeParameter();
        void recalculate (Parameter& parameter) override;

        /** The cached response; a restored value far outside gives one that passes the signal. */
        int getCachedType() const noexcept { return cached.load (std::memory_order_relaxed); }

    private:
        std::atomic<int> cached{0};
    };

    SVFFilter();
    ~SVFFilter() override;

    /** The factory in the process registry, filed under "filter"; the first call registers it. */
    static SVFFilterFXFactory* registerFactory();

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Stage after stage over the block in place. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** Rebuilds the coefficient table for factor x base rate. */
    void processingRateChanged (double rate) override;

    /** The stage count the next block runs: "poles" limited to 0..4 in double, then truncated. */
    int getStageCount() const noexcept;

    /** The coefficient f of a cutoff position (clamped to 0..1) at the current processing rate. */
    double getCoefficient (double c) const noexcept
    {
        if (scaleSize <= 0)
            return 0.0;

        c = juce::jlimit (0.0, 1.0, c);
        const double p = (double)scaleFactor * c;
        const int j = (int)p;
        const double r = p - j;

        // The table repeats its first step at the end, so the top position needs no wrap.
        const double* table = coefficients.data();
        return (1.0 - r) * table[j] + r * table[j + 1];
    }

    CutParameter& getCutoff() { return cutoff; }
    ResParameter& getResonance() { return resonance; }
    SimpleParameter& getPoles() { return poles; }
    TypeParameter& getType() { return type; }
    Tripanner& getTripanner() { return tripanner; }
    double getRateFactor() const { return rateFactor; }

private:
    // The tri-panner's low, band and high pass gains of the block.
    struct Gains
    {
        __m128d a, b, c;
    };

    /** One frame through one stage; returns the stage's output. */
    template <int response>
    static __m128d runStage (__m128d x, __m128d f, __m128d q, const Gains& g, __m128d& low, __m128d& high,
                             __m128d& band) noexcept;

    template <int response, int stages>
    void runStages (__m128d* frames, int numFrames, __m128d* state) const noexcept;

    /** stages from 1 to 4. */
    template <int response>
    void runStages (__m128d* frames, int numFrames, int stages, __m128d* state) const noexcept;

    void rebuildCoefficients (double baseRate, double factor);

    CutParameter cutoff;
    ResParameter resonance;
    SimpleParameter poles{"poles", 1.0, 4.0, 1.0};
    TypeParameter type;
    Tripanner tripanner;
    const DrawableMap* scale = nullptr;
    float scaleFactor = 0.0f;
    int scaleSize = 0;
    double baseRate = 0.0;
    double rateFactor = 1.0;

    // f per scale step at the processing rate, then step 0 again; written only under the
    // oversampler's lock.
    std::vector<double> coefficients;

    JUCE_DECLARE_NON_COPYABLE (SVFFilter)
};

/** "SVF", icon "svf", offered in per-voice chains; made from the menu it asks for the type first. */
class SVFFilterFXFactory : public MultiFXChainElementFactoryT<SVFFilter, true>
{
public:
    SVFFilterFXFactory();

    /** A dismissed type menu leaves "low pass". */
    XmlAbleFactoryProduct* createInstance (const juce::XmlElement* element) override;
};
