#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationConnection;
class ModulationSource;
class ModulationTarget;

/** Offers modulation sources (a source list, the connections of an object). */
class ModulationSourceProvider : public virtual juce::ChangeBroadcaster
{
public:
    ~ModulationSourceProvider() override = default;

    virtual juce::Array<ModulationSource*> getSources() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceProvider)
};

/** Offers connections; its sources are those of the connections. */
class ModulationConnectionSource : public ModulationSourceProvider
{
public:
    ~ModulationConnectionSource() override = default;

    virtual juce::Array<ModulationConnection*> getConnections() = 0;

    /** The distinct sources of the connections, from the last connection on, without built-in ones. */
    juce::Array<ModulationSource*> getSources() override;
};

/** Makes new sources for a target's modulation menu. */
class ModulationSourceFactory
{
public:
    virtual ~ModulationSourceFactory() = default;

    virtual ModulationSource* create (int choice, ModulationTarget* target, juce::Component* component) = 0;
    virtual juce::String getMenuName() = 0;
    virtual juce::String getIconName() { return getMenuName(); }

    /** The icon from the icon sheet; null while the widget kit has installed no icons. */
    virtual std::unique_ptr<juce::Drawable> getIcon();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceFactory)
};
