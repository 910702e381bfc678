#pragma once

#include "IconButton.h"
#include "ParameterSlider.h"

#include <memory>

/**
    The hover-help row of a parameter: its icon, title, description and a slider. The description
    is measured when the row is laid out and shows "..." when it does not fit. Message thread only.
*/
class ParameterAnalyzer : public juce::Component
{
public:
    explicit ParameterAnalyzer (Parameter* parameter);
    ~ParameterAnalyzer() override;

    /** The row's slider; null without a parameter. */
    ParameterSlider* getSlider() const { return slider.get(); }

    IconButton& getIconButton() { return iconButton; }
    juce::Label& getTitleLabel() { return titleLabel; }
    juce::Label& getDescriptionLabel() { return descriptionLabel; }

    /** The whole description, before it is fitted to its label. */
    const juce::String& getDescription() const { return description; }

    void resized() override;

private:
    IconButton iconButton{"star"};
    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::WeakReference<Parameter> parameter;
    std::unique_ptr<ParameterSlider> slider;
    juce::String description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterAnalyzer)
};
