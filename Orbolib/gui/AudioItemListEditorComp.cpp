/*
 * Ties the editor viewport to a list's selection: the item selected last is the one shown.
 * setList() registers with the selection itself, not with the list, so each selection message runs
 * the inherited update(), which asks getItemToEdit() again. Without an item to show, a text
 * painted over the children takes its place.
 */
#include "AudioItemListEditorComp.h"

#include "BriskoLook.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ListReadInterface.h"

AudioItemListEditorComp::AudioItemListEditorComp (ListReadInterface* l, bool shouldFollowWidth,
                                                  bool shouldFollowHeight)
    : AudioItemEditor (nullptr, shouldFollowWidth, shouldFollowHeight)
{
    // The base class is given no list, so the binding and the first update() happen here, where
    // getItemToEdit() is already overridden.
    setList (l);
}

AudioItemListEditorComp::~AudioItemListEditorComp()
{
    if (auto* l = list.get())
        l->getSelection().removeChangeListener (this);
}

void AudioItemListEditorComp::setList (ListReadInterface* newList)
{
    if (auto* old = list.get())
        old->getSelection().removeChangeListener (this);

    list = newList;

    if (newList != nullptr)
        newList->getSelection().addChangeListener (this);

    update();
}

AudioItem* AudioItemListEditorComp::getItemToEdit()
{
    auto* l = list.get();
    if (l == nullptr)
        return nullptr;

    auto& selection = l->getSelection();
    if (selection.getNumSelected() == 0)
        return nullptr;

    return dynamic_cast<AudioItem*> (selection.getSelectedItem (selection.getNumSelected() - 1));
}

void AudioItemListEditorComp::paintOverChildren (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    const auto area = getLocalBounds().toFloat();

    g.setColour (look.textColour.withAlpha (0.5f));
    g.drawRoundedRectangle (area.reduced (0.5f), BriskoLook::getCornerRadius(), 1.0f);

    g.setColour (look.textColour);

    // getShownItem() also catches a selected item that is no AudioItem, for which the cast in
    // getItemToEdit() gives null.
    auto* l = list.get();
    if (l == nullptr || l->getSelection().getNumSelected() == 0 || getShownItem() == nullptr)
        g.drawFittedText ("nothing selected", getLocalBounds(), juce::Justification::centred, 2);
}
