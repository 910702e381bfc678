#include "ModulationConnection.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "List.h"
#include "LockSource.h"
#include "ModulationList.h"
#include "ModulationSource.h"
#include "ModulationSourceList.h"
#include "ModulationTarget.h"

#include <cmath>
#include <limits>

namespace
{
// The sources whose elements the current outermost write is embedding. A source that modulates
// its own parameter (or two that modulate each other) would otherwise embed itself without end.
struct EmbeddingGuard
{
    juce::Array<const ModulationSource*> sources;
    int depth = 0;
};

thread_local EmbeddingGuard embedding;
} // namespace

ModulationConnection::ModulationConnection (ModulationSource* s, ModulationTarget* t, int index)
    : targetIndex (index)
    , voiceConstant (t != nullptr && !t->allowsPerSampleConnections())
    , depth ("mod", t != nullptr ? t->getDepthDefault() : 1.0, t != nullptr ? t->getDepthMin() : -1.0,
             t != nullptr ? t->getDepthMax() : 1.0)
    , target (t)
    , source (s)
{
    depth.setValue (depth.getDefault());
    lag.speed.addChangeListener (this);
    depth.addChangeListener (this);
    lag.speed.setValue (0.0);
    sendChangeMessage();
    poly = s != nullptr && s->isPolyphonic() && t != nullptr && t->isPolyphonic();
    stepping = 1.0f;
}

ModulationConnection::~ModulationConnection()
{
    releaseResources();
    lag.speed.removeChangeListener (this);
    depth.removeChangeListener (this);
}

namespace
{
ModulationConnection::GUIFactory& guiFactory()
{
    static ModulationConnection::GUIFactory factory = nullptr;
    return factory;
}
} // namespace

void ModulationConnection::setGUIFactory (GUIFactory factory)
{
    guiFactory() = factory;
}

juce::Component* ModulationConnection::createGUI()
{
    auto makeRow = guiFactory();
    return makeRow != nullptr ? makeRow (*this) : nullptr;
}

ModulationSource* ModulationConnection::getSource() const
{
    return source.get();
}

ModulationTarget* ModulationConnection::getTarget() const
{
    return target.get();
}

bool ModulationConnection::isInLiveList() const
{
    // A list cleared without a history lets its items go without telling them, so ask the list.
    auto* l = getCurrentList();
    return l != nullptr && !List::isTrashList (l) && l->indexOf (this) >= 0;
}

void ModulationConnection::listChanged (List* newList)
{
    AudioItem::listChanged (newList);

    if (newList == nullptr || List::isTrashList (newList))
    {
        disconnect();
    }
    else
    {
        if (auto* s = source.get())
        {
            s->addConnection (this);
            s->reserveRegistrations();
        }

        if (auto* t = target.get())
        {
            t->addConnection (this);
            t->reserveRegistrations();
        }
    }

    reevaluate();
}

void ModulationConnection::disconnect()
{
    if (auto* s = source.get())
        s->removeConnection (this);

    if (auto* t = target.get())
        t->removeConnection (this);

    unregister();
}

void ModulationConnection::detachClients (juce::UndoManager* undoManager)
{
    AudioItem::detachClients (undoManager);
    disconnect();

    // A source made for this one connection goes with it.
    if (auto* s = source.get(); s != nullptr && s->isOwned())
        s->removeToTrash (undoManager);
}

void ModulationConnection::prepare (int blockSize, double sampleRate)
{
    lag.setSampleRate (sampleRate);
    buffer.reserve (blockSize);
    reevaluate();
}

bool ModulationConnection::shouldBeRegistered() const
{
    auto* s = source.get();
    return isInLiveList() && isAudible() && depth.getValue() != 0.0 && s != nullptr && target != nullptr &&
           s->isAudible();
}

bool ModulationConnection::wantsOwnBuffer() const
{
    // Poly connections read the per-voice buffer in place: nothing would fill a lagged copy.
    if (blockRateSource && !voiceConstant)
        return true;

    return !lag.isOff() && !poly;
}

void ModulationConnection::reevaluate()
{
    unregister();

    auto* s = source.get();
    blockRateSource = s != nullptr && s->isBlockRate();

    if (shouldBeRegistered())
        registerConnection();

    if (s != nullptr)
        if (auto* sourceList = s->getSourceList())
        {
            sourceList->sourceChanged (s);
            sourceList->connectionChanged (this);
        }

    if (auto* t = target.get())
        if (auto* modulations = t->getModulationList())
            modulations->notifyListeners();
}

void ModulationConnection::registerConnection()
{
    auto* s = source.get();
    auto* t = target.get();
    if (s == nullptr || t == nullptr)
        return;

    if (poly)
    {
        s->polyConnections.addIfNotAlreadyThere (this);
        input = &s->polyBuffer;
    }
    else
    {
        s->monoConnections.addIfNotAlreadyThere (this);
        input = &s->buffer;
    }

    if (voiceConstant)
    {
        t->voiceConstantConnections.addIfNotAlreadyThere (this);
        s->voiceConstantConnections.addIfNotAlreadyThere (this);
    }
    else
    {
        t->sampleConnections.addIfNotAlreadyThere (this);

        if (blockRateSource)
            input = &buffer;
    }

    output = (lag.isOff() || poly) ? input : &buffer;

    // The per-block step has work only for these; every other connection (a plain one, or one
    // whose routing has not yet followed a lag switched on) only takes its flag.
    if (voiceConstant || output == &buffer)
        s->connectionsWithWork.addIfNotAlreadyThere (this);

    registered();
}

void ModulationConnection::unregister()
{
    if (auto* t = target.get())
    {
        t->voiceConstantConnections.removeAllInstancesOf (this);
        t->sampleConnections.removeAllInstancesOf (this);
        t->sendChangeMessage();
    }

    if (auto* s = source.get())
    {
        s->polyConnections.removeAllInstancesOf (this);
        s->voiceConstantConnections.removeAllInstancesOf (this);
        s->monoConnections.removeAllInstancesOf (this);
        s->connectionsWithWork.removeAllInstancesOf (this);
        s->sendChangeMessage();
    }

    // No reader reaches an unregistered connection; a dead source's buffers must not stay reachable.
    input = nullptr;
    output = nullptr;
    unregistered();
}

bool ModulationConnection::isRegistered() const
{
    auto* s = source.get();
    auto* t = target.get();
    if (s == nullptr || t == nullptr)
        return false;

    auto* self = const_cast<ModulationConnection*> (this);
    const bool atTarget = t->sampleConnections.contains (self) || t->voiceConstantConnections.contains (self);
    const bool atSource = s->polyConnections.contains (self) || s->monoConnections.contains (self) ||
                          s->voiceConstantConnections.contains (self);
    return atTarget && atSource;
}

bool ModulationConnection::needsReevaluation() const
{
    const bool isNow = isRegistered();

    if (shouldBeRegistered() != isNow)
        return true;

    return isNow && wantsOwnBuffer() != (output == &buffer);
}

juce::CriticalSection& ModulationConnection::getProcessingLock() const
{
    if (auto* t = target.get())
        if (auto* modulations = t->getModulationList())
            return modulations->getProcessingLock();

    return getDefaultLock();
}

void ModulationConnection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The edit was made under the processing lock, but its message arrives later, outside it.
    // The check reads only what this thread writes; the arrays change under the lock audio holds.
    if (!needsReevaluation())
        return;

    const juce::ScopedLock sl (getProcessingLock());
    reevaluate();
}

void ModulationConnection::audibleChanged()
{
    // A source joining a list recomputes every member; re-registering them all would let a block
    // under the lock see each connection missing for a moment.
    if (!needsReevaluation())
        return;

    const juce::ScopedLock sl (getProcessingLock());
    reevaluate();
}

void ModulationConnection::setPoly (bool shouldBePoly)
{
    poly = shouldBePoly;
    reevaluate();
    sendChangeMessage();
}

void ModulationConnection::setVoiceConstant (bool shouldBeVoiceConstant)
{
    voiceConstant = shouldBeVoiceConstant;
    reevaluate();
    sendChangeMessage();
}

void ModulationConnection::setHighlighted (bool shouldBeHighlighted)
{
    if (shouldBeHighlighted == isHighlighted())
        return;

    ListItem::setHighlighted (shouldBeHighlighted);

    if (auto* s = source.get())
        s->sendChangeMessage();

    if (auto* t = target.get())
        t->sendChangeMessage();
}

std::unique_ptr<juce::XmlElement> ModulationConnection::createXml (int xmlFlags)
{
    auto element = std::make_unique<juce::XmlElement> ("modulationconnection");
    writeXml (element.get(), xmlFlags);
    return element;
}

void ModulationConnection::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    auto* s = source.get();
    element->setAttribute ("sourceid", s != nullptr ? s->getIdString() : juce::String());
    lag.speed.addToParentXml (*element, xmlFlags, {});
    element->setAttribute ("poly", poly);
    element->setAttribute ("voiceconstant", voiceConstant);
    depth.addToParentXml (*element, xmlFlags, "modedepth");
    element->setAttribute ("stepping", static_cast<double> (stepping));
    element->setAttribute ("targetindex", targetIndex);

    const bool embeds = xmlFlags != XmlFlags::fullState && xmlFlags != XmlFlags::productPreset;
    if (embeds && s != nullptr && !embedding.sources.contains (s))
    {
        // Each source once per outermost write; later mentions resolve by "sourceid".
        embedding.sources.add (s);
        ++embedding.depth;
        s->addToXml (element->createNewChildElement ("source"), xmlFlags);

        if (--embedding.depth == 0)
            embedding.sources.clear();
    }

    AudioItem::writeXml (element, xmlFlags);
}

void ModulationConnection::readXml (const juce::XmlElement* element, int xmlFlags,
                                    juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    lag.speed.restoreFromParentXml (*element, xmlFlags, undoManager, {});
    poly = element->getBoolAttribute ("poly", false);
    voiceConstant = element->getBoolAttribute ("voiceconstant", false);
    depth.restoreFromParentXml (*element, xmlFlags, undoManager, "modedepth");

    const auto storedStepping = readStoredNumber (*element, "stepping", 0.0);
    // Converting a double beyond the float range is undefined.
    if (std::abs (storedStepping) <= (double) std::numeric_limits<float>::max())
        stepping = static_cast<float> (storedStepping);

    targetIndex = element->getIntAttribute ("targetindex", 0);
    setActive (element->getBoolAttribute ("active", false));
    reevaluate();
}
