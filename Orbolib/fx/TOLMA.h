#pragma once

#include "BandFilterState.h"
#include "BiquadPeakEQCoeffs.h"
#include "MultiFXChainElementFactory.h"
#include "Peakmeter.h"
#include "SSE2Meter.h"
#include "TOLMAFollower.h"
#include "TanH.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterTextConverter.h"

/**
    Loudness control: an optional two-section high-pass, a stereo-linked look-ahead peak
    compressor, an optional soft clipper with five curves and a cubic saturation blend, and a
    manual, automatic or monitoring output gain. Works on a scale on which the threshold is 1.
*/
class TOLMA : public MultiFXChainElement,
              public ParamaterRecalculator,
              public ParameterTextConverter,
              public virtual ParameterTextReader
{
public:
    /** "TOLMA", icon "tolmaIcon"; not offered in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<TOLMA>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "tolmaIcon")
        {
        }
    };

    static constexpr const char* typeName = "TOLMA";

    /** The factory in the process registry, filed under "dynamic"; the first call registers it. */
    static Factory* registerFactory();

    TOLMA();
    ~TOLMA() override;

    void prepare (int blockSize, double sampleRate) override;

    /** L divided by the realtime oversampling factor, plus the base latency. */
    int getLatencySamples() override;
    juce::Array<Parameter*> getMainParameters() override;

    /** One row, for "ceiling". */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;
    int getExtraLatency() override { return follower.getLookAheadLength(); }
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;
    juce::Array<Parameter*> getParameters() override { return parameterArray; }
    juce::Array<Parameter*> getToolbarParameters() override { return {&ceiling}; }
    void processingRateChanged (double rate) override;

    void recalculate (Parameter& parameter) override { recalculate (&parameter); }

    /** Null recalculates everything. */
    void recalculate (Parameter* parameter);

    juce::String valueToText (Parameter& parameter) override { return convertToText (parameter); }
    juce::String convertToText (Parameter& parameter);
    double textToValue (Parameter& parameter, const juce::String& text) override;

    /** The output gain of the next block: 1 monitoring, ceiling / threshold with auto makeup, else makeup. */
    double getOutputGain() const;

    SimpleParameter& getHighPass() { return highPass; }
    SimpleParameter& getClipper() { return clipper; }
    DBParameter& getInput() { return input; }
    DBParameter& getThreshold() { return threshold; }
    DBParameter& getMakeup() { return makeup; }
    OnOffParameter& getAutoMakeup() { return automakeup; }
    OnOffParameter& getMonitor() { return monitor; }
    DBParameter& getCeiling() { return ceiling; }
    TOLMAFollowerLegacy& getFollower() { return follower; }
    TanH& getClipSettings() { return clipSettings; }
    Peakmeter& getPeakmeter() { return peakmeter; }
    SSE2Meter& getMeter() { return meter; }
    BiquadPeakEQCoeffs& getSection (int index) { return index == 0 ? section1 : section2; }
    const SSE2Buffer& getDryRing() const { return dryRing; }
    const SSE2Buffer& getTolmaWorkBuffer() const { return work; }
    const SSE2Buffer& getDryCopy() const { return dryCopy; }

private:
    // What a block reads of a high-pass section; copied from the section under the realtime
    // oversampler's lock, so a block never pairs a new frequency with old coefficients.
    struct SectionTarget
    {
        double angularFrequency = 0.0, amplitudeFactor = 1.0, widthValue = 1.0;
        BiquadPeakEQCoeffs::Coefficients coefficients;
    };

    void sizeBlockBuffers();
    void resetFilterRecords();
    void publishSections();
    static void filterSection (const SectionTarget& s, BandFilterState& r, double* x) noexcept;

    SimpleParameter highPass{"HighPass", 0.0, 1.0, 0.0};
    SimpleParameter clipper{"Clipper", 0.0, 1.0, 1.0};
    SSE2Meter meter;
    SSE2Buffer dryRing;
    int dryRingIndex = 0;
    DBParameter input{"Input", -24.0, 24.0, 0.0};
    DBParameter threshold{"Threshold", -24.0, 0.0, 0.0};
    DBParameter makeup{"makeup", 0.0, 24.0, 0.0};
    OnOffParameter automakeup{"automakeup", false};
    OnOffParameter monitor{"monitor", false};
    DBParameter ceiling{"ceiling", -6.0, 0.0, -0.5};
    double rate = 0.0;
    BiquadPeakEQCoeffs section1;
    BiquadPeakEQCoeffs section2;
    BandFilterState record1;
    BandFilterState record2;
    SectionTarget target1;
    SectionTarget target2;
    juce::Array<Parameter*> parameterArray;
    TOLMAFollowerLegacy follower;
    TanH clipSettings;
    Peakmeter peakmeter;

    // Sized at prepare and on rate changes to the block size times the oversampling factor.
    SSE2Buffer work;
    SSE2Buffer dryCopy;

    JUCE_DECLARE_NON_COPYABLE (TOLMA)
};
