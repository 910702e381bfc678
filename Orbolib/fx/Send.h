#pragma once

#include "Bus.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/ParameterTextConverter.h"
#include "Orbolib/core/SimpleParameter.h"

class BusList;
class Sends;

/** A scaled copy of one bus's processed signal into one mixer bus; "gain" 0..2, silent at first. */
class Send : public AudioItem,
             public ParamaterRecalculator,
             public ParameterTextConverter,
             private AsyncNotifier::Receiver
{
    ORBO_XMLABLE (Send)

public:
    /** The target is set without undo; the list is required. */
    Send (BusList& mixer, Bus* targetBus, Sends* sendList);
    ~Send() override;

    /** Read by the render under the callback lock, which every change of the target takes. */
    Bus* getTargetBus() const { return target.getTypedItem(); }
    AudioItemClientTyped<Bus>& getTarget() { return target; }
    SimpleParameter& getGain() { return gain; }
    Sends* getOwner() const { return owner.get(); }

    bool isSourceSelected() const;
    juce::String getSenderName() const;
    juce::String getSourceName() const override;

    /**
        While the owner is attached, the send is active exactly while its gain is not 0. A gain
        set off the message thread (host automation) changes the active sends from the message
        thread, as that changes a list.
    */
    void recalculate (Parameter& parameter) override;

    /** The gain in percent: 0.5 reads "50%". */
    juce::String valueToText (Parameter& parameter) override;

    /** The gain slider carries the target's name. */
    juce::String getTextName (Parameter& parameter) override;
    juce::String getParameterName() const;

    /** Tells the target's receivers, detaches, then clears the target through the undo manager. */
    void detachClients (juce::UndoManager* undoManager) override;

    void prepare (int, double) override {}
    void releaseResources() override {}

    /** A SendGUI without label. */
    juce::Component* createComponent() override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

private:
    /** The target bus; changed under the bus list's callback lock, as the render reads it. */
    class Target : public AudioItemClientTyped<Bus>
    {
    public:
        Target (BusList& mixer, Send& send);
        void setItemNow (AudioItem* newItem) override;

    private:
        juce::WeakReference<BusList> busList;
    };

    void handleNotification() override;
    void updateActiveFromGain();

    Target target;
    SimpleParameter gain{"gain", 0.0, 2.0, 0.0};
    juce::WeakReference<Sends> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Send)
    JUCE_DECLARE_NON_COPYABLE (Send)
};
