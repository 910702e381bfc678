#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** Menu icons by icon-sheet name. The model builds menus without knowing the widget kit, so the
    kit installs the provider; until then menu items have no icon. */
struct MenuIcons
{
    using Provider = std::unique_ptr<juce::Drawable> (*) (const juce::String& iconName, bool highlighted);

    static void setProvider (Provider provider);

    /** The provider installed now, so that a temporary one can put it back. */
    static Provider getProvider();

    /** The icon, or null while no provider is installed. */
    static std::unique_ptr<juce::Drawable> create (const juce::String& iconName, bool highlighted = false);
};
