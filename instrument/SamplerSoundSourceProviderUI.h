#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class AudioPartGUI;
class ContextEditorSourceForwarder;
class SamplerSoundSourceProvider;

/**
    A layer's sampler settings in one row: "vol", "pan", tune and "sampleStart" as squares on the
    left, the waveform of the sound, and "locked" at the right end. The waveform is made anew
    whenever the sound changes; the sound hears its mouse events through a weak forwarder, so a
    sound freed while the row lives is never called. Message thread only.
*/
class SamplerSoundSourceProviderUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit SamplerSoundSourceProviderUI (SamplerSoundSourceProvider& provider);
    ~SamplerSoundSourceProviderUI() override;

    /** A new waveform for the provider's sound (none without one), then the layout. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The waveform, or null while the provider has no sound. */
    AudioPartGUI* getWaveform() const { return waveform.get(); }

    /** 0 "vol", 1 "pan", 2 tune, 3 "sampleStart", 4 "locked"; null when a parameter made none. */
    juce::Component* getControl (int index) const;

private:
    void showSound();

    juce::WeakReference<SamplerSoundSourceProvider> provider;
    std::array<std::unique_ptr<juce::Component>, 5> controls;
    std::unique_ptr<ContextEditorSourceForwarder> soundForwarder;
    std::unique_ptr<AudioPartGUI> waveform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSoundSourceProviderUI)
};
