/*
 * Turns a renderer's spectrum into a filled level curve and a peak line, one point per pixel
 * column. Each draw pulls the spectrum, pushSpectrum applies the release decay per bin,
 * updateDisplay gathers bins into columns and then into positions, and draw builds the paths. The
 * bin arrays follow transformSize, which only a spectrum of the right size can change, while the
 * column arrays follow the width. Change messages from the settings can drop the held peaks
 * between draws.
 */
#include "StereoAnalyzerClientChannel.h"

#include <cmath>
#include <limits>

namespace
{
// The lowest finite float, so the first real level replaces it as the peak.
constexpr float lowestFloat = -3.4028235e38f;
}

juce::String StereoAnalyzerClientChannel::getChannelName (int index)
{
    static const char* const names[] = {"left", "right", "mid", "side"};
    return index >= 0 && index < 4 ? juce::String (names[index]) : juce::String();
}

StereoAnalyzerClientChannel::StereoAnalyzerClientChannel (int index, StereoAnalyzerRenderer* r,
                                                          const juce::String& suffix)
    : AnalyzerClient (index, std::make_unique<OnOffParameter> ("enabled" + getChannelName (index) + suffix, false))
    , renderer (r)
{
    getEnableParameter().setIconName ("c_" + getChannelName (index));

    if (r != nullptr)
        settings = r->getSettings();
    if (auto* s = settings.get())
    {
        s->addChangeListener (this);
        seenPeakResetGeneration = s->getPeakResetGeneration();
    }

    setColour (juce::Colours::white);
    if (hatch.isNull())
        hatch = createHatchImage (index, juce::Colours::white);
}

StereoAnalyzerClientChannel::~StereoAnalyzerClientChannel() = default;

void StereoAnalyzerClientChannel::setColour (juce::Colour newColour)
{
    // The pattern has the colour baked in, so it must be made again with each new colour.
    hatch = createHatchImage (getChannelIndex(), newColour);
    AnalyzerClient::setColour (newColour);
}

void StereoAnalyzerClientChannel::resetPeaks()
{
    std::fill (peaks.begin(), peaks.end(), lowestFloat);
}

void StereoAnalyzerClientChannel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* s = settings.get();
    if (s == nullptr)
        return;

    const int generation = s->getPeakResetGeneration();
    // transformSize changes only in pushSpectrum, so after an order change each message refills
    // the peaks until a spectrum of the new size arrives.
    if (transformSize != s->getDftSize() || generation != seenPeakResetGeneration)
    {
        seenPeakResetGeneration = generation;
        resetPeaks();
    }
}

void StereoAnalyzerClientChannel::pushSpectrum (const float* values, int count)
{
    auto* s = settings.get();
    if (s == nullptr || values == nullptr)
        return;

    // After an order change the renderer answers its old spectrum until new samples arrive.
    const int n = s->getDftSize();
    if (count != n)
        return;

    if (transformSize != n)
    {
        transformSize = n;
        decayed.assign ((size_t) n, 0.0f);
        tilted.assign ((size_t) n, 0.0f);
        resetPeaks();
    }

    const auto e = (float) s->getReleaseCoefficient();
    // Rises at once and falls by the coefficient: with e = 0.9, a held 1.0 followed by zeros gives
    // 0.9, then 0.81, while a new 0.95 is taken directly. The decay moves one step per accepted
    // spectrum, not per unit of time.
    for (int k = 0; k < n; ++k)
        decayed[(size_t) k] = juce::jmax (values[k] * (1.0f - e) + decayed[(size_t) k] * e, values[k]);
}

void StereoAnalyzerClientChannel::updateDisplay (int width, int height)
{
    auto* s = settings.get();
    if (s == nullptr || width <= 0)
        return;

    const auto w = (size_t) width;
    // A new width gives the columns other frequencies, so the peak hold starts again.
    if (levels.size() != w)
    {
        levels.assign (w, 0.0f);
        peaks.assign (w, lowestFloat);
        levelPositions.assign (w, 0.0f);
        peakPositions.assign (w, 0.0f);
    }

    const double rate = s->getSampleRate();
    const auto q = (float) (rate / 2.0);
    const auto ratio = (float) s->getFrequencyRatio();
    const auto slope = (float) s->getSlope();
    const int n = transformSize;

    // Without a rate or a spectrum the stored levels stay, and only their positions are computed
    // again.
    if (rate != 0.0 && n > 0)
    {
        // The tilt depends only on the bin, the rate and the slope: kept until one of them changes.
        if ((int) tilts.size() != n || tiltRate != q || tiltSlope != slope)
        {
            const float ln2 = (float) std::log (2.0);
            const float log2q = std::log (q) / ln2;
            tilts.resize ((size_t) n);
            for (int k = 0; k < n; ++k)
            {
                const float fk = (float) k / (float) n * q;
                // Bin 0 uses 0 in place of log2 (0), which is minus infinity. With q = 16384 and a
                // slope of 3 its tilt is 3 * (0 - 14) = -42 dB.
                tilts[(size_t) k] = k == 0 ? slope * (0.0f - log2q) : slope * (std::log (fk) / ln2 - log2q);
            }
            tiltRate = q;
            tiltSlope = slope;
        }

        // The floor of 1e-15 keeps silence finite, at -300 dB before the tilt.
        for (int k = 0; k < n; ++k)
            tilted[(size_t) k] = 20.0f * std::log10 (juce::jmax (decayed[(size_t) k], 1e-15f)) + tilts[(size_t) k];

        const float nan = std::numeric_limits<float>::quiet_NaN();
        float previousU = 0.0f;
        for (int i = 0; i < width; ++i)
        {
            // One column shows the right edge, 22000 Hz.
            const auto exponent = (float) (width > 1 ? (double) i / (double) (width - 1) : 1.0);
            const float f = 22000.0f * std::pow (ratio, exponent) / ratio;
            const float u = f / q;

            // Clipped to the spectrum: below 22 kHz of rate the top columns would read past its end.
            const double from = juce::jlimit (0.0, (double) n, std::floor ((double) previousU * n / 2.0));
            const double to = juce::jlimit (0.0, (double) n, std::ceil ((double) u * n / 2.0));
            previousU = u;

            // NaN marks a column without bins, which happens when both its ends are clipped to n.
            float level = nan;
            for (int k = (int) from; k < (int) to; ++k)
                level = std::isnan (level) ? tilted[(size_t) k] : juce::jmax (level, tilted[(size_t) k]);

            levels[(size_t) i] = level;
            auto& peak = peaks[(size_t) i];
            // A column without bins loses its peak, and the next real level starts the hold again.
            peak = std::isnan (level) ? nan : (std::isnan (peak) ? level : juce::jmax (peak, level));
        }
    }

    const auto centre = (float) s->getCenter();
    const auto range = (float) s->getRange();
    const auto h = (float) height;
    // With centre 0, range 90 and height 300, -30 dB lies at y = 100. A NaN level, a zero range or
    // the overflow from an unset peak goes to the bottom edge, so the smoothing below gets only
    // finite values.
    auto position = [&] (float level) {
        const float y = -((level + centre) / range) * h;
        return std::isfinite (y) ? y : h;
    };

    for (size_t i = 0; i < w; ++i)
    {
        levelPositions[i] = position (levels[i]);
        peakPositions[i] = position (peaks[i]);
    }

    // Smooths the positions, which are rebuilt on each call, and not the stored levels and peaks,
    // which repeated draws would otherwise blur further and further.
    s->smoothAcrossBins (levelPositions.data(), width);
    s->smoothAcrossBins (peakPositions.data(), width);
}

void StereoAnalyzerClientChannel::draw (juce::Graphics& g, int width, int height, juce::Colour drawingColour)
{
    if (! getEnableParameter().isOn() || width <= 0 || height <= 0)
        return;

    auto* r = renderer.get();
    if (r == nullptr)
        return;

    const auto& spectra = r->getSpectra();
    if (spectra.getNumChannels() == 0)
        return;

    if (getChannelIndex() >= 0 && getChannelIndex() < spectra.getNumChannels())
        pushSpectrum (spectra.getReadPointer (getChannelIndex()), spectra.getNumSamples());

    // Nothing is drawn until a first spectrum of the right size has been accepted.
    if (settings.get() == nullptr || transformSize == 0)
        return;

    updateDisplay (width, height);

    const auto h = (float) height;
    // Starts at the bottom right and runs along the bottom edge to the left before following the
    // columns, so that closing the path encloses the area under the curve.
    auto makePath = [&] (const std::vector<float>& positions) {
        juce::Path path;
        path.startNewSubPath ((float) width, h);
        path.lineTo (0.0f, h);
        for (size_t i = 0; i < positions.size(); ++i)
            path.lineTo ((float) i, juce::jlimit (0.0f, h, positions[i]));
        return path;
    };

    auto levelPath = makePath (levelPositions);
    const auto peakPath = makePath (peakPositions);

    g.setColour (drawingColour.withMultipliedAlpha (0.6f));
    g.strokePath (peakPath, juce::PathStrokeType (0.5f));

    g.setColour (drawingColour.withMultipliedAlpha (0.4f));
    g.setTiledImageFill (hatch, 0, 0, 0.5f);
    // Only the level path is closed, as it is filled; the peak path was merely stroked, beneath
    // this fill.
    levelPath.closeSubPath();
    g.fillPath (levelPath);
}

juce::Image StereoAnalyzerClientChannel::createHatchImage (int index, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    g.setColour (colour.withMultipliedAlpha (0.8f));
    g.fillAll();
    g.setColour (colour);

    struct Line
    {
        float x1, y1, x2, y2;
    };
    // Rows follow the channel index: falling, rising, vertical and horizontal lines. Lines on or
    // beyond the border make neighbouring tiles join: those at x = 0 and x = 10 each show half of
    // their 2-pixel width. Another index leaves just the plain tint.
    static const Line lines[4][3] = {
        {{-10, -10, 20, 20}, {0, -10, 20, 10}, {-10, 0, 10, 20}},
        {{-10, 20, 20, -10}, {-10, 10, 10, -10}, {0, 20, 20, 0}},
        {{5, 0, 5, 10}, {0, 0, 0, 10}, {10, 0, 10, 10}},
        {{0, 5, 10, 5}, {0, 0, 10, 0}, {0, 10, 10, 10}},
    };

    if (index >= 0 && index < 4)
        for (const auto& l : lines[index])
            g.drawLine (l.x1, l.y1, l.x2, l.y2, 2.0f);

    return image;
}
