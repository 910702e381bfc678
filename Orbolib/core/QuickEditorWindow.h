#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The floating quick-editor windows of model objects, keyed by the object they edit. Until the
    widget kit brings the window itself, opening one discards the content and no window is ever
    open, so the calls are safe from any model code.
*/
class QuickEditorWindow
{
public:
    /** Brings the owner's open window to the front; false when the owner has none. */
    static bool bringToFrontFor (const void* owner);

    /** Opens a window for the owner around the content, with the title between prefix and suffix. */
    static void showFor (const void* owner, std::unique_ptr<juce::Component> content,
                         const juce::String& titlePrefix, const juce::String& titleSuffix);

    /** Closes every window of the owner. */
    static void closeAllFor (const void* owner);
};
