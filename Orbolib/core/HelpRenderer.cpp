/*
 * Keeps one hover-help request and delivers it when the timer fires. A new request replaces the
 * pending one and restarts the delay, while the free functions find the renderer above a component
 * and either queue a source or show it at once.
 */
#include "HelpRenderer.h"
#include "ComponentSearch.h"

void HelpRenderer::timerCallback()
{
    // Both references are weak, so a target deleted during the delay reads as null and is skipped.
    if (auto* component = pendingComponent.getComponent())
        showHelpForComponent (component);

    if (auto* source = pendingSource.get())
        showHelp (source);

    // JUCE timers repeat, so without the stop the callback would keep firing.
    pendingComponent = nullptr;
    pendingSource = nullptr;
    stopTimer();
}

void HelpRenderer::setHelpComponent (juce::Component* component)
{
    pendingSource = nullptr;
    pendingComponent = component;

    if (component != nullptr)
        startTimer (getHelpDelay());
    else
        stopTimer();
}

void HelpRenderer::setHelpSource (HelpCompSource* source)
{
    pendingComponent = nullptr;
    pendingSource = source;

    if (source != nullptr)
        startTimer (getHelpDelay());
    else
        stopTimer();
}

void showHelpFor (HelpCompSource* source, juce::Component* component, bool delayed)
{
    auto* renderer = findAbove<HelpRenderer> (component);
    if (renderer == nullptr)
        return;

    if (delayed)
        renderer->setHelpSource (source);
    else
        renderer->showHelp (source);
}

void activateHelpFor (juce::Component* component)
{
    if (auto* renderer = findAbove<HelpRenderer> (component))
        renderer->activateHelp();
}
