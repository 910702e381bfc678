#pragma once

#include "IconButton.h"

/** A text field with a clear button; its text can drive a list filter. */
class SearchBox : public juce::Component, public juce::Button::Listener
{
public:
    SearchBox();
    ~SearchBox() override;

    void addListener (juce::TextEditor::Listener* listener);
    void removeListener (juce::TextEditor::Listener* listener);

    juce::String getText() const { return editor.getText(); }
    juce::TextEditor& getEditor() { return editor; }
    IconButton& getClearButton() { return clearButton; }

    void resized() override;

    /** Empties the text with a change notification, so listeners see it cleared. */
    void buttonClicked (juce::Button* button) override;

private:
    juce::TextEditor editor;
    IconButton clearButton{"delete"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBox)
};
