#pragma once

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/XmlAble.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <map>

/**
    The all / mid / side / left / right switches of a stereo signal with a mid/side balance, a
    radio mode (one switch on at a time), followers that receive copies of changes, and the
    rewrite of a stereo block so that only the monitored channel is heard.
*/
class ChannelSwitches : public SimpleNamableObject, public ParamaterRecalculator, public XmlAble
{
    ORBO_XMLABLE (ChannelSwitches)

public:
    /** Channel indexes of the switch array and of the default colours. */
    enum Channel
    {
        leftChannel = 0,
        rightChannel,
        midChannel,
        sideChannel,
        allChannel,
        numChannels
    };

    ChannelSwitches (const juce::String& prefix, bool switchesDefault, bool radioDefault);
    ~ChannelSwitches() override;

    /** The radio rule and the followers, after a switch changed. */
    void recalculate (Parameter& parameter) override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** Appends a follower once (a null only when no empty entry exists). */
    void addFollower (ChannelSwitches* follower);

    /** −1 follows the switches, 0 all, 1 left, 2 right, 3 mid, 4 side; any thread. */
    void setListenMode (int mode) noexcept { listenMode.store (mode); }
    int getListenMode() const noexcept { return listenMode.load(); }

    /**
        Audio thread: rewrites the block in place so that only the monitored channel is heard.
        A block of fewer than two channels stays unchanged; allocates nothing.
    */
    void applyListen (juce::AudioBuffer<float>& block) const noexcept;

    /** Sets each switch's help text to text + its display name. */
    void setParameterKeyPrefix (const juce::String& text);

    /** Left, right, mid, side, all. */
    juce::Array<OnOffParameter*> getSwitches() const;

    /** The switch stored under the key, or null. */
    OnOffParameter* getSwitch (const juce::String& key) const;
    /** The keys in the key map, sorted. */
    juce::StringArray getKeys() const;
    /** Points a key at another switch (the stereo analyser shows "all" as mid). */
    void setKey (const juce::String& key, OnOffParameter* parameter);

    OnOffParameter& getAll() { return all; }
    OnOffParameter& getMid() { return mid; }
    OnOffParameter& getSide() { return side; }
    OnOffParameter& getLeft() { return left; }
    OnOffParameter& getRight() { return right; }
    PanParameter& getMsRatio() { return msRatio; }
    OnOffParameter& getRadioMode() { return radioMode; }
    OnOffParameter& getFollowMaster() { return followMaster; }

    void setAlwaysRadio (bool shouldBeAlwaysRadio) { alwaysRadio = shouldBeAlwaysRadio; }
    bool isAlwaysRadio() const { return alwaysRadio; }

    /** The default colour of the channel index (transparent black outside 0 .. 4). */
    static juce::Colour getDefaultColour (int index);
    /** The default colour of the key (transparent black for an unknown key). */
    static juce::Colour getDefaultColour (const juce::String& key);

    /** A change message; off the message thread through the notifier. */
    void notifyChanged();

    juce::String getName() const override { return SimpleNamableObject::getName(); }

private:
    struct ChangeRelay : public AsyncNotifier::Receiver
    {
        explicit ChangeRelay (ChannelSwitches& s) : owner (s) {}
        void handleNotification() override { owner.sendChangeMessage(); }
        ChannelSwitches& owner;
    };

    /** Sets the value without running this object's rule again. */
    void setDetached (OnOffParameter& parameter, double value);
    void attachSwitches (bool attach);

    OnOffParameter all, mid, side, left, right;
    PanParameter msRatio{"msRatio"};
    OnOffParameter radioMode;
    OnOffParameter followMaster{"followMaster", false};

    std::map<juce::String, OnOffParameter*> keyMap;
    juce::Array<juce::WeakReference<ChannelSwitches>> followers;
    bool alwaysRadio = false;
    std::atomic<int> listenMode{-1};
    ChangeRelay changeRelay{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChannelSwitches)
    JUCE_DECLARE_NON_COPYABLE (ChannelSwitches)
};
