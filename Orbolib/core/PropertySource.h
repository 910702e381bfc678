#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An object that offers property rows. */
class PropertySource
{
public:
    virtual ~PropertySource() = default;

    virtual juce::String getPropertySectionName() { return "properties"; }

    /** New property components, owned by the caller. */
    virtual juce::Array<juce::PropertyComponent*> getPropertyComponents() { return {}; }

    /** Adds the rows as one open section; no rows add no section. */
    virtual void addPropertiesTo (juce::PropertyPanel& panel);
};
