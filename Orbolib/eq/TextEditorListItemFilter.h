#pragma once

#include "Orbolib/gui/ListItemFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Lets through the items whose name holds the text typed last into the editors it listens to,
    ignoring case; everything while that text is empty. Message thread only. */
class TextEditorListItemFilter : public juce::TextEditor::Listener, public ListItemFilter
{
public:
    bool accepts (ListItem* item) override;

    /** Keeps the editor's text and tells the views. */
    void textEditorTextChanged (juce::TextEditor& editor) override;

    const juce::String& getText() const { return text; }

private:
    juce::String text;
};
