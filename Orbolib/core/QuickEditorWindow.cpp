#include "QuickEditorWindow.h"

bool QuickEditorWindow::bringToFrontFor (const void*)
{
    return false;
}

void QuickEditorWindow::showFor (const void*, std::unique_ptr<juce::Component>, const juce::String&,
                                 const juce::String&)
{
}

void QuickEditorWindow::closeAllFor (const void*) {}
