/*
 * Builds the sound editor's controls from one sound and keeps them in step with it through change
 * messages. The sound and its effect chain are both listened to: the sound's messages refresh the
 * keytrack button and waveform, the chain's may switch the chain row between its two heights. A
 * selection alters what the keytrack button writes to and what is painted over the children, while
 * the sliders, presets and chain stay bound to the constructor's sound.
 */
#include "instrument/BriskoSoundGUI.h"
#include "instrument/BriskoLoopGUI.h"
#include "instrument/ClassicParametersEditor.h"
#include "instrument/Sound.h"

#include "Orbolib/fx/MultiFxRenderThreadProgressComp.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/ZoomerViewPort.h"

namespace
{
// An empty icon name leaves the slider without a setIcon call. The result is held as a plain
// component, which is enough for layout.
std::unique_ptr<juce::Component> sliderFor (Parameter& parameter, const juce::String& icon)
{
    auto slider = std::make_unique<ParameterSlider> (0, &parameter, parameter.getName(), false);
    if (icon.isNotEmpty())
        slider->setIcon (icon);
    return slider;
}
} // namespace

BriskoSoundGUI::BriskoSoundGUI (BriskoSound& sound)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , current (&sound)
{
    sounds.add (&sound);

    waveformArea = std::make_unique<ZoomerViewPort>();
    addAndMakeVisible (*waveformArea);

    presetBar = std::make_unique<PresetListGUI> (sound.getPresets());
    addAndMakeVisible (*presetBar);

    chainRow = std::make_unique<AudioItemListComp> (&sound.getChain(), false, true, true);
    addAndMakeVisible (*chainRow);
    renderProgress = std::make_unique<MultiFxRenderThreadProgressComp> (&sound.getRenderThread());
    addAndMakeVisible (*renderProgress);
    // The change callback only reacts to later chain messages, so the starting height has to be
    // chosen here.
    chainRowHeight = sound.getChain().size() == 0 ? emptyChainHeight : fullChainHeight;

    // A click must not flip the button by itself: buttonClicked works out the new state from the
    // sounds and sets it.
    keytrackButton.setClickingTogglesState (false);
    keytrackButton.addListener (this);
    addAndMakeVisible (keytrackButton);

    reversedSlider = sliderFor (sound.getReversed(), "reverse");
    phaseFlipSlider = sliderFor (sound.getPhaseFlip(), {});
    modeSlider = sliderFor (sound.getMode(), {});
    crossfadeSlider = std::make_unique<ToolbarSlider> (0, &sound.getCrossfade(), "x-fade", false);
    crossfadeSlider->setIcon ("xfade");
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             reversedSlider.get(), phaseFlipSlider.get(), modeSlider.get(), crossfadeSlider.get()})
        addAndMakeVisible (*c);

    classicParameters = std::make_unique<ClassicParametersEditor> (sound.getVoiceParameters());
    addAndMakeVisible (*classicParameters);
    addAndMakeVisible (messages);

    listenTo (&sound, true);
    showCurrentSound();
}

BriskoSoundGUI::~BriskoSoundGUI()
{
    keytrackButton.removeListener (this);
    listenTo (current.get(), false);
    // The waveform is declared after its area and so is destroyed first; the area has to let go of
    // the waveform's Zoomed before that.
    waveformArea->setZoomed (nullptr, false);
}

// Adds or removes this editor on both broadcasters together, so the constructor and destructor
// stay symmetrical. A null sound, such as a current one already freed, is skipped.
void BriskoSoundGUI::listenTo (BriskoSound* sound, bool shouldListen)
{
    if (sound == nullptr)
        return;

    auto& soundBroadcaster = static_cast<juce::ChangeBroadcaster&> (*sound);
    auto& chainBroadcaster = static_cast<juce::ChangeBroadcaster&> (sound->getChain());

    if (shouldListen)
    {
        soundBroadcaster.addChangeListener (this);
        chainBroadcaster.addChangeListener (this);
    }
    else
    {
        soundBroadcaster.removeChangeListener (this);
        chainBroadcaster.removeChangeListener (this);
    }
}

void BriskoSoundGUI::setSounds (const juce::Array<BriskoSound*>& newSounds)
{
    sounds.clear();
    // Nulls are dropped, and the current sound is held back so that it can go in last, wherever it
    // stood: with C current, {C, A, B} becomes {A, B, C}.
    for (auto* s : newSounds)
        if (s != nullptr && s != current.get())
            sounds.add (s);

    // The sound the editor was made for stays the current one, the last of the set.
    if (auto* c = current.get())
        sounds.add (c);

    repaint();
}

juce::Array<BriskoSound*> BriskoSoundGUI::getSounds() const
{
    juce::Array<BriskoSound*> live;
    // A weak reference turns null once its sound is freed; such entries are passed over here but
    // stay in the array until the next setSounds.
    for (auto& s : sounds)
        if (auto* sound = s.get())
            live.add (sound);
    return live;
}

BriskoSound* BriskoSoundGUI::getCurrentSound() const
{
    return current.get();
}

void BriskoSoundGUI::buttonClicked (juce::Button* button)
{
    if (button != &keytrackButton)
        return;

    const auto live = getSounds();
    if (live.isEmpty())
        return;

    // The first live sound decides for all. If the selection is on, off, off, a click turns every
    // sound off; the next click turns every sound on.
    const bool on = !live.getFirst()->getKeytrack();
    for (int i = live.size(); --i >= 0;)
        live.getUnchecked (i)->setKeytrack (on);

    // Set without notification, so the update does not come back as another click.
    keytrackButton.setToggleState (on, juce::dontSendNotification);
}

void BriskoSoundGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* sound = current.get();
    if (sound == nullptr)
        return;

    // Both sides are cast to the same base the listener was registered through, so the pointers
    // compare like with like.
    if (source == static_cast<juce::ChangeBroadcaster*> (&sound->getChain()))
    {
        const bool empty = sound->getChain().size() == 0;
        const bool shownTall = chainRowHeight > 100;
        // True only when the row's height no longer fits the chain: empty but tall, or filled but
        // short. Adding a second effect to a filled chain therefore causes no new layout and no
        // message.
        if (empty == shownTall)
        {
            chainRowHeight = empty ? emptyChainHeight : fullChainHeight;
            resized();
            // Tells this editor's own listeners that the chain row's height has changed.
            sendChangeMessage();
        }
        return;
    }

    if (source == static_cast<juce::ChangeBroadcaster*> (sound))
        showCurrentSound();
}

void BriskoSoundGUI::showCurrentSound()
{
    auto* sound = current.get();
    if (sound == nullptr)
        return;

    keytrackButton.setToggleState (sound->getKeytrack(), juce::dontSendNotification);

    // The waveform is made once, on the first call from the constructor; later calls reuse it and
    // only refresh the button and repaint.
    if (waveform == nullptr)
    {
        waveform = std::make_unique<BriskoLoopGUI> (&sound->getSample(), &sound->getLoopView());
        waveformArea->setZoomed (&waveform->getZoomed(), false);
    }
    repaint();
}

void BriskoSoundGUI::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
}

void BriskoSoundGUI::paintOverChildren (juce::Graphics& g)
{
    const auto live = getSounds();
    auto* sound = current.get();
    if (live.isEmpty() || sound == nullptr)
        return;

    const auto area = getLocalBounds();
    g.setColour (juce::Colours::white);

    // Drawn before the veil, so with several sounds selected this text is dimmed beneath it.
    if (!sound->getSample().hasAudioDataPart())
        g.drawFittedText ("no sample loaded", area, juce::Justification::centred, 2);

    if (live.size() > 1)
    {
        g.setColour (BriskoLook::getInstance()->darkColour.withAlpha (0.5f));
        g.fillRect (area);
        g.setColour (juce::Colours::white);
        g.drawFittedText ("multiple selection", area, juce::Justification::centred, 1);
    }
}

void BriskoSoundGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;

    // The area above the bottom row: the preset bar, the chain row in its state, the waveform.
    const int areaHeight = juce::jmax (0, h - r);
    // The chain row yields before the preset bar does. With h = 200, r = 20 and a tall row,
    // areaHeight is 180, the row gets 120 and the waveform 40; with h = 100 the row shrinks to 60
    // and the waveform to 0.
    const int chainHeight = juce::jmin (chainRowHeight, juce::jmax (0, areaHeight - r));
    presetBar->setBounds (0, 0, w, juce::jmin (r, areaHeight));
    chainRow->setBounds (0, presetBar->getBottom(), juce::jmax (0, w - r), chainHeight);
    renderProgress->setBounds (chainRow->getRight(), chainRow->getY(), r, juce::jmin (r, chainHeight));
    waveformArea->setBounds (0, chainRow->getBottom(), w, juce::jmax (0, areaHeight - chainRow->getBottom()));

    const int y = waveformArea->getBottom();
    // Seven shares, three of them for the classic parameters. With w = 700 and r = 20, c is 100:
    // phase flip starts at 600 and is 80 wide, leaving the last 20 for the keytrack button.
    const int c = w / 7;
    classicParameters->setBounds (0, y, 3 * c, r);
    modeSlider->setBounds (3 * c, y, c, r);
    crossfadeSlider->setBounds (4 * c, y, c, r);
    reversedSlider->setBounds (5 * c, y, c, r);
    phaseFlipSlider->setBounds (6 * c, y, juce::jmax (0, w - r - 6 * c), r);
    keytrackButton.setBounds (w - r, y, r, r);
}
