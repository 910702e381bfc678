#include "instrument/SamplerInstrument.h"

#include "instrument/LayerList.h"
#include "instrument/SamplerResources.h"
#include "instrument/VoiceGroupList.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/frame/Product.h"
#include "Orbolib/gui/PresetPropertyComp.h"

#include <cmath>
#include <limits>

namespace
{
std::atomic<SamplerInstrument::RegistryFill> registryFill{nullptr};
} // namespace

/**
    What the layers and pads use of the instrument: the frame's callback lock, the node's busses
    and ports, and the resources' lists and makers. Without resources the pads still get a group
    list of their own, so a grid can stand; nothing plays then.
*/
class SamplerInstrument::LayerResources : public InstrumentResources
{
public:
    explicit LayerResources (SamplerInstrument& i)
        : instrument (i)
    {
        if (instrument.resources == nullptr)
        {
            fallbackGroups = std::make_unique<VoiceGroups>();
            fallbackGroups->setCallbackLock (&instrument.getCallbackLock());
            fallbackGroups->ensureMinimumItems();
        }
    }

    juce::CriticalSection& getCallbackLock() override { return instrument.getCallbackLock(); }

    juce::CriticalSection& getRenderLock() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? r->getRenderLock() : ownRenderLock;
    }

    VoiceGroups* getVoiceGroups() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getVoiceGroups() : fallbackGroups.get();
    }

    BusList* getBusList() override { return &instrument.busses; }

    ModulationList* getModulationList() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getModulationList() : nullptr;
    }

    ModulationInfo* getModulationContext() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getModulationInfo() : nullptr;
    }

    AudioItemList* getEnvelopeList() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getEnvelopeList() : nullptr;
    }

    AudioItemList* getLfoList() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getLFOList() : nullptr;
    }

    AudioItemList* getSoundList() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? &r->getSoundList() : nullptr;
    }

    PortList* getOutputPortList() override { return &instrument.getOutputs(); }

    // None: a listed layer port would take its voices from the layer bus, and in a graph of one
    // node nothing receives a layer port. The layer ports still stand in the node's port list.
    juce::Array<AudioPort*>* getWalkedOutputs() override { return nullptr; }

    void updateLatency() override { instrument.updateLatency(); }

    std::unique_ptr<SoundSourceProvider> createSoundSourceProvider() override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? r->createSoundSourceProvider() : nullptr;
    }

    juce::Array<AudioItem*> createSoundsFromFiles (const juce::StringArray& files,
                                                   juce::UndoManager* undoManager) override
    {
        auto* r = instrument.resources.get();
        return r != nullptr ? r->createSoundsFromFiles (files, undoManager) : juce::Array<AudioItem*>();
    }

    /** A layer's "predelay", on whichever thread set it. */
    void parameterChanged (Parameter&, juce::UndoManager*) override { instrument.updateLatency(); }

private:
    SamplerInstrument& instrument;
    std::unique_ptr<VoiceGroups> fallbackGroups;
    juce::CriticalSection ownRenderLock;
};

void SamplerInstrument::setRegistryFill (RegistryFill fill) noexcept
{
    registryFill.store (fill);
}

SamplerInstrument::RegistryFill SamplerInstrument::getRegistryFill() noexcept
{
    return registryFill.load();
}

//==============================================================================
SamplerInstrument::SamplerInstrument (SamplerResources* sharedResources, OrboFrame* owningFrame)
    : AudioNode (juce::Uuid())
    , resources (sharedResources)
    , midiIn (getInputs(), NodePort::input)
    , frame (owningFrame)
    , audioOut (getOutputs(), NodePort::output)
{
    // Everything the audio thread reads of the busses changes under the frame's callback lock.
    busses.setCallbackLock (&getCallbackLock());
    // One stereo pair per host output bus: "out" of a bus reaches up to the sixteenth.
    busses.setNumOutputPairs (16);
    if (owningFrame != nullptr)
        busses.setHistory (&owningFrame->getHistory());

    layerResources = std::make_unique<LayerResources> (*this);
    midiChannel = std::make_unique<MidiChannelParameter>();

    // The grid makes its pads at once, and they ask this node for its lock, busses and resources.
    padGrid = std::make_unique<VornPadGrid> (*this, 4, 4);

    if (auto fill = getRegistryFill())
        fill();

    busses.addChangeListener (this);

    updatePortConnections();
    midiInputs.addIfNotAlreadyThere (&midiIn);
    // The main output stays first: block processing and the host copy read port 0.
    if (!audioOutputs.contains (&audioOut))
        audioOutputs.insert (0, &audioOut);

    padMode = 1;
    midiSelect.store (false);

    if (sharedResources != nullptr)
        busses.setModulationContext (&sharedResources->getModulationInfo());

    padGrid->getSelection().addChangeListener (this);
    // A pad muted, soloed or added changes which predelays count.
    padGrid->addChangeListener (this);
}

SamplerInstrument::~SamplerInstrument()
{
    padGrid->removeChangeListener (this);
    padGrid->getSelection().removeChangeListener (this);
    busses.removeChangeListener (this);
    masterReference.clear();

    // The pads and their layers ask this node for its lock, busses and ports while they go.
    padGrid.reset();

    midiInputs.removeAllInstancesOf (&midiIn);
    audioOutputs.removeAllInstancesOf (&audioOut);
    layerResources.reset();
}

//==============================================================================
void SamplerInstrument::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == padGrid.get())
    {
        computeLatency();
        return;
    }

    auto selected = padGrid->getSelectedPads();
    if (selected.isEmpty())
        return;

    if (auto* pad = dynamic_cast<VornPad*> (selected.getLast()))
        if (auto* padScene = pad->getEditorScene())
            padScene->makeCurrent();
}

void SamplerInstrument::setBussesVisible (bool visible)
{
    layoutState.bussesVisible = visible;
    sendChangeMessage();
}

juce::Array<juce::PropertyComponent*> SamplerInstrument::createPropertyComponents()
{
    return {new PresetPropertyComp (padGrid->getPadMaps())};
}

int SamplerInstrument::computeLatency()
{
    // Restored predelays are stored as read: a value far outside -1..1 would overflow the square.
    auto predelayOf = [] (const Parameter& p) { return p.getValueWithin (-1.0, 1.0, 0.0); };

    double m = 0.0;
    const auto& activePads = padGrid->getActiveItems();

    for (int i = activePads.size(); --i >= 0;)
    {
        auto* pad = dynamic_cast<VornPad*> (activePads.getUnchecked (i));
        if (pad == nullptr)
            continue;

        for (auto* layer : pad->getLayers().getTypedItems())
            m = juce::jmin (m, predelayOf (layer->getPredelay()));

        m = juce::jmin (m, predelayOf (pad->getPredelay()));
    }

    // A host's rate is not trusted either: the host gets no negative or wrapped latency.
    const double rate = getSampleRate();
    const double exact = rate > 0.0 && std::isfinite (rate) ? m * m * rate : 0.0;
    const int samples = (int)juce::jmin (exact, (double)std::numeric_limits<int>::max());
    latency.store (samples, std::memory_order_relaxed);
    return samples;
}

//==============================================================================
void SamplerInstrument::prepare (int blockSize, double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    AudioNode::prepare (blockSize, newSampleRate);

    // The ports (layer ports too) and the MIDI input keep room for the block, so the render's
    // sizing and the editor's queued notes never grow them.
    reserveBlock (blockSize);

    padGrid->prepare (blockSize, newSampleRate);
    busses.prepare (blockSize, newSampleRate);

    // The samples of the same predelays follow the rate; a state read before prepare counts now.
    computeLatency();
}

void SamplerInstrument::releaseResources()
{
    AudioNode::releaseResources();
    padGrid->releaseResources();
    busses.releaseResources();
}

//==============================================================================
void SamplerInstrument::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    busses.addToXml (element, xmlFlags);
    midiChannel->addToParentXml (*element, xmlFlags);
    padGrid->addToXml (element, xmlFlags);
    element->setAttribute ("padmode", (int)padMode);
    AudioNode::writeXml (element, xmlFlags);
}

void SamplerInstrument::readXml (const juce::XmlElement* element, int xmlFlags,
                                 juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    busses.loadFromXml (element, xmlFlags, undoManager);
    padGrid->loadFromXml (element, xmlFlags, undoManager);
    midiChannel->restoreFromParentXml (*element, xmlFlags, undoManager);
    padMode = (juce::uint8)juce::jlimit (0, 255, element->getIntAttribute ("padmode", 0));
    AudioNode::readXml (element, xmlFlags, undoManager);
}

//==============================================================================
SamplerResources* SamplerInstrument::getSamplerResources() const
{
    return resources.get();
}

VoiceGroups* SamplerInstrument::getVoiceGroups() const
{
    auto* r = resources.get();
    return r != nullptr ? &r->getVoiceGroups() : nullptr;
}

MidiRemoteHub* SamplerInstrument::getMidiSources() const
{
    auto* r = resources.get();
    return r != nullptr ? &r->getMidiSources() : nullptr;
}

void SamplerInstrument::setMidiSelect (bool shouldSelect)
{
    if (midiSelect.exchange (shouldSelect) != shouldSelect)
        sendChangeMessage();
}

OrboFrame* SamplerInstrument::getFrame() const
{
    return frame.get();
}

bool SamplerInstrument::anyVoiceActive() const
{
    auto* r = resources.get();
    return r != nullptr && r->getVoiceGroups().anyVoiceActive();
}

//==============================================================================
juce::CriticalSection& SamplerInstrument::getCallbackLock()
{
    auto* f = frame.get();
    return f != nullptr ? f->getCallbackLock() : ownCallbackLock;
}

InstrumentResources& SamplerInstrument::getLayerResources()
{
    return *layerResources;
}

void SamplerInstrument::updateLatency()
{
    // The host sets parameters on the audio thread, where the walk over the pads must not run.
    if (juce::MessageManager::existsAndIsCurrentThread())
        computeLatency();
    else
        latencyRequest.requestNotification();
}

//==============================================================================
MidiSender* SamplerInstrument::getMidiSender()
{
    return getMidiSources();
}

int SamplerInstrument::getMidiChannel() const noexcept
{
    return midiChannel != nullptr ? (int)midiChannel->getValueWithin (0.0, 16.0, 0.0) : 0;
}

ContextEditorManager* SamplerInstrument::getContextEditorManager()
{
    auto* f = frame.get();
    return f != nullptr ? &f->getContextEditorManager() : nullptr;
}

std::unique_ptr<SoundSetups> SamplerInstrument::createLayerList()
{
    return std::make_unique<SoundSetups> (*layerResources);
}

PresetListBase* SamplerInstrument::getProductPresets()
{
    auto* f = getFrame();
    auto* product = f != nullptr ? f->getProduct() : nullptr;
    return product != nullptr ? product->getPresetList() : nullptr;
}
