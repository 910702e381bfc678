#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A layer's buffer that composes only the part its last paint drew into. The graph's layers
    each cover the whole graph but are mostly empty, and composing a whole image per layer cost
    about half of a frame. The owner reports, after each paint, the area that paint touched.
    Message thread only.
*/
class EQLayerImage : public juce::CachedComponentImage
{
public:
    EQLayerImage (juce::Component& owner, std::function<juce::Rectangle<int>()> drawnArea);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    std::function<juce::Rectangle<int>()> drawnArea;
    juce::Image image;
    juce::Rectangle<int> shown;
    float scale = 1.0f;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQLayerImage)
};
