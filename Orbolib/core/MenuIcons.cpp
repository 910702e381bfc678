/*
 * Keeps one process-wide provider function and forwards icon requests to it.
 */
#include "MenuIcons.h"

#include <atomic>

namespace
{
std::atomic<MenuIcons::Provider> currentProvider { nullptr };
}

void MenuIcons::setProvider (Provider provider)
{
    currentProvider = provider;
}

MenuIcons::Provider MenuIcons::getProvider()
{
    return currentProvider.load();
}

std::unique_ptr<juce::Drawable> MenuIcons::create (const juce::String& iconName, bool highlighted)
{
    // Loaded once, so a concurrent setProvider (nullptr) cannot slip between check and call.
    if (auto provider = currentProvider.load())
        return provider (iconName, highlighted);

    return nullptr;
}
