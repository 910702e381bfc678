#pragma once

#include "Orbolib/audiodata/AudioFilePlayerGUI.h"

#include <memory>

class AudioItemClientDropdown;
class VornStandalone;

/**
    The browser preview player's strip as the product shows it: play, "Volume" and "Tune" a
    quarter of the width each, and the chooser of the bus that receives the preview in the rest.
    The product is held weakly. Message thread only.
*/
class VornAudioFilePlayerGUI : public AudioFilePlayerGUI
{
public:
    /** On the preview player of the product's browser; the product must have one. */
    explicit VornAudioFilePlayerGUI (VornStandalone& product);
    ~VornAudioFilePlayerGUI() override;

    void resized() override;

    AudioItemClientDropdown& getBusChooser() { return *busChooser; }
    VornStandalone* getProduct() const;

private:
    juce::WeakReference<VornStandalone> product;
    std::unique_ptr<AudioItemClientDropdown> busChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioFilePlayerGUI)
};
