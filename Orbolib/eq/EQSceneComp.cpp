/*
 * Builds one scene's row, lays out its name and two buttons, and turns mouse presses into
 * selection and clicks. Button events for "D" end here, and the rest pass to the base class.
 */
#include "EQSceneComp.h"

#include "EQScene.h"
#include "EQScenes.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/gui/BriskoLook.h"

EQSceneComp::EQSceneComp (EQScene* scene)
    : AudioItemCompLight (*scene)
{
    const auto& look = *BriskoLook::getInstance();
    setSize (3 * look.unitWidth, look.rowHeight);
    duplicateButton.addListener (this);
    addAndMakeVisible (duplicateButton);
}

EQSceneComp::~EQSceneComp()
{
    duplicateButton.removeListener (this);
}

void EQSceneComp::resized()
{
    const int u = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    // With a width of 150 and a row height of 20, the name gets 110 and the buttons start at 110
    // and 130. The limit at 0 keeps a narrow row from giving the label a negative width.
    getNameLabel().setBounds (0, 0, juce::jmax (0, w - 2 * u), u);
    getDeleteButton().setBounds (w - 2 * u, 0, u, u);
    duplicateButton.setBounds (w - u, 0, u, u);
}

void EQSceneComp::mouseDown (const juce::MouseEvent&)
{
    if (auto* item = getListItem())
        getSelection().selectOnly (item);
}

void EQSceneComp::mouseUp (const juce::MouseEvent& e)
{
    if (auto* item = getListItem())
        item->itemClicked (e);
}

void EQSceneComp::buttonClicked (juce::Button* button)
{
    if (button == &duplicateButton)
    {
        if (getListItem() != nullptr)
            beginTransaction ("duplicate scene", this);
        return;
    }

    AudioItemCompLight::buttonClicked (button);
}
