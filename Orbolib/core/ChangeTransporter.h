#pragma once

#include <juce_events/juce_events.h>

/** Relays the change messages it hears: it sends its own and tells its targets at once. */
class ChangeTransporter : public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    /** A target of the relay. It leaves every transporter it was added to when it is destroyed. */
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void transporterChanged (ChangeTransporter* transporter) = 0;

    private:
        friend class ChangeTransporter;
        juce::Array<juce::WeakReference<ChangeTransporter>> transporters;
    };

    ChangeTransporter() = default;
    ~ChangeTransporter() override;

    /** Adds the target once. */
    void addTarget (Listener* listener);

    /** Removes every occurrence of the target. */
    void removeTarget (Listener* listener);

    int getNumTargets() const { return targets.size(); }

    /** Sends this transporter's change message, then tells every target, last first. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Array<Listener*> targets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChangeTransporter)
    JUCE_DECLARE_NON_COPYABLE (ChangeTransporter)
};
