/*
 * Extends the stock player strip with a bus chooser bound to the product's output client, and lays
 * all four controls out in one line.
 */
#include "product/VornAudioFilePlayerGUI.h"
#include "product/VornStandalone.h"

#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/tagger/Sortelle.h"

VornAudioFilePlayerGUI::VornAudioFilePlayerGUI (VornStandalone& p)
    : AudioFilePlayerGUI (&p.getSortelle()->getPreviewPlayer())
    , product (&p)
{
    busChooser = std::make_unique<AudioItemClientDropdown> (&p.getOutputClient());
    busChooser->setIcon ("jack");
    addAndMakeVisible (*busChooser);
}

VornAudioFilePlayerGUI::~VornAudioFilePlayerGUI() = default;

VornStandalone* VornAudioFilePlayerGUI::getProduct() const
{
    return product.get();
}

void VornAudioFilePlayerGUI::resized()
{
    // Runs first, as the row height is read from the play button afterwards. The chooser also
    // takes the division's remainder: at width 403 the others get 100 each, the chooser 103.
    AudioFilePlayerGUI::resized();

    const int w = getWidth();
    const int q = w / 4;
    const int r = getPlayButton().getHeight();
    getPlayButton().setBounds (0, 0, q, r);
    getVolumeSlider().setBounds (getPlayButton().getRight(), 0, q, r);
    getTuneSlider().setBounds (getVolumeSlider().getRight(), 0, q, r);

    if (busChooser != nullptr)
        busChooser->setBounds (getTuneSlider().getRight(), 0, w - getTuneSlider().getRight(), r);
}
