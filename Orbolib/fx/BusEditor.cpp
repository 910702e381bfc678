/*
 * Builds the bus editor: a name label and an eye button in the top row, and below them a stretcher
 * holding the receives strip and the effect chain row. The constructor creates and wires the
 * parts; resized places them.
 */
#include "BusEditor.h"
#include "Bus.h"
#include "MultiFxChainUI.h"

#include "Orbolib/gui/BriskoLook.h"

namespace
{
// Given to both the eye button and the strip, so the two must keep using the same id.
const juce::String receivesId = "BusEditor.Receives";
}

BusEditor::BusEditor (Bus& b)
    : AudioItemComp (b)
    , bus (&b)
    , eyeButton (receivesId, true, "eye")
{
    setComponentID ("BusEditor");

    auto* row = new MultiFxChainUI (b);
    row->getTitleButton().setButtonText ("busFX");
    // Only a reference for getChainRow; the row belongs to the stretcher.
    chainRow = row;

    auto* strip = new Receives (b);
    strip->setComponentID (receivesId);
    receives = strip;

    addAndMakeVisible (eyeButton);

    strecher.setComponentID ("BusEditorStrecher");
    // The stretcher owns its rows.
    strecher.addRow (strip, false, false, -0.2, -0.8, -0.2);
    strecher.addRow (row, false, false, -0.2, -0.8, -0.8);
    addAndMakeVisible (strecher);

    // Only the name label of the kit tile is laid out.
    getMuteButton().setVisible (false);
    getSoloButton().setVisible (false);
    getDeleteButton().setVisible (false);
}

BusEditor::~BusEditor() = default;

MultiFxChainUI* BusEditor::getChainRow() const
{
    return chainRow.getComponent();
}

void BusEditor::resized()
{
    const int r = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    const int h = getHeight();

    // With width 200 and row height 20, the label gets 180 and the button starts at 180. The lower
    // limit of 0 avoids negative sizes when the editor is smaller than one row.
    getNameLabel().setBounds (0, 0, juce::jmax (0, w - r), r);
    eyeButton.setBounds (juce::jmax (0, w - r), 0, r, r);
    strecher.setBounds (0, r, w, juce::jmax (0, h - r));
}

void BusEditor::buttonClicked (juce::Button* button)
{
    AudioItemComp::buttonClicked (button);
}
