/*
 * Connects a tag list to a JUCE list box that serves as its own model: the list box asks for rows
 * and views, and both questions are passed to the tag list. A change message from the list makes
 * the box ask again.
 */
#include "TagListGUI.h"
#include "TagList.h"

#include "Orbolib/gui/BriskoLook.h"

TagListGUI::TagListGUI (TagList& list)
    : juce::ListBox ("col", nullptr)
    , tagList (&list)
{
    setModel (this);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setRowHeight (BriskoLook::getInstance()->rowHeight);
    list.addChangeListener (this);
    updateContent();
}

TagListGUI::~TagListGUI()
{
    if (auto* list = tagList.get())
        list->removeChangeListener (this);

    // The list box outlives this model part of the object.
    setModel (nullptr);
}

int TagListGUI::getNumRows()
{
    auto* list = tagList.get();
    return list != nullptr ? list->getRowCount() : 0;
}

juce::Component* TagListGUI::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (auto* list = tagList.get())
        return list->createComponentForRow (row, existing);

    // The list box gives up ownership of the component it passes in, so with no tag list to take
    // it over it has to be deleted here.
    delete existing;
    return nullptr;
}

void TagListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (tagList != nullptr)
        updateContent();
}
