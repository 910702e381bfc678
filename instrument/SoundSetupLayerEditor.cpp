/*
 * Builds the layer's child editors once and then shows, hides and stacks them according to the
 * selection. Selection changes and resized children both lead to updateHeight(), which works out
 * the total height and has resized() place everything. The two methods add up the same rows and
 * gaps, so a change to one needs the matching change in the other. Mouse releases either select
 * the layer or open its menu, whose result duplicates the layer under the lock. The layer is held
 * weakly, so it is checked before each use after construction.
 */
#include "instrument/SoundSetupLayerEditor.h"
#include "instrument/Layer.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/VornVoiceGroupChooser.h"

#include "Orbolib/audiodata/AudioPartGUI.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UISource.h"
#include "Orbolib/fx/MultiFxChainUI.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ModulationSourceListGUI.h"
#include "Orbolib/gui/PresetListGUI.h"

namespace
{
constexpr int chainMaxHeight = 240;

// Null when the provider is of another type or has no sound.
BriskoSound* soundOf (SoundSetup& layer)
{
    auto* settings = dynamic_cast<SamplerSoundSourceProvider*> (&layer.getProvider());
    return settings != nullptr ? settings->getSound() : nullptr;
}
} // namespace

SoundSetupLayerEditor::SoundSetupLayerEditor (SoundSetup& l)
    : AudioItemComp (l)
    , layer (&l)
{
    presetBar = std::make_unique<PresetListGUI> (l.getPresetList());
    addAndMakeVisible (*presetBar);

    predelay.reset (l.getPredelay().createComponent());
    if (predelay != nullptr)
        addAndMakeVisible (*predelay);

    // A provider without a UI leaves this editor null; the space for it is still reserved in the
    // layout.
    if (auto* settings = dynamic_cast<UISource*> (&l.getProvider()))
        samplerSettings.reset (settings->createUI());
    if (samplerSettings != nullptr)
        addAndMakeVisible (*samplerSettings);

    voiceChain = std::make_unique<MultiFxChainUI> (l.getVoiceFX());
    voiceChain->getTitleButton().setButtonText ("voiceFX");
    voiceChain->setMaxHeight (chainMaxHeight);
    addAndMakeVisible (*voiceChain);

    layerChain = std::make_unique<MultiFxChainUI> (l.getLayerFX());
    layerChain->getTitleButton().setButtonText ("layerFX");
    layerChain->setMaxHeight (chainMaxHeight);
    addAndMakeVisible (*layerChain);

    chooser = std::make_unique<VornVoiceGroupChooser> (l.getVoiceGroupLink(), "layer-voice-group");
    addAndMakeVisible (*chooser);

    // The overlay covers the whole editor, so it must let clicks through to the children below.
    overlay.setInterceptsMouseClicks (false, false);
    overlay.setAlwaysOnTop (true);
    addAndMakeVisible (overlay);

    outputButton = std::make_unique<AudioItemClientDropdown> (&l.getLayerFX().getTarget());
    outputButton->setIcon ("jack");
    addAndMakeVisible (*outputButton);

    sources = std::make_unique<ModulationSourceListGUI> (&l);
    sources->setRowHeight (2 * BriskoLook::getInstance()->rowHeight);
    addAndMakeVisible (*sources);

    connections = std::make_unique<ContextModulationConnectionsListGUI> (&l);
    addAndMakeVisible (*connections);

    // Only the header and the sampler settings share the editor's clicks; the rest keep theirs.
    for (juce::Component* own : std::initializer_list<juce::Component*>{
             presetBar.get(), voiceChain.get(), layerChain.get(), chooser.get(), outputButton.get(),
             sources.get(), connections.get()})
        ignoreChildMouseEvents (*own);

    // The heights of these four go into updateHeight(), so the editor has to hear when one
    // changes.
    for (juce::Component* watched : std::initializer_list<juce::Component*>{
             voiceChain.get(), layerChain.get(), sources.get(), connections.get()})
        watched->addComponentListener (this);

    setOpaque (true);
    updateHeight();
}

SoundSetupLayerEditor::~SoundSetupLayerEditor()
{
    // Done while the children still exist, so their destruction sends no callbacks here.
    for (juce::Component* watched : std::initializer_list<juce::Component*>{
             voiceChain.get(), layerChain.get(), sources.get(), connections.get()})
        watched->removeComponentListener (this);
}

// A layer that is gone counts as unselected, which keeps the later layout and painting off it.
bool SoundSetupLayerEditor::isCollapsed() const
{
    auto* l = layer.get();
    return l == nullptr || !l->isSelected();
}

void SoundSetupLayerEditor::updateHeight()
{
    const bool collapsed = isCollapsed();

    for (juce::Component* c : std::initializer_list<juce::Component*>{voiceChain.get(), connections.get(),
                                                                      sources.get(), layerChain.get()})
        c->setVisible (!collapsed);

    const int r = BriskoLook::getInstance()->rowHeight;
    // Header row plus sampler settings: a row height of 24 gives 24 + 36 = 60.
    int height = r + (int)(1.5 * r);

    if (!collapsed)
    {
        const int hVoice = voiceChain->getHeight();
        const int hLayer = layerChain->getHeight();
        // The 25 covers the gap of 5 above the voice chain and 20 below the last row. With rows of
        // 24, sources 48, connections 24, a voice chain of 100 and an empty layer chain, the total
        // is 60 + 48 + 24 + 100 + 24 + 25 + 5 = 286.
        height += sources->getHeight() + connections->getHeight() + hVoice + hLayer + r + 25;
        height += (hVoice > 0 ? 5 : 0) + (hLayer > 0 ? 5 : 0);
    }

    // setSize() with an unchanged size would not call resized(), yet the children may have changed
    // heights among themselves or become visible, so the layout is run directly.
    if (height == getHeight())
        resized();
    else
        setSize (getWidth(), height);
}

// A new width for a watched child calls back into updateHeight(), which can enter this method
// again. Setting bounds that are already in place sends no callback, so the nesting ends once the
// layout agrees.
void SoundSetupLayerEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (w == 0 || h == 0)
        return;

    AudioItemComp::resized();

    const auto& look = *BriskoLook::getInstance();
    const int r = look.rowHeight;
    const int unit = look.unitWidth;

    getMuteButton().setBounds (0, 0, r, r);
    getSoloButton().setBounds (r, 0, r, r);
    int x = 2 * r;
    if (predelay != nullptr)
        predelay->setBounds (x, 0, r, r);
    // Advances even without a predelay control, so the name starts at the same place in either
    // case.
    x += r;
    getNameLabel().setBounds (x, 0, 2 * unit, r);
    getDeleteButton().setBounds (w - r, 0, r, r);
    presetBar->setBounds (getNameLabel().getRight(), 0, juce::jmax (0, w - r - getNameLabel().getRight()), r);

    const int samplerHeight = (int)(1.5 * r);
    if (samplerSettings != nullptr)
        samplerSettings->setBounds (0, r, w, samplerHeight);
    overlay.setBounds (0, 0, w, h);

    // The hidden children keep their old bounds until the layer is selected and updateHeight()
    // lays them out again.
    if (isCollapsed())
        return;

    const int f = w - 20;
    const int left = 10;
    const int y = r + samplerHeight;

    sources->setBounds (left, y, f, sources->getHeight());
    connections->setBounds (left, y + sources->getHeight(), f, connections->getHeight());

    const int voiceY = y + sources->getHeight() + connections->getHeight() + 5;
    voiceChain->setBounds (left, voiceY, f, voiceChain->getHeight());

    // Read after setBounds(), in case the new width changed the height. An empty chain takes no
    // gap, as in updateHeight().
    const int hVoice = voiceChain->getHeight();
    const int layerY = voiceY + (hVoice > 0 ? hVoice + 5 : 0);
    layerChain->setBounds (left, layerY, f, layerChain->getHeight());

    const int hLayer = layerChain->getHeight();
    const int rowY = layerY + (hLayer > 0 ? hLayer + 5 : 0);
    // For a width of 320, f is 300: the chooser spans 10 to 205 and the output button 210 to 310,
    // flush with the children above.
    chooser->setBounds (left, rowY, 2 * (f / 3) - 5, r);
    outputButton->setBounds (chooser->getRight() + 5, rowY, f / 3, r);
}

void SoundSetupLayerEditor::paint (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    // The editor is declared opaque, so the whole area is filled before the rounded box, which
    // leaves its corners uncovered.
    g.fillAll (look.baseColour);

    if (!isCollapsed())
        BriskoLook::fillRoundedBox (g, look.accentColour, 0.0f, 0.0f, (float)getWidth(), (float)getHeight(),
                                    BriskoLook::getCornerRadius());
}

void SoundSetupLayerEditor::paintOverChildren (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();

    if (!isCollapsed())
    {
        g.setColour (look.accentColour.withAlpha (0.2f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 10.0f, 2.0f);
    }
    else
    {
        // Drawn after the children, so the veil dims them too.
        g.fillAll (look.baseColour.withMultipliedBrightness (0.5f).withAlpha (0.75f));
    }

    AudioItemComp::paintOverChildren (g);
}

// Climbs from the component that was clicked up to this editor, so a click on a child nested
// inside the waveform also counts.
bool SoundSetupLayerEditor::startedOnWaveform (const juce::MouseEvent& e) const
{
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<const AudioPartGUI*> (c) != nullptr)
            return true;

    return false;
}

void SoundSetupLayerEditor::mouseUp (const juce::MouseEvent& e)
{
    auto* l = layer.get();
    if (l == nullptr || !isEnabled())
        return;

    // Any movement since the press makes it a drag, which neither selects nor opens the menu.
    const bool still = e.getDistanceFromDragStart() == 0;

    // Shift adds, command toggles, otherwise only this layer: no range selection here.
    if (l->getList() != nullptr && still && deferredSelect)
        getSelection().addToSelectionBasedOnModifiers (l, e.mods);
    // Cleared after a drag as well, so an unused press cannot select on a later release.
    deferredSelect = false;

    // The waveform opens its own menu; one click opens one menu.
    if (still && e.mods.isPopupMenu() && !startedOnSlider (e) && !startedOnWaveform (e))
        showLayerMenu();
}

void SoundSetupLayerEditor::mouseDrag (const juce::MouseEvent& e)
{
    // A drag on the waveform belongs to the waveform, not to a drag of the layer.
    if (!startedOnWaveform (e))
        AudioItemComp::mouseDrag (e);
}

void SoundSetupLayerEditor::fillLayerMenu (juce::PopupMenu& menu) const
{
    if (layer.get() != nullptr)
        menu.addItem (duplicateLayerId, "duplicate layer");
}

// Any other id is ignored, including the 0 of a dismissed menu. Without a history the layer is
// still duplicated, but the step cannot be undone.
void SoundSetupLayerEditor::layerMenuResult (int id)
{
    auto* l = layer.get();
    if (l == nullptr || id != duplicateLayerId || l->getOwningList() == nullptr)
        return;

    auto* history = findHistory (this);
    if (history != nullptr)
        beginTransactionOn (*history, "duplicate layer");

    const juce::ScopedLock sl (findLock (this));
    l->duplicate (nullptr, history);
}

void SoundSetupLayerEditor::showLayerMenu()
{
    juce::PopupMenu menu;
    fillLayerMenu (menu);

    // The editor may be deleted while the menu is open, so the result is delivered only if it
    // still exists.
    juce::Component::SafePointer<SoundSetupLayerEditor> self (this);
    const int chosen = runMenu (menu);

    if (self != nullptr)
        self->layerMenuResult (chosen);
}

void SoundSetupLayerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* l = layer.get(); l != nullptr && l->isSelected() && getSelection().getNumSelected() > 0)
        if (auto* sound = soundOf (*l))
            sound->showInManagerOf (this);

    AudioItemComp::changeListenerCallback (source);
    // Comes after the base class has handled the change, so the height follows the current
    // selection.
    updateHeight();
}

void SoundSetupLayerEditor::componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized)
{
    AudioItemComp::componentMovedOrResized (changed, wasMoved, wasResized);

    // Moves are left out because they do not affect the total; reacting to them would repeat the
    // layout each time resized() shifts a child.
    if (wasResized && &changed != this &&
        (&changed == voiceChain.get() || &changed == layerChain.get() || &changed == sources.get() ||
         &changed == connections.get()))
        updateHeight();
}
