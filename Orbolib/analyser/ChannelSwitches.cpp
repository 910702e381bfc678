/*
 * Holds five linked on/off switches and applies their combination to a stereo block. A changed
 * switch comes back through recalculate, which enforces the radio rule on its siblings, passes the
 * result to the follower sets and then notifies listeners. Writes made by that rule go through
 * setDetached so that they do not start it again. Followers are addressed by key instead of by
 * member, so a follower can map several keys to one switch. The audio side reads the same switches
 * in applyListen, unless an explicit listen mode overrides them.
 */
#include "ChannelSwitches.h"

#include "Orbolib/core/HeldModifiers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// alwaysRadio is taken from radioDefault, so a set made with it on keeps the radio rule even if
// the radioMode parameter is later turned off. radioMode is named without the prefix, unlike the
// switches.
ChannelSwitches::ChannelSwitches (const juce::String& namePrefix, bool switchesDefault, bool radioDefault)
    : XmlAble (namePrefix)
    , all (namePrefix + "all", switchesDefault)
    , mid (namePrefix + "mid", switchesDefault)
    , side (namePrefix + "side", switchesDefault)
    , left (namePrefix + "left", switchesDefault)
    , right (namePrefix + "right", switchesDefault)
    , radioMode ("radioMode", radioDefault)
    , alwaysRadio (radioDefault)
{
    struct Setup
    {
        OnOffParameter* parameter;
        const char* displayName;
        const char* icon;
        const char* key;
    };
    const Setup setups[] = {{&all, "All", "c_all", "all"},
                            {&mid, "Mid", "c_mid", "mid"},
                            {&side, "Side", "c_side", "side"},
                            {&left, "Left", "c_left", "left"},
                            {&right, "Right", "c_right", "right"}};

    for (const auto& s : setups)
    {
        s.parameter->setDisplayName (s.displayName);
        s.parameter->setIconName (s.icon);
        s.parameter->setUndoable (false);
        // These keys are what a master set uses to find the matching switch in its followers.
        keyMap[s.key] = s.parameter;
    }

    msRatio.setIconName ("listen");
    attachSwitches (true);
}

ChannelSwitches::~ChannelSwitches()
{
    attachSwitches (false);
}

// Attached switches report their changes to recalculate; detached ones just take values.
void ChannelSwitches::attachSwitches (bool attach)
{
    for (auto* s : getSwitches())
        s->setRecalculator (attach ? this : nullptr);
}

juce::Array<OnOffParameter*> ChannelSwitches::getSwitches() const
{
    auto* self = const_cast<ChannelSwitches*> (this);
    // The order matches the channel indices: ChannelSwitcherGUI and getDefaultColour by index rely
    // on left, right, mid, side, all.
    return {&self->left, &self->right, &self->mid, &self->side, &self->all};
}

OnOffParameter* ChannelSwitches::getSwitch (const juce::String& key) const
{
    const auto found = keyMap.find (key);
    return found != keyMap.end() ? found->second : nullptr;
}

juce::StringArray ChannelSwitches::getKeys() const
{
    juce::StringArray keys;
    for (const auto& entry : keyMap)
        keys.add (entry.first);
    return keys;
}

// Null removes the key, and recalculate then skips it for this set as a follower. The map stores
// plain pointers and does not own the parameters.
void ChannelSwitches::setKey (const juce::String& key, OnOffParameter* parameter)
{
    if (parameter == nullptr)
        keyMap.erase (key);
    else
        keyMap[key] = parameter;
}

// Sets a value without running the radio rule. The previous recalculator is put back instead of
// this set, so a switch that had none stays without one.
void ChannelSwitches::setDetached (OnOffParameter& parameter, double value)
{
    auto* previous = parameter.getRecalculator();
    parameter.setRecalculator (nullptr);
    parameter.setValue (value);
    parameter.setRecalculator (previous);
}

void ChannelSwitches::notifyChanged()
{
    // Posting a message may lock or allocate, which the audio thread must avoid, so other threads
    // go through the relay.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
    else
        changeRelay.requestNotification();
}

void ChannelSwitches::recalculate (Parameter& parameter)
{
    // Host automation runs this on the audio thread: no container here may allocate.
    auto* p = dynamic_cast<OnOffParameter*> (&parameter);
    // A plain array, because the juce::Array from getSwitches would allocate.
    OnOffParameter* const switches[] = {&left, &right, &mid, &side, &all};
    if (p == nullptr || std::find (std::begin (switches), std::end (switches), p) == std::end (switches))
        return;

    // Off the message thread (host automation) no key is held.
    const auto keys = HeldModifiers::now();
    // Shift inverts radioMode for this one change, but has no effect on an always-radio set.
    const bool radio = alwaysRadio || (radioMode.isOn() != keys.shift);

    if (! radio)
    {
        notifyChanged();
        return;
    }

    // v is the value all other switches receive. If p came on, v stays 0 and p is left alone on.
    // If p went off, it is turned back on: with only Left on, switching Left off finds others off,
    // so v is 1 and all five come on. Doing it again finds none off, so v is 0 and Left is alone
    // once more. An always-radio set skips that toggle, so p simply stays on.
    double v = 0.0;
    if (! p->isOn())
    {
        setDetached (*p, 1.0);

        if (! alwaysRadio)
            for (auto* s : switches)
                if (! s->isOn())
                    v = 1.0;
    }

    for (auto* s : switches)
        if (s != p)
            setDetached (*s, v);

    // Alt inverts followMaster for this one change.
    const bool copyToFollowers = followMaster.isOn() != keys.alt;

    for (int i = followers.size(); --i >= 0;)
    {
        // Followers are held weakly; one that has been deleted gives null here.
        auto* follower = followers.getReference (i).get();
        if (follower == nullptr)
            continue;

        if (v == 1.0 && follower->alwaysRadio)
        {
            follower->setDetached (follower->all, 1.0);
        }
        else if (copyToFollowers)
        {
            // A target reached by several keys takes the largest value, set once.
            for (auto entry = keyMap.begin(); entry != keyMap.end(); ++entry)
            {
                auto* target = follower->getSwitch (entry->first);
                if (target == nullptr)
                    continue;

                // An earlier key that led to the same target has already set it with the largest
                // value.
                bool seen = false;
                for (auto earlier = keyMap.begin(); earlier != entry && ! seen; ++earlier)
                    seen = follower->getSwitch (earlier->first) == target;
                if (seen)
                    continue;

                // If the follower maps both "mid" and "side" to one switch, and here Mid is 0 and
                // Side is 1, that switch gets 1 whichever key comes first.
                double value = entry->second->getValue();
                for (auto later = std::next (entry); later != keyMap.end(); ++later)
                    if (follower->getSwitch (later->first) == target)
                        value = juce::jmax (value, later->second->getValue());

                follower->setDetached (*target, value);
            }
        }

        // setDetached bypasses the follower's own recalculate, so its listeners have to be told
        // from here. The follower's own followers are not updated.
        follower->notifyChanged();
    }

    notifyChanged();
}

void ChannelSwitches::addFollower (ChannelSwitches* follower)
{
    for (auto& existing : followers)
        if (existing.get() == follower)
            return;

    followers.add (follower);
}

void ChannelSwitches::applyListen (juce::AudioBuffer<float>& block) const noexcept
{
    // Mono blocks pass through untouched, as there is no pair to combine.
    if (block.getNumChannels() < 2)
        return;

    block.setNotClear();

    const int n = block.getNumSamples();
    float* l = block.getWritePointer (0);
    float* r = block.getWritePointer (1);
    // A restored ratio far outside -1..1 would overflow the gain.
    const double m = Parameter::limitedValue (msRatio.getValue(), -1.0, 1.0, 0.0);

    // Leaves l + r, times the gain, in both channels. The sum is not halved: two samples of 0.5
    // give 1.0 at gain 1.
    auto sum = [&] (float gain) {
        juce::FloatVectorOperations::add (l, r, n);
        if (gain != 1.0f)
            juce::FloatVectorOperations::multiply (l, gain, n);
        juce::FloatVectorOperations::copy (r, l, n);
    };
    // The same for l - r, so identical channels cancel to silence.
    auto difference = [&] (float gain) {
        juce::FloatVectorOperations::subtract (l, r, n);
        if (gain != 1.0f)
            juce::FloatVectorOperations::multiply (l, gain, n);
        juce::FloatVectorOperations::copy (r, l, n);
    };
    // The two gains are reciprocal powers of ten: a ratio of 0 gives 1 and 1, 1 gives 10 for mid
    // and 0.1 for side, and -1 gives 0.1 and 10.
    const auto midGain = (float) (1.0 / std::pow (0.1, m));
    const auto sideGain = (float) std::pow (0.1, m);

    int mode = listenMode.load();
    // -1 means the switches decide: the first one on in the order side, mid, left, right wins.
    // With none of these four on, the block is left as it is.
    if (mode == -1)
    {
        if (side.isOn())
            mode = 4;
        else if (mid.isOn())
            mode = 3;
        else if (left.isOn())
            mode = 1;
        else if (right.isOn())
            mode = 2;
        else
            return;
    }

    // Modes 1 and 2 copy one channel over the other, so the chosen one is heard on both sides. A
    // mode outside 1 to 4 changes nothing.
    switch (mode)
    {
        case 1: juce::FloatVectorOperations::copy (r, l, n); break;
        case 2: juce::FloatVectorOperations::copy (l, r, n); break;
        case 3: sum (midGain); break;
        case 4: difference (sideGain); break;
        default: break;
    }
}

void ChannelSwitches::setParameterKeyPrefix (const juce::String& text)
{
    // Builds on the display names, so these must be set first, as the constructor does.
    for (auto* s : getSwitches())
        s->setHelpText (text + s->getDisplayName());
}

juce::Colour ChannelSwitches::getDefaultColour (int index)
{
    static const char* const keys[] = {"left", "right", "mid", "side", "all"};
    // An index out of range gives the default juce::Colour, which is transparent; an unknown key
    // gives the same below.
    if (index < 0 || index >= numChannels)
        return juce::Colour();
    return getDefaultColour (juce::String (keys[index]));
}

juce::Colour ChannelSwitches::getDefaultColour (const juce::String& key)
{
    if (key == "left")
        return juce::Colour::fromString ("0xff5fdb76");
    if (key == "right")
        return juce::Colour::fromString ("0xfffc9a9a");
    if (key == "mid")
        return juce::Colour::fromString ("0xff589fff");
    if (key == "side")
        return juce::Colour::fromString ("0xfffef365");
    if (key == "all")
        return juce::Colour (0xffffffff);
    return juce::Colour();
}

void ChannelSwitches::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (auto* p : {static_cast<Parameter*> (&all), static_cast<Parameter*> (&mid), static_cast<Parameter*> (&side),
                    static_cast<Parameter*> (&left), static_cast<Parameter*> (&right),
                    static_cast<Parameter*> (&msRatio), static_cast<Parameter*> (&radioMode),
                    static_cast<Parameter*> (&followMaster)})
        p->addToParentXml (*element, xmlFlags);
}

void ChannelSwitches::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Stored combinations come back exactly: the radio rule does not run while reading.
    attachSwitches (false);
    for (auto* p : {static_cast<Parameter*> (&all), static_cast<Parameter*> (&left), static_cast<Parameter*> (&right),
                    static_cast<Parameter*> (&mid), static_cast<Parameter*> (&side),
                    static_cast<Parameter*> (&msRatio), static_cast<Parameter*> (&radioMode),
                    static_cast<Parameter*> (&followMaster)})
        p->restoreFromParentXml (*element, xmlFlags, undoManager);
    // Needed for the radio rule to work again after loading. The null check returns before the
    // detach, so the two calls stay paired.
    attachSwitches (true);
}
