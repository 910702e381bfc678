#pragma once

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/BevelOverlayComp.h"

#include <memory>

class AudioItemClientDropdown;
class ClassicParametersEditor;
class ListCompViewPort;
class MultiFxChainUI;
class PresetListGUI;
class SimpleStrecher;
class VornPad;
class VornVoiceGroupChooser;

/**
    The editor of one pad: a header with the pad's name, preset bar and voice-group chooser, and
    below it a stretcher dividing the rest between the scrolling list of the pad's layer editors
    and the "padFX" chain. The layer list follows the pad's layers itself, so the editor is never
    rebuilt for them. Holds the pad weakly. Message thread only.
*/
class VornPadEditor : public AudioItemComp
{
public:
    explicit VornPadEditor (VornPad& pad);
    ~VornPadEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** A resize (not a move) of the pad chain editor lays the editor out again. */
    void componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized) override;

    VornPad* getPad() const { return pad.get(); }
    NamableObjectLabel& getPadNameLabel() { return nameLabel; }
    PresetListGUI& getPresetBar() { return *presetBar; }
    VornVoiceGroupChooser& getVoiceGroupChooser() { return *chooser; }
    SimpleStrecher& getStrecher() { return *strecher; }
    ListCompViewPort& getLayerList() { return *layerList; }
    MultiFxChainUI& getPadChainEditor() { return *padChain; }
    ClassicParametersEditor& getVoiceParametersEditor() { return *voiceParameters; }
    AudioItemClientDropdown& getOutputButton() { return *outputButton; }

private:
    juce::WeakReference<VornPad> pad;
    std::unique_ptr<SimpleStrecher> strecher;
    ListCompViewPort* layerList = nullptr; // owned by the stretcher
    MultiFxChainUI* padChain = nullptr;    // owned by the stretcher
    NamableObjectLabel nameLabel;
    std::unique_ptr<ClassicParametersEditor> voiceParameters;
    std::unique_ptr<AudioItemClientDropdown> outputButton;
    BevelOverlayComp overlay;
    std::unique_ptr<VornVoiceGroupChooser> chooser;
    std::unique_ptr<PresetListGUI> presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPadEditor)
};
