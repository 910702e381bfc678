#pragma once

#include "Orbolib/gui/ToolbarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VoiceParameterSet;

/** One row of four sliders over a pad's or sound's voice parameters: "vol", "pan", "tun" and
    "del" (the predelay). The record is not owned: its owner outlives the row. */
class ClassicParametersEditor : public juce::Component
{
public:
    explicit ClassicParametersEditor (VoiceParameterSet& parameters);
    ~ClassicParametersEditor() override;

    /** Equal shares of the width (by the child count); "del" takes the rest, only while visible. */
    void resized() override;

    /** 0 "vol", 1 "pan", 2 "tun", 3 "del". */
    ToolbarSlider& getSlider (int index) { return *sliders[(size_t)index]; }

private:
    std::array<std::unique_ptr<ToolbarSlider>, 4> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicParametersEditor)
};
