#pragma once

#include "AnalyzerClient.h"
#include "StereoAnalyzerRenderer.h"

#include <vector>

/**
    Draws one of a renderer's four spectra: release decay, dB with tilt, one display bin per
    column on a logarithmic axis from 22000 / 2205 Hz to 22000 Hz, peak hold, smoothing across
    columns, and a hatched fill with a peak line. Message thread only.
*/
class StereoAnalyzerClientChannel : public AnalyzerClient
{
public:
    StereoAnalyzerClientChannel (int index, StereoAnalyzerRenderer* renderer, const juce::String& suffix);
    ~StereoAnalyzerClientChannel() override;

    /** Refills the peaks when the DFT size changed or a new peak-reset generation is seen. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool isStereo() override { return true; }
    /** Taken only when it holds getDftSize() values; otherwise the arrays stay as they are. */
    void pushSpectrum (const float* values, int count) override;
    void draw (juce::Graphics& g, int width, int height, juce::Colour colour) override;
    void setColour (juce::Colour newColour) override;

    /** Computes the level and peak positions for width columns and a height. */
    void updateDisplay (int width, int height);

    /** A 10 × 10 pattern of the channel in the colour; tiles seamlessly. */
    static juce::Image createHatchImage (int index, juce::Colour colour);

    /** "left", "right", "mid", "side", or empty for another index. */
    static juce::String getChannelName (int index);

    int getTransformSize() const { return transformSize; }
    const std::vector<float>& getDecayed() const { return decayed; }
    const std::vector<float>& getTilted() const { return tilted; }
    const std::vector<float>& getLevels() const { return levels; }
    const std::vector<float>& getPeaks() const { return peaks; }
    const std::vector<float>& getLevelPositions() const { return levelPositions; }
    const std::vector<float>& getPeakPositions() const { return peakPositions; }
    StereoAnalyzerRenderer* getRenderer() const { return renderer.get(); }

private:
    void resetPeaks();

    juce::WeakReference<StereoAnalyzerRenderer> renderer;
    int transformSize = 0;
    int seenPeakResetGeneration = 0;
    std::vector<float> decayed, tilted, levels, peaks, levelPositions, peakPositions, tilts;
    float tiltRate = 0.0f, tiltSlope = 0.0f;
    juce::Image hatch;
};
