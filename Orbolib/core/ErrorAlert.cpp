#include "ErrorAlert.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
ErrorAlert::Handler& currentHandler()
{
    static ErrorAlert::Handler handler;
    return handler;
}
} // namespace

void ErrorAlert::setHandler (Handler handler)
{
    currentHandler() = std::move (handler);
}

void ErrorAlert::show (const juce::String& message)
{
    if (auto& handler = currentHandler())
    {
        handler (message);
        return;
    }

    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "error", message);
}
