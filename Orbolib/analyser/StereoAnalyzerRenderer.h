#pragma once

#include "AnalyserSettings.h"
#include "StereoAnalyzerListener.h"

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class StereoAnalyzer;

/**
    Turns the newest 2^order frames of a stereo analyser into four magnitude spectra (left,
    right, mid, side) on the message thread, once per push interval, shared by every display
    channel that paints in between.
*/
class StereoAnalyzerRenderer : public StereoAnalyzerListener
{
public:
    enum Spectrum
    {
        leftSpectrum = 0,
        rightSpectrum,
        midSpectrum,
        sideSpectrum
    };

    StereoAnalyzerRenderer (StereoAnalyzer* analyzer, AnalyserSettings* settings);
    ~StereoAnalyzerRenderer() override;

    /** Leaves the current analyser's listeners (when alive) and joins the new one's; null detaches. */
    void setAnalyzer (StereoAnalyzer* analyzer);
    StereoAnalyzer* getAnalyzer() const;
    AnalyserSettings* getSettings() const { return settings.get(); }

    /** Audio thread, under the analyser's lock: only raises the new-samples flag. Final: the
        renderer joins the list in its constructor and leaves it in its destructor, so a subclass
        part would be called before it is built and after it is gone. */
    void samplesArrived() final { newSamples.store (true, std::memory_order_release); }
    bool hasNewSamples() const { return newSamples.load (std::memory_order_acquire); }

    /**
        Message thread: brings the spectra up to date when new samples arrived and answers them.
        For k = 0 .. N/2 the values are |X_L[k]|, |X_R[k]|, |X_L[k] + X_R[k]| and |X_L[k] − X_R[k]|
        of the transform divided by N; indices above N/2 hold 0. Without analyser or settings
        the buffer is zeroed.
    */
    const juce::AudioBuffer<float>& getSpectra();

private:
    juce::WeakReference<StereoAnalyzer> analyzer;
    juce::WeakReference<AnalyserSettings> settings;
    std::atomic<bool> newSamples{false};
    juce::AudioBuffer<float> spectra;
    SSE2Buffer frames, spectrum;
    int preparedOrder = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StereoAnalyzerRenderer)
    JUCE_DECLARE_NON_COPYABLE (StereoAnalyzerRenderer)
};
