#pragma once

#include "AnalyserGroupMember.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/analyser/AnalyserReferences.h"
#include "Orbolib/analyser/AnalyzerClient.h"
#include "Orbolib/analyser/AnalyzerList.h"
#include "Orbolib/analyser/FreqPane.h"
#include "Orbolib/analyser/StereoAnalyzer.h"
#include "Orbolib/analyser/StereoAnalyzerReference.h"

#include <memory>

namespace analyserViews
{
/** A frequency pane whose top frequency, level range and ratio a test sets. */
struct TestPane : public FreqPane
{
    double getMaxFrequency() const override { return top; }
    double getGainRange() const override { return range; }
    double getFrequencyRatio() const override { return ratio; }

    double top = 22050.0;
    double range = 60.0;
    double ratio = 2205.0;
};

/** A display client that records what its graph asks of it and draws one row per draw. */
struct RecordingClient : public AnalyzerClient
{
    explicit RecordingClient (int index)
        : AnalyzerClient (index, std::make_unique<OnOffParameter> ("enable", true))
    {
    }

    bool isStereo() override { return true; }
    void pushSpectrum (const float*, int) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++refills; }

    void draw (juce::Graphics& g, int width, int height, juce::Colour colour) override
    {
        ++draws;
        drawnColour = colour;
        drawnSize = {width, height};
        g.setColour (colour);
        g.fillRect (0, getChannelIndex(), width, 1);
    }

    int draws = 0;
    int refills = 0;
    juce::Colour drawnColour;
    juce::Point<int> drawnSize;
};

/** A stereo analyser whose referenced channels are drawn through recording clients. */
struct ClientAnalyzer : public StereoAnalyzer
{
    using StereoAnalyzer::StereoAnalyzer;

    AnalyzerClient* createReferenceChannel (int index, AnalyserReference*) override
    {
        return new RecordingClient (index);
    }
};

using analyserTest::Member;
using analyserTest::switchStates;

/** Whether a pixel counts as drawn: any alpha, or near the colour when one is given. */
inline bool isDrawn (juce::Colour pixel, juce::Colour colour)
{
    return colour.isTransparent() ? pixel.getAlpha() > 0 : isNear (pixel, colour, 8);
}

/** The columns (vertical) or rows of an image in which at least the share of pixels is drawn. */
inline juce::Array<int> paintedLines (const juce::Image& image, bool vertical, juce::Colour colour,
                                      double share)
{
    const int count = vertical ? image.getWidth() : image.getHeight();
    const int length = vertical ? image.getHeight() : image.getWidth();
    juce::Array<int> lines;
    for (int i = 0; i < count; ++i)
    {
        int painted = 0;
        for (int j = 0; j < length; ++j)
            painted += isDrawn (vertical ? image.getPixelAt (i, j) : image.getPixelAt (j, i), colour) ? 1 : 0;
        if (painted >= share * length)
            lines.add (i);
    }
    return lines;
}

inline juce::Array<int> paintedColumns (const juce::Image& image, juce::Colour colour = {},
                                        double share = 0.8)
{
    return paintedLines (image, true, colour, share);
}

inline juce::Array<int> paintedRows (const juce::Image& image, juce::Colour colour = {}, double share = 0.8)
{
    return paintedLines (image, false, colour, share);
}

/** A child as its parent paints it: through the child's buffered image, where it has one. */
inline juce::Image paintedWithinParent (juce::Component& child)
{
    auto* parent = child.getParentComponent();
    jassert (parent != nullptr);
    return paintComponent (*parent).getClippedImage (child.getBounds());
}
} // namespace analyserViews
