/*
 * Runs a list of effect elements over audio in order and keeps their context, presets and
 * listeners in step with the chain. An added element is wired up and prepared under the chain's
 * lock, and the same lock is held while a block runs through the active elements. Changes in
 * elements are passed on through changeRelay, while latency and state size are sums over the
 * elements. A chain with non-zero flags reports possible growth to its voice owner after prepare
 * and after an addition.
 */
#include "MultiFXChain.h"
#include "MultiFXChainElemtentManager.h"

#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"

MultiFXChain::MultiFXChain (int chainFlags)
    : flags ((juce::uint8)chainFlags)
{
    presetList = std::make_unique<PresetList<Preset>> ("multifxchain", "multifxchain/presets");
    presetList->addListener (static_cast<AudioItem*> (this));
    presetList->setSource (static_cast<AudioItem*> (this));
    recomputeTotalStateSize();
}

MultiFXChain::~MultiFXChain()
{
    // Weak references to the chain read null from here on, before any member is destroyed.
    masterReference.clear();
    presetList.reset();

    // The elements go with the list part; they must not report to a half-destroyed chain.
    for (auto* e : getTypedItems())
    {
        // changeRelay is a member and is destroyed before the base-class list, so an element still
        // registered with it would hold a dangling pointer.
        e->getChangeRelay().removeChangeListener (&changeRelay);
        e->setChain (nullptr);
    }
}

//==============================================================================
void MultiFXChain::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Older files carry only "muted", which then also switches the chain off.
    setEnabled (element->hasAttribute ("enabled") ? element->getBoolAttribute ("enabled", enabled)
                                                  : !element->getBoolAttribute ("muted", false));

    AudioItemList::readXml (element, xmlFlags, undoManager);
    AudioItem::readXml (element, xmlFlags, undoManager);
    sendChangeMessage();
}

void MultiFXChain::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItemList::writeXml (element, xmlFlags);
    AudioItem::writeXml (element, xmlFlags);
    element->setAttribute ("enabled", enabled ? 1 : 0);
}

AudioItem* MultiFXChain::createNewItem (const juce::XmlElement* element)
{
    // Loading takes the registry path; only a request without XML opens the menu and asks the new
    // element to show itself.
    if (element != nullptr)
        return MultiFXChainElemtentManager::getInstance()->createElementFromXml (element);

    auto* made = chooseNewElement();
    if (made != nullptr)
        made->requestShow();

    return made;
}

MultiFXChainElement* MultiFXChain::chooseNewElement()
{
    auto* registry = MultiFXChainElemtentManager::getInstance();
    auto* product = registry->chooseAndCreate (flags);

    if (auto* e = dynamic_cast<MultiFXChainElement*> (product))
        return e;

    // A product that is no chain element is deleted here, because the caller gets only null and
    // could not free it. A null product casts to null, and delete then does nothing.
    delete dynamic_cast<Object*> (product);
    return nullptr;
}

bool MultiFXChain::isInterestedInDrag (DragPayload* payload)
{
    if (payload == nullptr)
        return false;

    auto* dragged = dynamic_cast<MultiFXChainElement*> (payload->getFirstAudioItem());
    if (dragged == nullptr)
        return false;

    // An element that belongs to no chain counts as one from an ordinary chain.
    auto* from = dragged->getChain();
    const bool fromVoiceChain = from != nullptr && from->getChainFlags() != 0;
    // A chain with flags 1 refuses an element from a chain with flags 0 and one that has no chain;
    // a chain with flags 0 takes both.
    const bool voiceRule = fromVoiceChain || flags == 0;

    // Dropping an element into a chain it contains would make that chain its own ancestor.
    if (dragged->getNestedChains().contains (this))
        return false;

    return voiceRule;
}

void MultiFXChain::itemDropped (int x, int y, DragPayload* payload)
{
    if (!isInterestedInDrag (payload))
        return;

    TypedAudioItemList<MultiFXChainElement>::loadDroppedPresets (x, y, payload);
}

void MultiFXChain::prepare (int newBlockSize, double newSampleRate)
{
    // A render thread may prepare the chain while the message thread adds an element.
    const juce::ScopedLock sl (getLock());

    // A voice chain's state lives in the voices.
    if (flags == 0)
    {
        const auto& elements = getTypedItems();
        for (int i = elements.size(); --i >= 0;)
            elements.getUnchecked (i)->allocateState();
    }

    AudioItemList::prepare (newBlockSize, newSampleRate);
    recomputeTotalStateSize();
    // Runs under the chain's lock here, unlike in itemAdded, so the owner's callback has to stay
    // as brief as VoiceOwner demands.
    reportGrowth();
}

void MultiFXChain::releaseResources()
{
    const juce::ScopedLock sl (getLock());

    AudioItemList::releaseResources();

    const auto& elements = getTypedItems();
    for (int i = elements.size(); --i >= 0;)
        elements.getUnchecked (i)->releaseState();
}

void MultiFXChain::itemAdded (MultiFXChainElement* element)
{
    if (element == nullptr)
        return;

    {
        const juce::ScopedLock sl (getLock());

        element->listenToParameters();
        element->getChangeRelay().addChangeListener (&changeRelay);
        recomputeTotalStateSize();
        static_cast<ModulationInfo&> (*element).setFrom (static_cast<ModulationInfo&> (*this));
        // Context and chain are set before prepare, because prepare asks isInVoiceChain to choose
        // between mono and polyphonic parameters and to mute effects that may not run per voice.
        element->setChain (this);
        element->setChannelConfiguration (2, 2);

        // The chain's stored block size, so the element sizes its buffers before audio reaches it.
        element->prepare (getBlockSize(), getSampleRate());
    }

    // Message and report go out after the lock is released, so audio does not wait on the chain
    // while they are handled.
    changeRelay.sendChangeMessage();
    reportGrowth();
}

void MultiFXChain::itemRemoved (MultiFXChainElement* element)
{
    if (element != nullptr)
        element->getChangeRelay().removeChangeListener (&changeRelay);

    changeRelay.sendChangeMessage();
}

void MultiFXChain::contextChanged (ModulationInfo&)
{
    const auto& elements = getTypedItems();
    for (int i = elements.size(); --i >= 0;)
        static_cast<ModulationInfo&> (*elements.getUnchecked (i))
            .setFrom (static_cast<ModulationInfo&> (*this));
}

void MultiFXChain::applyPreset (PresetListBase*, const juce::XmlElement* element,
                                juce::UndoManager* undoManager, int xmlFlags)
{
    const auto keptName = getName();
    const auto keptPrefix = getPrefix();

    // createPreset writes with an empty prefix, so loading needs an empty one too. Name and prefix
    // are saved first and put back afterwards, as the load may overwrite the name.
    setPrefix ({});
    loadFromXml (element, xmlFlags, undoManager);
    setPrefix (keptPrefix);
    setName (keptName);
}

std::unique_ptr<Preset> MultiFXChain::createPreset (PresetListBase*, int xmlFlags)
{
    const auto keptPrefix = getPrefix();
    setPrefix ({});

    juce::XmlElement wrapper (getTagName());
    addToXml (&wrapper, xmlFlags);

    // The wrapper already holds the finished XML, so the prefix can return before the preset is
    // built from it.
    setPrefix (keptPrefix);
    return std::make_unique<Preset> (wrapper);
}

juce::Array<ModulationConnection*> MultiFXChain::getModulationConnections()
{
    juce::Array<ModulationConnection*> result;
    const auto& elements = getTypedItems();

    for (int i = elements.size(); --i >= 0;)
    {
        const auto connections = elements.getUnchecked (i)->getModulationConnections();
        // A connection that feeds several parameters is listed once. Elements are walked last to
        // first, so the result does not follow chain order.
        for (int c = connections.size(); --c >= 0;)
            result.addIfNotAlreadyThere (connections.getUnchecked (c));
    }

    return result;
}

int MultiFXChain::getNumParameters()
{
    int count = 0;
    for (auto* e : getTypedItems())
        count += e->getParameterList().getCount();

    return count;
}

Parameter* MultiFXChain::getParameter (int index)
{
    if (index < 0)
        return nullptr;

    for (auto* e : getTypedItems())
    {
        auto& parameters = e->getParameterList();
        if (index < parameters.getCount())
            return parameters.getParameter (index);

        // With elements of 3 and 4 parameters, index 5 misses the first, becomes 2 and picks the
        // second element's third parameter; index 7 runs past both and gives null.
        index -= parameters.getCount();
    }

    return nullptr;
}

int MultiFXChain::getNumModulatedParameters()
{
    int count = 0;
    for (auto* e : getTypedItems())
        count += e->getModulatedParameters().size();

    return count;
}

void MultiFXChain::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* modulations = getModulationList();
    if (modulations != nullptr && source == static_cast<juce::ChangeBroadcaster*> (modulations))
        sendChangeMessage();
}

juce::Array<MultiFXChain*> MultiFXChain::getNestedChains()
{
    juce::Array<MultiFXChain*> result;
    const auto& elements = getTypedItems();

    for (int i = elements.size(); --i >= 0;)
        result.addArray (elements.getUnchecked (i)->getNestedChains());

    return result;
}

//==============================================================================
void MultiFXChain::processDoubleBlock (SSE2Buffer& buffer)
{
    const juce::ScopedLock sl (getLock());

    // A disabled chain leaves the block untouched, so the signal passes unprocessed. The virtual
    // isEnabled is asked, not the field, so a subclass can decide.
    if (!isEnabled())
        return;

    const auto& running = getActiveItems();
    for (int i = 0; i < running.size(); ++i)
        running.getUnchecked (i)->processDoubleBlock (buffer);
}

void MultiFXChain::processFloatBlock (MultiClientAudioSampleBuffer<float>& buffer)
{
    const juce::ScopedLock sl (getLock());

    if (!isEnabled())
        return;

    const auto& running = getActiveItems();
    for (int i = 0; i < running.size(); ++i)
        running.getUnchecked (i)->processFloatBlockModulated (buffer);
}

void MultiFXChain::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}

int MultiFXChain::getLatencySamples()
{
    const juce::ScopedLock sl (getLock());

    int latency = 0;
    for (auto* e : getActiveItems())
        latency += e->getLatencySamples();

    return latency;
}

void MultiFXChain::recomputeTotalStateSize()
{
    int total = 0;
    for (auto* e : getTypedItems())
        total += e->getStateSize();

    totalStateSize = total;
}

void MultiFXChain::reportGrowth()
{
    // Chains with flags 0 have no voices to reserve for, and the owner stays null until
    // setVoiceOwner is called.
    if (flags != 0 && voiceOwner != nullptr)
        voiceOwner->voiceChainGrew (*this);
}
