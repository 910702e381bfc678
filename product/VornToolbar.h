#pragma once

#include "Orbolib/frame/FrameToolbar.h"
#include "Orbolib/gui/IconButton.h"

#include <memory>

class ParameterSlider;
class ToolbarSlider;
class VornStandalone;

/**
    The product's toolbar: the frame's items with the browser, mixer and MIDI-select switches and
    the MIDI-channel slider, laid out in one row of squares; the render button sits left of the
    About button and opens the render dialog in the modal slot. The clear button and the sends
    slider are built but never shown. None of its switches is recorded for undo. The product is
    held weakly. Message thread only.
*/
class VornToolbar : public FrameToolbar
{
public:
    explicit VornToolbar (VornStandalone& product);
    ~VornToolbar() override;

    void buttonClicked (juce::Button* button) override;

    /** The toggles follow the product's and the instrument's flags. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void resized() override;

    /** Opens the render dialog for all pads in the modal slot above; nothing without a slot or a
        product. */
    void openRenderDialog();

    IconButton& getRenderButton() { return renderButton; }
    IconButton& getBrowserButton() { return browserButton; }
    IconButton& getMixerButton() { return mixerButton; }
    IconButton& getMidiSelectButton() { return midiSelectButton; }
    IconButton& getClearButton() { return clearButton; }
    ParameterSlider& getSendsSlider() { return *sendsSlider; }
    ToolbarSlider& getMidiChannelSlider() { return *midiChannelSlider; }
    VornStandalone* getProduct() const;

private:
    IconButton renderButton{"freeze"};
    IconButton browserButton{"sortElle"};
    IconButton mixerButton{"mixer"};
    std::unique_ptr<ParameterSlider> sendsSlider;
    IconButton midiSelectButton{"midiSelect"};
    IconButton clearButton{"clear"};
    std::unique_ptr<ToolbarSlider> midiChannelSlider;
    juce::WeakReference<VornStandalone> product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornToolbar)
};
