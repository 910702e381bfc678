/*
 * Sends error messages to one replaceable handler, or to a blocking window while none is
 * installed.
 */
#include "ErrorAlert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace
{
ErrorAlert::Handler& currentHandler()
{
    // Built on first use, so it is ready even for a call during static initialisation.
    static ErrorAlert::Handler handler;
    return handler;
}
} // namespace

ErrorAlert::Handler ErrorAlert::setHandler (Handler handler)
{
    return std::exchange (currentHandler(), std::move (handler));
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
