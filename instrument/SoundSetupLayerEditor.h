#pragma once

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/BevelOverlayComp.h"

#include <memory>

class AudioItemClientDropdown;
class ContextModulationConnectionsListGUI;
class ModulationSourceListGUI;
class MultiFxChainUI;
class PresetListGUI;
class SoundSetup;
class VornVoiceGroupChooser;

/**
    The editor of one layer in a pad editor's layer list. Unselected it is one header row and the
    sampler settings under a dark veil (60 pixels); selected it also shows the modulation sources
    and connections, the "voiceFX" and "layerFX" chains, the voice-group chooser and the output
    button, and grows and shrinks with them. A popup click on the header or the sampler settings
    (not on a slider, not on the waveform, which has its own menu) offers "duplicate layer".
    Holds the layer weakly. Message thread only.
*/
class SoundSetupLayerEditor : public AudioItemComp
{
public:
    explicit SoundSetupLayerEditor (SoundSetup& layer);
    ~SoundSetupLayerEditor() override;

    enum MenuIds
    {
        duplicateLayerId = 2
    };

    /** The layer menu: "duplicate layer"; empty once the layer is gone. */
    void fillLayerMenu (juce::PopupMenu& menu) const;

    /** Acts on a menu id: 2 duplicates the layer into its own list as one "duplicate layer" step. */
    void layerMenuResult (int id);

    /** The height for the layer's state (compact while unselected), then the layout. */
    void updateHeight();

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized) override;

    SoundSetup* getLayer() const { return layer.get(); }
    MultiFxChainUI& getVoiceChainEditor() { return *voiceChain; }
    MultiFxChainUI& getLayerChainEditor() { return *layerChain; }
    VornVoiceGroupChooser& getVoiceGroupChooser() { return *chooser; }
    ModulationSourceListGUI& getSourcesList() { return *sources; }
    ContextModulationConnectionsListGUI& getConnectionsList() { return *connections; }
    AudioItemClientDropdown& getOutputButton() { return *outputButton; }
    PresetListGUI& getPresetBar() { return *presetBar; }
    juce::Component* getPredelaySlider() const { return predelay.get(); }
    juce::Component* getSamplerSettingsEditor() const { return samplerSettings.get(); }

private:
    bool isCollapsed() const;
    bool startedOnWaveform (const juce::MouseEvent& e) const;
    void showLayerMenu();

    juce::WeakReference<SoundSetup> layer;
    std::unique_ptr<PresetListGUI> presetBar;
    std::unique_ptr<juce::Component> predelay;
    std::unique_ptr<juce::Component> samplerSettings;
    std::unique_ptr<MultiFxChainUI> voiceChain;
    std::unique_ptr<MultiFxChainUI> layerChain;
    std::unique_ptr<VornVoiceGroupChooser> chooser;
    BevelOverlayComp overlay;
    std::unique_ptr<AudioItemClientDropdown> outputButton;
    std::unique_ptr<ModulationSourceListGUI> sources;
    std::unique_ptr<ContextModulationConnectionsListGUI> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSetupLayerEditor)
};
