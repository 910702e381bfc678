/*
 * Computes left, right, mid and side magnitudes from the analyser's stereo frames with a single
 * transform. The audio thread raises a flag through samplesArrived, and getSpectra lowers it,
 * copies the frames and recomputes; while the flag is down, callers get the buffer of the last
 * run. The analyser and the settings are held weakly, so either may disappear first.
 */
#include "StereoAnalyzerRenderer.h"

#include "StereoAnalyzer.h"

#include "Orbolib/fx/FFTWrapper.h"

#include <cmath>

StereoAnalyzerRenderer::StereoAnalyzerRenderer (StereoAnalyzer* a, AnalyserSettings* s)
    : settings (s)
{
    setAnalyzer (a);
}

StereoAnalyzerRenderer::~StereoAnalyzerRenderer()
{
    // Leaving the list here keeps the analyser from calling a renderer that no longer exists.
    setAnalyzer (nullptr);
}

StereoAnalyzer* StereoAnalyzerRenderer::getAnalyzer() const
{
    return analyzer.get();
}

void StereoAnalyzerRenderer::setAnalyzer (StereoAnalyzer* a)
{
    if (auto* current = analyzer.get())
        current->removeListener (this);

    analyzer = a;

    if (a != nullptr)
        a->addListener (this);
}

const juce::AudioBuffer<float>& StereoAnalyzerRenderer::getSpectra()
{
    auto* a = analyzer.get();
    auto* s = settings.get();

    if (a == nullptr || s == nullptr)
    {
        // The test spares zeroing the buffer again on repeated calls while detached.
        if (! spectra.hasBeenCleared())
            spectra.clear();
        return spectra;
    }

    if (! newSamples.load (std::memory_order_acquire))
        return spectra;

    const int order = juce::jmin (s->getOrder(), AnalyserSettings::maxOrder);
    const int n = 1 << order;

    // Cleared before the copy: a push that lands during the copy is seen by the next call.
    newSamples.store (false, std::memory_order_release);
    a->copyLatest (frames, n);
    // A copy of another size leaves the previous spectra standing, and as the flag is already
    // down, the next attempt waits for a new push.
    if (frames.getSize() != n)
        return spectra;

    spectrum.setSize (n);
    if (spectra.getNumSamples() != n || spectra.getNumChannels() != 4)
        spectra.setSize (4, n);

    auto* fft = FFTWrapper::getInstance();
    if (preparedOrder != order)
    {
        fft->prepare (order);
        preparedOrder = order;
    }
    fft->fft (spectrum, frames, order);
    fft->rescale (spectrum, order);

    spectra.setNotClear();
    float* left = spectra.getWritePointer (leftSpectrum);
    float* right = spectra.getWritePointer (rightSpectrum);
    float* mid = spectra.getWritePointer (midSpectrum);
    float* side = spectra.getWritePointer (sideSpectrum);
    const double* values = spectrum.getDoubles();
    const int half = n / 2;

    for (int k = 0; k <= half; ++k)
    {
        // Lane 0 is the right channel, lane 1 the left; bins 0 and N/2 have no imaginary part.
        const double rr = values[2 * k], lr = values[2 * k + 1];
        // Real parts fill the first half of the pairs and imaginary parts the second. For n = 8,
        // half is 4 and bin 1 has its real parts in values[2] and [3], its imaginary parts in
        // values[10] and [11].
        const bool hasImaginary = k > 0 && k < half;
        const double ri = hasImaginary ? values[2 * (half + k)] : 0.0;
        const double li = hasImaginary ? values[2 * (half + k) + 1] : 0.0;

        // Transform values of audio stay far from overflow, so the plain root serves (hypot is slow).
        const double mr = lr + rr, mi = li + ri, sr = lr - rr, si = li - ri;
        left[k] = (float) std::sqrt (lr * lr + li * li);
        right[k] = (float) std::sqrt (rr * rr + ri * ri);
        mid[k] = (float) std::sqrt (mr * mr + mi * mi);
        side[k] = (float) std::sqrt (sr * sr + si * si);
    }

    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::clear (spectra.getWritePointer (ch) + half + 1, n - half - 1);

    return spectra;
}
