#include "product/VornStandalone.h"

#include "product/EffectRegistry.h"
#include "product/SlaveInstance.h"
#include "product/Vorn3ColLayout.h"
#include "product/VornAudioFilePlayer.h"
#include "product/VornItemTypes.h"
#include "product/VornToolbar.h"

#include "instrument/SamplerResources.h"
#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/audiodata/ResourceManager.h"
#include "Orbolib/frame/AudioNode.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/frame/OrboStudioFrame.h"
#include "Orbolib/tagger/SortelleNode.h"

#include <cmath>
#include <limits>

namespace
{
// The block reads the preview's bus: it changes only inside the block's lock.
class PreviewBusReference : public AudioItemClientTyped<Bus>
{
public:
    explicit PreviewBusReference (BusList& list)
        : AudioItemClientTyped<Bus> (list, nullptr)
        , busses (list)
    {
    }

    void setItemNow (AudioItem* newItem) override
    {
        const juce::ScopedLock sl (busses.getCallbackLock());
        AudioItemClientTyped<Bus>::setItemNow (newItem);
    }

private:
    BusList& busses;
};
} // namespace

/**
    The module as the product's node: its block render is the product's, its prepare goes through
    the oversampler, and every latency recompute reports the whole path.
*/
class VornStandalone::Instrument : public SamplerInstrumentModule
{
public:
    Instrument (VornStandalone& p, OrboFrame* f)
        : SamplerInstrumentModule (f)
        , product (p)
    {
        getPadGrid().getAlignmentBroadcaster().addChangeListener (this);
    }

    ~Instrument() override { getPadGrid().getAlignmentBroadcaster().removeChangeListener (this); }

    void processAudio() override { product.renderProductBlock(); }

    /** A prepare from outside is the host's rate: it goes through the oversampler. */
    void prepare (int blockSize, double rate) override { product.prepareToPlay (rate, blockSize); }

    void prepareAtProcessingRate (int blockSize, double rate) { SamplerInstrumentModule::prepare (blockSize, rate); }

    int computeLatency() override { return product.updateLatency(); }

    /** A preview product's pads are shown only in the browser's preview grid. */
    bool isPreviewInstrument() const override { return product.isSlave(); }

    int computePredelayLatency() { return SamplerInstrument::computeLatency(); }
    void storeInstrumentLatency (int samples) noexcept { storeLatency (samples); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        // The grid's alignment says nothing about the selection.
        if (source == &getPadGrid().getAlignmentBroadcaster())
        {
            product.updateLatency();
            return;
        }

        SamplerInstrumentModule::changeListenerCallback (source);

        if (source == getBusList())
            product.updateLatency();
    }

private:
    VornStandalone& product;
};

//==============================================================================
VornStandalone::VornStandalone (OrboStudioFrame* f, bool isSlave)
    : SimpleProduct<VornPreset> (*f, "Vorn")
    , slave (isSlave)
{
    // Before the instrument: its pad busses would file their own factories first.
    SamplerInstrument::setRegistryFill (&registerEffectFactories);
    registerEffectFactories();

    instrument = std::make_unique<Instrument> (*this, f);
    instrument->setId (getId());

    outputClient = std::make_unique<PreviewBusReference> (*instrument->getBusList());
    outputClient->setPrefix ("output");

    if (!slave)
    {
        slaveInstance = std::make_unique<SlaveInstance> (*this);
        browserNode = std::make_unique<SortelleNode> (std::make_unique<VornAudioFilePlayer> (this));
        browserNode->setHistory (&f->getHistory());
        browserNode->addType (std::make_unique<TaggedVornPad>(), slaveInstance.get());
        browserNode->addType (std::make_unique<TaggedVornPreset>(), slaveInstance.get());
        browserNode->addType (std::make_unique<TaggedVornLayerPreset>(), slaveInstance.get());
    }

    if (auto* res = instrument->getSamplerResources())
        res->getHostModulationSources().setNumSources (64);

    f->setChannelCount (numChannels);
    // The one port carries the host's input in and the render out.
    f->setAudioOutputPort (&instrument->getAudioOutput());
    f->setAudioInputPort (&instrument->getAudioOutput());
    f->setMidiInputPort (&instrument->getMidiInput());

    // Without a display (a build machine, a plug-in scanner) the frame keeps its default size.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->userArea;
        if (area.getWidth() > 0 && area.getHeight() > 0)
            f->setEditorSize ((int)(0.7 * area.getWidth()), (int)(0.7 * area.getHeight()));
    }

    for (int i = 0; i < f->getChannelCount(); i += 2)
        renderers.add (new MultiOverSampler::Renderer (oversampler));

    {
        const juce::ScopedLock sl (oversampler.getLock());
        oversampler.addListener (this);
    }

    getPresets().setUndoableLoad (false);

    setBrowserVisible (true);
    setMixerVisible (false);

    loadDefault();
}

VornStandalone::~VornStandalone()
{
    releaseResources();
    ResourceManager::getInstance()->purge();
    masterReference.clear();
    slaveInstance.reset();

    if (auto* f = getStudioFrame())
    {
        // The frame outlives the product: it must not render through ports that go now.
        f->setAudioOutputPort (nullptr);
        f->setAudioInputPort (nullptr);
        f->setMidiInputPort (nullptr);
    }

    {
        const juce::ScopedLock sl (oversampler.getLock());
        oversampler.removeListener (this);
    }

    upBuffer = SSE2Buffer();
    downBuffer = SSE2Buffer();
    previewFrames = SSE2Buffer();
    previewSide.setSize (0, 0);
    browserNode.reset();

    for (int i = renderers.size(); --i >= 0;)
        renderers.remove (i);

    outputClient.reset();
    instrument.reset();
}

SamplerInstrumentModule& VornStandalone::getInstrument()
{
    return *instrument;
}

OrboStudioFrame* VornStandalone::getStudioFrame() const
{
    return dynamic_cast<OrboStudioFrame*> (getFrame());
}

//==============================================================================
void VornStandalone::prepareToPlay (double sampleRate, int blockSize)
{
    hostBlock = juce::jmax (1, blockSize);
    oversampler.setSampleRate (sampleRate);
    // The listener call above only asked: preparing inside the oversampler's lock could wait on
    // a block that waits for that lock.
    prepareForProcessingRate();
}

void VornStandalone::releaseResources()
{
    if (instrument != nullptr)
        instrument->releaseResources();

    if (browserNode != nullptr)
        browserNode->releaseResources();
}

Sortelle* VornStandalone::getSortelle() const
{
    return browserNode.get();
}

void VornStandalone::processingRateChanged (double)
{
    // Inside the oversampler's lock, maybe while a block renders: the blocks stay silent until
    // the message thread has prepared everything for the new rate.
    preparePending.store (true, std::memory_order_release);
    prepareRequest.requestNotification();
}

void VornStandalone::prepareIfPending()
{
    if (!isPreparePending())
        return;

    auto* f = getFrame();
    const bool suspendHere = f != nullptr && !f->isSuspended();
    if (suspendHere)
        f->suspendProcessing (true);

    prepareForProcessingRate();

    if (suspendHere)
        f->suspendProcessing (false);
}

void VornStandalone::prepareForProcessingRate()
{
    const int f = juce::jmax (1, oversampler.getFactor());
    const double baseRate = oversampler.getBaseRate();
    const double rate = f * baseRate;

    auto* owningFrame = getFrame();
    const int channels = owningFrame != nullptr ? owningFrame->getChannelCount() : numChannels;

    {
        const juce::ScopedLock sl (instrument->getCallbackLock());
        preparing = true;

        instrument->getBusList()->setNumOutputPairs (juce::jlimit (1, numOutputPairs, channels / 2));

        if (baseRate > 0.0 && std::isfinite (baseRate))
        {
            const int frames = f * hostBlock;
            const int instrumentBlock = juce::jmax (minimumInstrumentBlock, frames);
            instrument->prepareAtProcessingRate (instrumentBlock, rate);

            // The preview renders f × n frames a block: everything it uses is sized here.
            if (browserNode != nullptr)
            {
                browserNode->prepare (instrumentBlock, rate);
                previewSide.setSize (2, instrumentBlock, false, true, true);
                previewFrames.reserve (instrumentBlock);
            }

            // The pull gets up to factor × the host's block: its previews are prepared for that.
            if (slaveInstance != nullptr)
                slaveInstance->prepare (frames, rate);
            instrument->getAudioOutput().getBuffer().prepare (juce::jmax (channels, numChannels), frames);
            instrument->getMidiInput().getMidiBuffer().ensureSize (AudioNode::reservedMidiBytes);
            retimedMidi.ensureSize (AudioNode::reservedMidiBytes);

            for (auto* r : renderers)
                r->setMaximumBlockSize (hostBlock);

            upBuffer.reserve (frames);
            downBuffer.reserve (hostBlock);
            preparedFactor = f;
        }
        else
        {
            preparedFactor = 0;
        }

        preparePending.store (false, std::memory_order_release);
        preparing = false;
    }

    updateLatency();
}

//==============================================================================
long long VornStandalone::roundUpToFactor (long long samples, int factor) noexcept
{
    const long long f = juce::jmax (1, factor);
    return samples % f == 0 ? samples : samples - samples % f + f;
}

int VornStandalone::hostLatencyFor (long long rounded, int factor, int overSamplerLatency) noexcept
{
    const double host = (double)rounded / (double)juce::jmax (1, factor) + overSamplerLatency * 0.5;
    return (int)juce::jlimit (0.0, (double)std::numeric_limits<int>::max(), host);
}

int VornStandalone::updateLatency()
{
    if (instrument == nullptr)
        return 0;

    const int predelays = instrument->computePredelayLatency();
    if (preparing)
        return predelays;

    const int f = juce::jmax (1, oversampler.getFactor());
    const long long aligned = (long long)predelays + instrument->getPadGrid().getAlignmentLatency() +
                              instrument->getBusList()->getAlignmentLatency();
    const long long rounded = roundUpToFactor (aligned, f);

    // Only the frames the rounding adds are the instrument's: the rest is delayed elsewhere.
    const long long own = juce::jlimit (0LL, (long long)std::numeric_limits<int>::max(),
                                        (long long)predelays + (rounded - aligned));
    instrument->storeInstrumentLatency ((int)own);

    const int reported = hostLatencyFor (rounded, f, oversampler.getLatencySamples());
    hostLatency.store (reported, std::memory_order_relaxed);

    if (auto* owningFrame = getFrame())
        if (owningFrame->getLatencySamples() != reported)
            owningFrame->setLatencySamples (reported);

    return (int)own;
}

//==============================================================================
void VornStandalone::renderSilence() noexcept // audio thread
{
    auto& port = instrument->getAudioOutput().getBuffer();

    for (int ch = port.getNumChannels(); --ch >= 0;)
    {
        auto& d = port.getDescriptor (ch);
        if (d.data != nullptr && d.length > 0)
            juce::FloatVectorOperations::clear (d.data, d.length);
        d.writtenCount = juce::jmax (1, d.writtenCount);
    }

    instrument->getMidiInput().getMidiBuffer().clear();
}

void VornStandalone::renderProductBlock() noexcept // audio thread, under the callback lock
{
    auto& port = instrument->getAudioOutput().getBuffer();
    const int n = port.getNumSamples();
    const int f = preparedFactor;

    // The renderers change inside this lock when the settings change; a block that cannot have
    // it, or that finds the rate changed and not yet prepared for, stays silent.
    const juce::ScopedTryLock settingsLock (oversampler.getLock());
    if (!settingsLock.isLocked() || f <= 0 || n <= 0 || isPreparePending() || renderers.isEmpty() ||
        renderers.getUnchecked (0)->getFactor() != f)
    {
        renderSilence();
        return;
    }

    const int fn = f * n;

    if (f != 1)
    {
        auto& midi = instrument->getMidiInput().getMidiBuffer();
        retimedMidi.clear();
        for (const auto event : midi)
            retimedMidi.addEvent (event.data, event.numBytes, event.samplePosition * f);
        midi.swapWith (retimedMidi);
    }

    // Every channel renders in its own storage: the host's channels hold only n frames.
    const int channels = port.getNumChannels();
    port.setSize (channels, fn);
    for (int ch = channels; --ch >= 0;)
    {
        auto& d = port.getDescriptor (ch);
        juce::FloatVectorOperations::clear (d.data, d.length);
        d.writtenCount = 1;
    }

    instrument->getBusList()->beginBlock (fn);
    renderBrowserPreview (fn);
    renderPreviewInstance (fn);
    instrument->renderInstrumentBlock();

    markUsedPairs();
    downsampleUsedPairs (n, f);

    // The frame copies the first n frames of every channel back to the host.
    port.setSize (channels, n);
}

void VornStandalone::renderBrowserPreview (int frames) noexcept // audio thread
{
    previewPair = -1;
    if (browserNode == nullptr)
        return;

    auto& player = browserNode->getPreviewPlayer();
    auto& port = instrument->getAudioOutput().getBuffer();
    auto* bus = outputClient->getTypedItem();

    if (bus == nullptr)
    {
        // Straight onto the first output pair, which the instrument then adds into.
        if (port.getNumChannels() < 2)
            return;

        float* pair[] = {port.getChannelData (0), port.getChannelData (1)};
        juce::AudioBuffer<float> direct (pair, 2, frames);
        player.renderNextBlock (direct, false);
        return;
    }

    if (previewSide.getNumChannels() < 2 || previewSide.getNumSamples() < frames)
        return;

    float* side[] = {previewSide.getWritePointer (0), previewSide.getWritePointer (1)};
    juce::AudioBuffer<float> sideBlock (side, 2, frames);
    sideBlock.clear();
    player.renderNextBlock (sideBlock, false);

    previewFrames.setSize (frames);
    double* d = previewFrames.getDoubles();
    for (int i = 0; i < frames; ++i)
    {
        d[2 * i] = side[1][i];
        d[2 * i + 1] = side[0][i];
    }

    // A bus left out of this block (muted, silenced by a solo) takes nothing.
    if (bus->isPreparedThisBlock())
        bus->write (previewFrames, 0, frames);

    // The bus's own clamped pair, as the rest of the block finds it.
    previewPair = bus->getLeftChannel() / 2;
}

void VornStandalone::renderPreviewInstance (int frames) noexcept // audio thread
{
    if (slaveInstance == nullptr)
        return;

    auto& port = instrument->getAudioOutput().getBuffer();
    const int channels = juce::jmin (port.getNumChannels(), numChannels);
    std::array<float*, numChannels> work{};
    for (int ch = 0; ch < channels; ++ch)
        work[(size_t)ch] = port.getChannelData (ch);

    // Nothing was added: channels 2 up are still as cleared at the start of the block.
    if (!slaveInstance->renderPreviews (work.data(), channels, frames))
        return;

    // Every channel from 2 up, the odd ones too, goes into channel 0.
    for (int ch = 2; ch < channels; ++ch)
    {
        juce::FloatVectorOperations::add (work[0], work[(size_t)ch], frames);
        juce::FloatVectorOperations::clear (work[(size_t)ch], frames);
    }
}

void VornStandalone::markUsedPairs() noexcept // audio thread
{
    usedPairs.fill (false);
    usedPairs[0] = true;

    if (previewPair >= 0 && previewPair < numOutputPairs)
        usedPairs[(size_t)previewPair] = true;

    // Every list bus the block renders may end in its pair, also behind another bus or a send.
    for (auto* bus : instrument->getBusList()->getRenderOrder())
    {
        const int pair = bus->getLeftChannel() / 2;
        if (pair >= 0 && pair < numOutputPairs)
            usedPairs[(size_t)pair] = true;
    }
}

void VornStandalone::downsampleUsedPairs (int frames, int factor) noexcept // audio thread
{
    if (factor == 1)
        return;

    auto& port = instrument->getAudioOutput().getBuffer();
    const int pairs = juce::jmin (port.getNumChannels() / 2, renderers.size(), numOutputPairs);
    const int upFrames = factor * frames;

    for (int k = pairs; --k >= 0;)
    {
        if (!usedPairs[(size_t)k])
            continue;

        float* left = port.getChannelData (2 * k);
        float* right = port.getChannelData (2 * k + 1);

        upBuffer.setSize (upFrames);
        double* up = upBuffer.getDoubles();
        for (int i = 0; i < upFrames; ++i)
        {
            up[2 * i] = right[i];
            up[2 * i + 1] = left[i];
        }

        downBuffer.setSize (frames);
        renderers.getUnchecked (k)->downsample (upBuffer, downBuffer);

        const double* down = downBuffer.getDoubles();
        const int made = juce::jmin (frames, downBuffer.getSize());
        for (int i = 0; i < made; ++i)
        {
            right[i] = (float)down[2 * i];
            left[i] = (float)down[2 * i + 1];
        }
    }
}

//==============================================================================
void VornStandalone::clearAll()
{
    auto* f = getFrame();
    auto* um = f != nullptr ? &f->getHistory() : nullptr;

    const auto pads = instrument->getPadGrid().getVornPads();
    for (int i = pads.size(); --i >= 0;)
        pads.getUnchecked (i)->clear (um);

    instrument->getBusList()->clear (um);

    if (auto* res = instrument->getSamplerResources())
        res->clear (um);
}

juce::Array<juce::PropertyComponent*> VornStandalone::getPropertyComponents()
{
    auto rows = Product::getPropertyComponents();
    rows.addArray (instrument->getPropertyComponents());
    rows.addArray (oversampler.getPropertyComponents());
    return rows;
}

void VornStandalone::addPropertiesTo (juce::PropertyPanel& panel)
{
    SimpleProduct<VornPreset>::addPropertiesTo (panel);

    if (browserNode != nullptr)
        browserNode->Sortelle::addPropertiesTo (panel);
}

juce::String VornStandalone::getSettingsTitle() const
{
    return instrument->getName();
}

//==============================================================================
juce::Component* VornStandalone::createMainComponent()
{
    return new Vorn3ColLayout (*this);
}

FrameToolbar* VornStandalone::createToolbar()
{
    if (getFrame() == nullptr)
        return nullptr;

    return new VornToolbar (*this);
}

bool VornStandalone::isBrowserVisible() const
{
    return instrument->getLayoutState().browserVisible;
}

void VornStandalone::setBrowserVisible (bool visible)
{
    instrument->getLayoutState().browserVisible = visible;
    sendChangeMessage();
}

bool VornStandalone::isMixerVisible() const
{
    return instrument->isBussesVisible();
}

void VornStandalone::setMixerVisible (bool visible)
{
    instrument->setBussesVisible (visible);
    sendChangeMessage();
}

//==============================================================================
std::unique_ptr<Preset> VornStandalone::createPreset (PresetListBase* list, int xmlFlags)
{
    auto preset = SimpleProduct<VornPreset>::createPreset (list, xmlFlags);
    preset->addChildElement (new juce::XmlElement (getUIState()));
    writeXml (preset.get(), toPresetFlags (xmlFlags));

    // The host's state and "default.xml" are read from a preset as a full state, which reads the
    // layout: without it a session would reopen with the default layout.
    if (xmlFlags != XmlFlags::fullState)
    {
        auto& layout = instrument->getLayoutState();
        preset->removeChildElement (layout.findXml (preset.get()), true);
        layout.addToXml (preset.get(), XmlFlags::fullState);
    }
    return preset;
}

void VornStandalone::applyPreset (PresetListBase*, const juce::XmlElement* element, juce::UndoManager* undoManager,
                                  int xmlFlags)
{
    if (element == nullptr)
        return;

    if (auto* state = element->getChildByName ("uistate"))
        getUIState() = *state;

    readXml (element, toPresetFlags (xmlFlags), undoManager);
}

void VornStandalone::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    instrument->writeXml (element, xmlFlags);
    // One object in the file: the node's part writes its id into the same element.
    if (element->hasAttribute ("id"))
        element->setAttribute ("id", getId().toString());
    if (browserNode != nullptr)
        browserNode->addToXml (element, xmlFlags);
    instrument->getLayoutState().addToXml (element, xmlFlags);
    oversampler.addToXml (element, xmlFlags);
    outputClient->addToXml (element, xmlFlags);
}

void VornStandalone::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // The frame's restore may have suspended already; the flag does not nest.
    auto* f = getFrame();
    const bool suspendHere = f != nullptr && !f->isSuspended();
    if (suspendHere)
        f->suspendProcessing (true);

    // One object in the file: the id the node's part read is the product's.
    instrument->readXml (element, xmlFlags, undoManager);
    setId (instrument->getId());

    if (xmlFlags == XmlFlags::fullState)
    {
        if (browserNode != nullptr)
            browserNode->loadFromXml (element, xmlFlags, undoManager);
        instrument->getLayoutState().loadFromXml (element, xmlFlags, undoManager);
        oversampler.loadFromXml (element, xmlFlags, undoManager);
    }

    // Last: the reference finds the busses just read.
    outputClient->loadFromXml (element, xmlFlags, undoManager);

    if (isPreparePending())
        prepareForProcessingRate();

    if (suspendHere)
        f->suspendProcessing (false);

    // The alignments follow their change messages; the host learns the restored latency now.
    instrument->getBusList()->updateLatencyCompensation();
    instrument->getPadGrid().updateLatencyCompensation();
    updateLatency();
}
