#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The kit's standard button: a shape button showing one icon of the icon sheet on a base box with
    a bevel. Its colours follow its toggle state; the base of the mute, solo and link buttons.
*/
class IconButton : public juce::ShapeButton, public juce::Button::Listener
{
public:
    /** Named after the icon when the name is empty. */
    explicit IconButton (const juce::String& iconId, const juce::String& name = {});
    ~IconButton() override;

    /** Shows another icon; the current id does nothing. */
    void setIcon (const juce::String& id);
    const juce::String& getIcon() const { return iconId; }

    /** Sets the toggle state without notification and lets the colours follow; model-driven buttons
        call it when their model changes. */
    void setToggleStateAndUpdate (bool state);

    /** Clicks, enablement and cursor on or off; an inactive button is drawn 30 % opaque. */
    void setActive (bool active);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;

protected:
    using juce::ShapeButton::buttonStateChanged;

    juce::String iconId;

private:
    void applyIconShape();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
