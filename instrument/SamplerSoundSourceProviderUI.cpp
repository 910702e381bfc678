/*
 * Creates the five parameter controls once, in the constructor, and rebuilds only the waveform and
 * its forwarder, through showSound, on construction and at each change message. The provider is
 * held weakly, so showSound and the destructor check it before use. Layout goes by position in the
 * controls array, which ties the constructor's parameter order to resized and getControl.
 */
#include "instrument/SamplerSoundSourceProviderUI.h"
#include "instrument/SamplerSoundSourceProvider.h"

#include "Orbolib/audiodata/AudioPartGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextEditorSourceForwarder.h"

SamplerSoundSourceProviderUI::SamplerSoundSourceProviderUI (SamplerSoundSourceProvider& p)
    : provider (&p)
{
    const std::array<Parameter*, 5> parameters{&p.getVolume(), &p.getPan(), &p.getTune(), &p.getSampleStart(),
                                               &p.getSoundLock()};
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // The array takes ownership of the new component; a null one leaves its slot empty, which
        // resized and getControl allow for.
        controls[i].reset (parameters[i]->createComponent());
        if (controls[i] != nullptr)
            addAndMakeVisible (*controls[i]);
    }

    p.addChangeListener (this);
    showSound();
}

SamplerSoundSourceProviderUI::~SamplerSoundSourceProviderUI()
{
    if (auto* p = provider.get())
        p->removeChangeListener (this);

    // The forwarder leaves the waveform before the waveform goes.
    soundForwarder.reset();
    waveform.reset();
}

juce::Component* SamplerSoundSourceProviderUI::getControl (int index) const
{
    return juce::isPositiveAndBelow (index, (int)controls.size()) ? controls[(size_t)index].get() : nullptr;
}

void SamplerSoundSourceProviderUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showSound();
}

void SamplerSoundSourceProviderUI::showSound()
{
    auto* p = provider.get();
    auto* sound = p != nullptr ? p->getSound() : nullptr;

    // Same order as in the destructor: the forwarder refers to the waveform, so it goes first.
    soundForwarder.reset();
    waveform.reset();

    // Without a sound the row keeps its controls and shows no waveform.
    if (sound == nullptr)
        return;

    waveform = std::make_unique<AudioPartGUI> (&sound->getSample());
    waveform->getWaveView().setVerticalMargin (0);
    addAndMakeVisible (*waveform);

    // The sound (through its weak forwarder) and this row's owners hear the waveform's clicks.
    soundForwarder = std::make_unique<ContextEditorSourceForwarder> (sound, *waveform);
    // The new waveform has no bounds until the row is laid out again.
    resized();
}

void SamplerSoundSourceProviderUI::paint (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    g.fillAll (look.darkColour);
    g.fillAll (look.lightColour.withAlpha (0.5f));
}

void SamplerSoundSourceProviderUI::resized()
{
    // At 300 by 40 the squares start at 0, 40, 80 and 120, the waveform takes 160 to 260, and the
    // last control starts at 260.
    const int h = getHeight();
    int x = 0;

    for (size_t i = 0; i < 4; ++i)
    {
        if (controls[i] != nullptr)
            controls[i]->setBounds (x, 0, h, h);
        x += h;
    }

    if (controls[4] != nullptr)
        controls[4]->setBounds (getWidth() - h, 0, h, h);

    if (waveform != nullptr)
        waveform->setBounds (x, 0, juce::jmax (0, getWidth() - h - x), h);
}
