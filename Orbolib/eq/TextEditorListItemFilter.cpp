/*
 * Stores the edited text before sending the change message, so a listener that calls accepts again
 * filters by it.
 */
#include "TextEditorListItemFilter.h"

#include "Orbolib/core/ListItem.h"

bool TextEditorListItemFilter::accepts (ListItem* item)
{
    if (text.isEmpty())
        return true;

    return item != nullptr && item->getName().containsIgnoreCase (text);
}

void TextEditorListItemFilter::textEditorTextChanged (juce::TextEditor& editor)
{
    text = editor.getText();
    sendChangeMessage();
}
