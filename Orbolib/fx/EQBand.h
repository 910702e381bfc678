#pragma once

#include "BiquadPeakEQCoeffs.h"
#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SteppedParameter.h"
#include "Orbolib/core/TargetChannelParameter.h"

class EQbandFactory;

/**
    One second-order band as an effect element: the element is at the same time the band's
    settings, so its name prefixes the band parameters' names. Direct form I on both lanes with
    the coefficients of the last recalculation; the coefficients follow the processing rate.

    A recalculation computes the new set outside any lock and only swaps it in under the
    coefficient lock, which the thread running the band holds for the whole block: a block never
    waits for a computation, nor reads half a set.
*/
class EQBand : public MultiFXChainElement, public BiquadPeakEQCoeffs
{
public:
    /** The channel selection, saved as the element's own "parameter" child with a "type". */
    class ChannelParameter : public TargetChannelParameter
    {
    public:
        ChannelParameter() = default;

        void addToXml (juce::XmlElement* parent, int xmlFlags) override;
        void loadFromXml (const juce::XmlElement* parent, int xmlFlags,
                          juce::UndoManager* undoManager) override;
        juce::String getTagName() const override { return "parameter"; }

        /** The first "parameter" child that carries a "type" attribute. */
        juce::XmlElement* findXml (const juce::XmlElement* parent) const override;
    };

    EQBand();
    ~EQBand() override;

    /** The factory in the process registry, filed under "filter"; the first call registers it. */
    static EQbandFactory* registerFactory();

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Pairs 0 to 3 zero; pair 4 the angular frequency and the amplitude factor. */
    void initState (__m128d* state) override;

    /** Direct form I in place. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The coefficients follow factor x base rate, so oversampling moves no frequency. */
    void processingRateChanged (double rate) override;

    double getGainRange() const override { return 15.0; }
    virtual bool isEnabled() const { return true; }
    virtual bool isAudible() const { return MultiFXChainElement::isAudible(); }

    using BiquadPeakEQCoeffs::recalculate;

    /** Stores the channel integer, then computes the set and swaps it in under the coefficient lock. */
    void recalculate (Parameter* changed) override;

    /**
        The lock a new coefficient set is swapped in under: by default the band's realtime
        oversampler lock, which every processing path of the band holds. A unit that runs the
        band inside its own block names its own realtime oversampler lock instead.
    */
    void setCoefficientLock (juce::CriticalSection& lock) { coefficientLock = &lock; }
    juce::CriticalSection& getCoefficientLock() const { return *coefficientLock; }

    double getMinFrequency() const override { return minFrequency; }
    double getMaxFrequency() const override { return maxFrequency; }

    /** Stores the bounds; no recalculation. */
    void setFrequencyRange (double minimum, double maximum);

    void setFrequency (double value);
    void setGain (double value);
    void setWidth (double value);

    /** The coefficient set as one block reads it. */
    Coefficients getCoefficientsForBlock();

    int getChannel() const { return channelIndex; }
    ChannelParameter& getChannelParameter() { return channel; }
    PercentageParameter& getGainQInteraction() { return gainQ; }
    SteppedParameter& getPasses() { return passes; }

protected:
    /** The Q, times 1 + gainQinteraction x |gain dB| / 24 for a peak band. */
    double widthFor (int t) const override;

    void publish (const Derived& derived, std::uint32_t generation) override;

private:
    ChannelParameter channel;
    PercentageParameter gainQ{"gainQinteraction", 0.0, 0.0, 2.0};
    SteppedParameter passes{"passes", 1, 8, 1, false};
    double minFrequency = 20.0;
    double maxFrequency = 20000.0;
    int channelIndex = 0;
    juce::CriticalSection* coefficientLock = &realtimeOverSampler.getLock();

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQBand)
    JUCE_DECLARE_NON_COPYABLE (EQBand)
};

/** "EQBand", icon "eq"; made from the menu it asks for the band type first. */
class EQbandFactory : public MultiFXChainElementFactoryT<EQBand>
{
public:
    EQbandFactory();

    /** A dismissed type menu leaves "peak". */
    XmlAbleFactoryProduct* createInstance (const juce::XmlElement* element) override;
};
