/*
 * Builds one pad's editor and keeps it laid out. The constructor makes the child components from
 * the pad's own parts and gives the layer list and the chain editor to the stretcher, keeping
 * plain pointers to both. resized() then places the header and gives the stretcher the rest, and
 * it runs again when the chain editor, which is listened to, changes size.
 */
#include "instrument/VornPadEditor.h"
#include "instrument/ClassicParametersEditor.h"
#include "instrument/VornPad.h"
#include "instrument/VornVoiceGroupChooser.h"

#include "Orbolib/fx/MultiFxChainUI.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContentSizedComponent.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SimpleStrecher.h"

namespace
{
constexpr int nameWidth = 75;
} // namespace

VornPadEditor::VornPadEditor (VornPad& p)
    : AudioItemComp (p)
    , pad (&p)
    , nameLabel (p)
{
    strecher = std::make_unique<SimpleStrecher> (true, false);
    strecher->setComponentID ("PadEdtior");

    // The plain pointer is taken before release(), because the unique_ptr is empty once the
    // stretcher has taken the list over.
    auto layers = std::make_unique<ListCompViewPort> (p.getLayers(), ContentSizedComponent::vertical);
    layerList = layers.get();
    strecher->addRow (layers.release(), false, true, -0.2, -0.8, -0.8);

    auto chain = std::make_unique<MultiFxChainUI> (p.getBus());
    chain->getTitleButton().setButtonText ("padFX");
    padChain = chain.get();
    strecher->addRow (chain.release(), false, true, -0.2, -0.8, -0.2);
    addAndMakeVisible (*strecher);

    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);

    // Made but given no place: the tile and the pad menu reach both.
    voiceParameters = std::make_unique<ClassicParametersEditor> (p.getVoiceParameters());
    addAndMakeVisible (*voiceParameters);
    outputButton = std::make_unique<AudioItemClientDropdown> (&p.getBus().getTarget());
    outputButton->setIcon ("jack");
    addAndMakeVisible (*outputButton);

    // The overlay lies above the children added so far, so it has to let clicks through to them;
    // the chooser and preset bar are added later and lie above it.
    overlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (overlay);

    chooser = std::make_unique<VornVoiceGroupChooser> (p.getVoiceGroupLink(), "pad-voice-group");
    addAndMakeVisible (*chooser);

    presetBar = std::make_unique<PresetListGUI> (p.getPresets());
    addAndMakeVisible (*presetBar);

    // The layer editors, the chooser and the bars handle their own clicks; drops concern the
    // pad as a whole, never a place in the pad list.
    for (juce::Component* own :
         std::initializer_list<juce::Component*>{strecher.get(), &nameLabel, voiceParameters.get(),
                                                 outputButton.get(), chooser.get(), presetBar.get()})
        ignoreChildMouseEvents (*own);
    removeZone (&getDropBeforeZone());
    removeZone (&getDropAfterZone());

    padChain->addComponentListener (this);
    // A listener hears only of later changes, so the first call is made by hand. While the editor
    // has no size, resized() returns early.
    componentMovedOrResized (*padChain, false, true);
    setOpaque (true);
}

VornPadEditor::~VornPadEditor()
{
    // The body runs before the members are destroyed, so the chain editor in the stretcher still
    // exists here.
    if (padChain != nullptr)
        padChain->removeComponentListener (this);
}

void VornPadEditor::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f));
}

void VornPadEditor::paintOverChildren (juce::Graphics&) {}

void VornPadEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // With a width of 0 the preset bar would get (0 - 75) / 2 = -37.
    if (w == 0 || h == 0)
        return;

    const int headerHeight = (int)(1.2 * BriskoLook::getInstance()->rowHeight);
    const int presetWidth = (w - nameWidth) / 2;

    overlay.setBounds (0, 0, w, h);
    nameLabel.setBounds (0, 0, nameWidth, headerHeight);
    presetBar->setBounds (nameWidth, 0, presetWidth, headerHeight);
    // The chooser takes what is left, so halving an odd width loses no pixel: at 400 the preset
    // bar gets 162 and the chooser 163.
    chooser->setBounds (presetBar->getRight(), 0, w - nameWidth - presetWidth, headerHeight);
    strecher->setBounds (0, chooser->getBottom(), w, h - chooser->getBottom());
}

void VornPadEditor::componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized)
{
    AudioItemComp::componentMovedOrResized (changed, wasMoved, wasResized);

    if (&changed == padChain && wasResized)
        resized();
}
