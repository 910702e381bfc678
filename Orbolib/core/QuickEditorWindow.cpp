#include "QuickEditorWindow.h"

namespace
{
QuickEditorWindow::Windows& installed()
{
    static QuickEditorWindow::Windows windows;
    return windows;
}
} // namespace

void QuickEditorWindow::install (const Windows& windows)
{
    installed() = windows;
}

bool QuickEditorWindow::bringToFrontFor (const void* owner)
{
    if (auto call = installed().bringToFrontFor)
        return call (owner);

    return false;
}

void QuickEditorWindow::show (const void* owner, NamableObject* nameOwner,
                              std::unique_ptr<juce::Component> content, juce::Component* anchor,
                              const juce::String& titlePrefix, const juce::String& titleSuffix)
{
    if (auto call = installed().showFor)
        call (owner, nameOwner, std::move (content), anchor, titlePrefix, titleSuffix);
}

void QuickEditorWindow::closeAllFor (const void* owner)
{
    if (auto call = installed().closeAllFor)
        call (owner);
}
