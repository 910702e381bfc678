#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A control that builds the component explaining it. */
class HelpCompSource
{
public:
    /** A new help component owned by the caller. */
    virtual juce::Component* createHelpComponent() = 0;
    virtual ~HelpCompSource() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (HelpCompSource)
};

/** Shows hover help after a delay; one pending request at a time. */
class HelpRenderer : public juce::Timer
{
public:
    ~HelpRenderer() override = default;

    void timerCallback() override;
    virtual void showHelp (HelpCompSource* source) { juce::ignoreUnused (source); }
    virtual void showHelpForComponent (juce::Component* component) { juce::ignoreUnused (component); }
    /** The request to edit the value the help shows. */
    virtual void activateHelp() {}
    virtual int getHelpDelay() { return 500; }

    /** Replaces the pending request by a component; null cancels it. */
    void setHelpComponent (juce::Component* component);

    /** Replaces the pending request by a help source; null cancels it. */
    void setHelpSource (HelpCompSource* source);

private:
    juce::WeakReference<HelpCompSource> pendingSource;
    juce::Component::SafePointer<juce::Component> pendingComponent;
};

/** Asks the first help renderer above the component to show the source's help, now or after its delay. */
void showHelpFor (HelpCompSource* source, juce::Component* component, bool delayed);

/** Asks the first help renderer above the component to edit the shown value. */
void activateHelpFor (juce::Component* component);
