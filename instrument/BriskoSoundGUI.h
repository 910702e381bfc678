#pragma once

#include "Orbolib/gui/TallmarkDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioItemListComp;
class BriskoLoopGUI;
class BriskoSound;
class ClassicParametersEditor;
class MultiFxRenderThreadProgressComp;
class ParameterSlider;
class PresetListGUI;
class ToolbarSlider;
class ZoomerViewPort;

/**
    The editor of a sound, or of a selection of sounds: the last one is the current sound, whose
    waveform, presets, effect chain and play options it shows; with several, it is veiled with
    "multiple selection" and "keytrack" sets them all. The sounds are held weakly, so a sound
    freed while the editor lives (a history clear frees trashed sounds) is left out. Message
    thread only.
*/
class BriskoSoundGUI : public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::Component,
                       public juce::ChangeListener,
                       public juce::ChangeBroadcaster,
                       public TallmarkDragAndDropTarget
{
public:
    explicit BriskoSoundGUI (BriskoSound& sound);
    ~BriskoSoundGUI() override;

    /** The sounds edited, the last the current one; an empty array keeps the current sound. */
    void setSounds (const juce::Array<BriskoSound*>& sounds);

    /** The edited sounds that still live, in order. */
    juce::Array<BriskoSound*> getSounds() const;
    BriskoSound* getCurrentSound() const;

    /** The chain row's heights: an empty chain shows its header only. */
    static constexpr int emptyChainHeight = 24;
    static constexpr int fullChainHeight = 120;
    int getChainRowHeight() const { return chainRowHeight; }

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& getKeytrackButton() { return keytrackButton; }
    ClassicParametersEditor& getClassicParameters() { return *classicParameters; }
    juce::Component* getModeSlider() const { return modeSlider.get(); }
    ToolbarSlider& getCrossfadeSlider() { return *crossfadeSlider; }
    juce::Component* getReversedSlider() const { return reversedSlider.get(); }
    juce::Component* getPhaseFlipSlider() const { return phaseFlipSlider.get(); }
    ZoomerViewPort& getWaveformArea() { return *waveformArea; }
    BriskoLoopGUI* getWaveform() const { return waveform.get(); }
    AudioItemListComp& getChainRow() { return *chainRow; }
    PresetListGUI& getPresetBar() { return *presetBar; }

private:
    void showCurrentSound();
    void listenTo (BriskoSound* sound, bool shouldListen);

    juce::Array<juce::WeakReference<BriskoSound>> sounds;
    juce::WeakReference<BriskoSound> current;
    std::unique_ptr<ZoomerViewPort> waveformArea;
    std::unique_ptr<BriskoLoopGUI> waveform;
    std::unique_ptr<PresetListGUI> presetBar;
    std::unique_ptr<AudioItemListComp> chainRow;
    std::unique_ptr<MultiFxRenderThreadProgressComp> renderProgress;
    juce::TextButton keytrackButton{"keytrack"};
    std::unique_ptr<juce::Component> reversedSlider;
    std::unique_ptr<juce::Component> phaseFlipSlider;
    std::unique_ptr<juce::Component> modeSlider;
    std::unique_ptr<ToolbarSlider> crossfadeSlider;
    std::unique_ptr<ClassicParametersEditor> classicParameters;
    juce::Label messages;
    int chainRowHeight = emptyChainHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BriskoSoundGUI)
};
