/*
 * Puts a text editor beside a clear button and registers outside listeners directly with the
 * editor, so typing and clearing reach them the same way.
 */
#include "SearchBox.h"

#include "BriskoLook.h"

SearchBox::SearchBox()
{
    auto& look = *BriskoLook::getInstance();

    editor.setTextToShowWhenEmpty ("search", look.textColour.withAlpha (0.2f));
    editor.setColour (juce::TextEditor::textColourId, look.textColour);
    addAndMakeVisible (editor);

    clearButton.setComponentID ("FilterClearButton");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);
}

SearchBox::~SearchBox()
{
    clearButton.removeListener (this);
}

void SearchBox::addListener (juce::TextEditor::Listener* listener)
{
    editor.addListener (listener);
}

void SearchBox::removeListener (juce::TextEditor::Listener* listener)
{
    editor.removeListener (listener);
}

void SearchBox::resized()
{
    // The button is a square at the right: in a 200 x 24 box the editor is 176 wide and the button
    // starts at 176.
    const int h = getHeight();
    editor.setBounds (0, 0, juce::jmax (0, getWidth() - h), h);
    clearButton.setBounds (editor.getRight(), 0, h, h);
}

void SearchBox::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        editor.setText ({}, true);
}
