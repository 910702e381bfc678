#pragma once

#include "HalfBandState.h"
#include "PolyphaseFIR.h"

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/XmlAble.h"

#include <atomic>
#include <vector>

/**
    The oversampling settings of one owner (a chain element or the product): a ratio request, the
    filter mode, a minimum processing rate and whether to follow a sync source. It tells its
    listeners the processing rate, factor x base rate, whenever a setting or the base rate changes.

    Two filter paths serve the renderers: a cascade of 2x half-band IIR stages ("polyphase") for
    power-of-two factors, delaying by 3 to 7 base-rate frames with the stage count, and one
    windowed-sinc FIR interpolating and decimating by the whole factor ("linearphase",
    latencySamples base-rate frames). A polyphase request whose minimum rate gave a factor that is
    not a power of two runs the FIR path, so that both directions change the frame count by the
    factor the listeners are told.
*/
class MultiOverSampler : public virtual XmlAble,
                         public PropertySource,
                         public ParameterListener,
                         public SimpleNamableObject
{
    ORBO_XMLABLE (MultiOverSampler)

public:
    /** Told of the processing rate; runs inside the oversampler's lock on the changing thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void processingRateChanged (double rate) = 0;
    };

    class Renderer;

    static constexpr int polyphaseMode = 0;
    static constexpr int linearPhaseMode = 1;

    explicit MultiOverSampler (int latencySamples);
    ~MultiOverSampler() override;

    int getFactor() const { return factor; }
    int getStages() const { return stages; }
    int getRatioIndex() const { return (int) Parameter::roundHalfToEven (ratio.getValue()); }
    virtual int getMode() const { return mode; }
    double getBaseRate() const { return baseRate; }
    int getFIRLatency() const { return latencySamples; }

    /** Whether the renderers take the FIR path for these settings; the one rule for both directions. */
    static bool usesFIR (int stages, int factor, int mode) noexcept;
    bool usesFIR() const noexcept { return usesFIR (stages, factor, mode); }

    /**
        Base-rate frames of delay of an upsample and downsample round trip: latencySamples on the
        FIR path, the half-band cascade's group delay at 1 kHz, rounded, on the other. Any thread.
    */
    int getLatencySamples() const noexcept { return latency.load (std::memory_order_relaxed); }

    /** Stores the host rate and notifies; the factor stays that of the last settings change. */
    void setSampleRate (double newBaseRate);

    /** Computes mode, stages and factor from the settings and notifies. */
    void recalculate();

    /** Tells every listener the effective processing rate; the caller holds the lock. */
    void notifyListeners();

    /** Neither takes the lock: the caller holds it where renderers may be processing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Follows the source's settings while "sync" is on and the source lives. */
    void setSyncSource (MultiOverSampler* source);
    MultiOverSampler* getSyncSource() const { return syncSource.get(); }

    /** The oversampler whose settings apply: the live sync source while "sync" is on, else this. */
    MultiOverSampler& getEffective();

    /** Held around changes of the settings and by owners around their block processing. */
    juce::CriticalSection& getLock() { return lock; }

    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    juce::String getPropertySectionName() override { return getName(); }

    /** Rows for sync (only while a live sync source is set), ratio, type and minRate. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    SimpleParameter& getRatio() { return ratio; }
    SimpleParameter& getType() { return type; }
    SimpleParameter& getMinRate() { return minRate; }
    OnOffParameter& getSync() { return sync; }

private:
    SimpleParameter ratio{"ratio", 0.0, 6.0, 0.0};
    SimpleParameter type{"type", 0.0, 1.0, 0.0};
    SimpleParameter minRate{"minRate", 20000.0, 1000000.0, 20000.0};
    OnOffParameter sync{"sync", true};

    juce::CriticalSection& getLockTakenFirst();
    void updateLatency();

    juce::CriticalSection lock;
    juce::Array<Listener*> listeners;

    int stages = 0;
    int factor = 1;
    int mode = linearPhaseMode;
    const int latencySamples;
    double baseRate = 0.0;

    // Set with the settings under the lock; read by chains and bus lists on other threads.
    std::atomic<int> latency{0};
    juce::WeakReference<MultiOverSampler> syncSource;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiOverSampler)
    JUCE_DECLARE_NON_COPYABLE (MultiOverSampler)
};

/**
    The up- and downsampler of one channel pair, bound to an oversampler (or to its sync source).
    It takes its settings when the oversampler notifies, and must have been notified after its
    last binding before it processes. It takes no lock: its owner holds the oversampler's lock, or
    its own callback lock, around the block calls.
*/
class MultiOverSampler::Renderer : public MultiOverSampler::Listener
{
public:
    explicit Renderer (MultiOverSampler& overSampler);
    ~Renderer() override;

    /** Binds to the oversampler, or to its live sync source while its "sync" is on; does not prepare. */
    void setOverSampler (MultiOverSampler& overSampler);
    MultiOverSampler* getOverSampler() const { return bound.get(); }

    /**
        The longest base-rate block the owner will pass; scratch buffer and FIR histories are sized
        for it at every preparation (and at once when prepared), so such blocks allocate nothing.
    */
    void setMaximumBlockSize (int baseRateFrames);

    /** Takes stages, factor and rate from the bound oversampler and resets the filters. */
    void processingRateChanged (double rate) override;

    /**
        Raises in to factor x its frames in out. At 1x the two buffers exchange their contents.
        The caller's input is left as it is in every other case. Audio thread.
    */
    void upsample (SSE2Buffer& in, SSE2Buffer& out);

    /**
        Brings in back to the base rate in out. At 1x the two buffers exchange their contents; on
        the FIR path out's frame count says how many frames to make (in holding factor x as many);
        the half-band stages halve the count per stage and use in as scratch. Audio thread.
    */
    void downsample (SSE2Buffer& in, SSE2Buffer& out);

    int getStages() const { return stages; }
    int getFactor() const { return factor; }

    /** At factor 1 upsample and downsample only exchange the buffers: a caller may skip both. */
    bool passesThrough() const noexcept { return stages == 0; }
    bool isUsingFIR() const { return useFIR; }

private:
    void reserve();

    juce::WeakReference<MultiOverSampler> bound;
    std::vector<HalfBandState> upStates;
    std::vector<HalfBandState> downStates;
    SSE2Buffer scratch;
    PolyphaseFIR fir;

    // Taken from the bound oversampler when it notifies, so a block never sees half a change.
    int stages = 0;
    int factor = 1;
    bool useFIR = false;
    int maximumBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Renderer)
};
