#include "product/SlaveInstance.h"

#include "product/PreviewPadGrid.h"
#include "product/VornStandalone.h"

#include "instrument/Layer.h"
#include "instrument/SamplerResources.h"
#include "instrument/Sound.h"
#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/frame/OrboStudioFrame.h"

#include <cmath>

namespace
{
constexpr int pollMilliseconds = 100;
constexpr int pollStepMilliseconds = 5;
constexpr int maximumFadePolls = 3;
constexpr int readyStepMilliseconds = 5;
constexpr int readyLimitMilliseconds = 5000;
constexpr int previewVelocity = 80;
constexpr float layerVelocity = 0.8f;
constexpr float kitActivity = 0.8f;

bool isRenderable (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate);
}
} // namespace

//==============================================================================
SlaveInstance::SlaveInstance (VornStandalone& m)
    : master (&m)
    , masterTransport (&m.getInstrument().getPositionInfo())
    , masterCallbackLock (&m.getInstrument().getCallbackLock())
{
}

SlaveInstance::~SlaveInstance()
{
    {
        // Under the lock a job is started with: none joins the pool after this.
        const juce::ScopedLock sl (workerListLock);
        closing.store (true);
    }
    stopPreviews();

    // Every job is asked to exit and awaited without a time limit: a job gives the
    // message-manager lock up on that request and checks it at every wait, so none can keep this
    // wait from ending, and none is killed. Jobs that never ran are deleted here.
    juce::ThreadPool* jobPool = nullptr;
    {
        const juce::ScopedLock sl (poolLock);
        jobPool = pool.get();
    }
    if (jobPool != nullptr)
        jobPool->removeAllJobs (true, -1);

    {
        const juce::ScopedLock sl (workerListLock);
        jassert (jobs.isEmpty() && activePreviews.isEmpty());
    }

    handedFrames.clear();
    masterReference.clear();
    pool.reset();
    lastKit = {};
    sharedFrame.reset();
}

VornStandalone* SlaveInstance::getMaster() const
{
    return master.get();
}

VornStandalone* SlaveInstance::getSharedProduct() const
{
    return sharedProduct.get();
}

juce::int64 SlaveInstance::getMaximumRenderLength() const noexcept
{
    const auto bound = maximumRenderLength.load();
    if (bound > 0)
        return bound;

    return (juce::int64)std::ceil (defaultMaximumRenderSeconds * rate.load());
}

int SlaveInstance::getNumJobs() const
{
    const juce::ScopedLock sl (workerListLock);
    return jobs.size();
}

int SlaveInstance::getNumActivePreviews() const
{
    const juce::ScopedLock sl (workerListLock);
    return activePreviews.size();
}

juce::MidiBuffer SlaveInstance::getPendingMidi (int index) const
{
    const juce::ScopedLock sl (workerListLock);
    auto* job = activePreviews[index];
    return job != nullptr ? job->midi : juce::MidiBuffer();
}

VornStandalone* SlaveInstance::getPreviewProduct (int index) const
{
    const juce::ScopedLock sl (workerListLock);
    auto* job = activePreviews[index];
    return job != nullptr ? job->product.get() : nullptr;
}

int SlaveInstance::getNumFadingPreviews() const
{
    const juce::ScopedLock sl (workerListLock);
    int fading = 0;
    for (auto* job : activePreviews)
        if (job->fadeRemaining > 0)
            ++fading;
    return fading;
}

int SlaveInstance::getNumLoadedJobs() const
{
    const juce::ScopedLock sl (workerListLock);
    int loaded = 0;
    for (auto* job : jobs)
        if (job->frame != nullptr)
            ++loaded;
    return loaded;
}

//==============================================================================
void SlaveInstance::prepareFrame (OrboStudioFrame& frame, double newRate, int blockSize)
{
    // Without the details the frame's block returns at once.
    frame.setRateAndBufferSizeDetails (newRate, blockSize);
    frame.prepareToPlay (newRate, blockSize);
}

void SlaveInstance::prepare (int blockSize, double newRate)
{
    const int block = juce::jmax (1, blockSize);

    const juce::ScopedLock sl (workerListLock);
    rate.store (newRate);
    preparedBlock.store (block);
    scratch.setSize (scratchChannels, block, false, true, false);
    scratchCapacity = block;

    if (!isRenderable (newRate))
        return;

    for (int i = activePreviews.size(); --i >= 0;)
    {
        auto* job = activePreviews.getUnchecked (i);
        prepareFrame (*job->frame, newRate, block);
        job->preparedRate = newRate;
        job->preparedBlock = block;
    }

    if (sharedFrame != nullptr)
        prepareFrame (*sharedFrame, newRate, block);
}

void SlaveInstance::renderPreviews (juce::AudioBuffer<float>& buffer) noexcept
{
    renderPreviews (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

bool SlaveInstance::renderPreviews (float* const* channels, int numChannels, int numSamples) noexcept // audio thread
{
    const juce::ScopedLock sl (workerListLock);

    if (activePreviews.isEmpty() || numSamples <= 0 || numSamples > scratchCapacity)
        return false;

    // Within the prepared capacity this only re-points the channels. A buffer referring to the
    // scratch would allocate its list of 32 channel pointers.
    scratch.setSize (scratchChannels, numSamples, false, false, true);
    auto& block = scratch;
    const int shared = juce::jmin (numChannels, scratchChannels);
    bool added = false;

    for (int i = activePreviews.size(); --i >= 0;)
    {
        auto* job = activePreviews.getUnchecked (i);

        if (job->fadeRemaining == 0)
        {
            job->midi.clear();
            continue;
        }

        scratch.clear();
        job->frame->processBlock (block, job->midi);
        job->midi.clear();
        job->applyFade (block, numSamples);

        for (int ch = 0; ch < shared; ++ch)
            juce::FloatVectorOperations::add (channels[ch], block.getReadPointer (ch), numSamples);

        added = true;
    }

    return added;
}

//==============================================================================
juce::Component* SlaveInstance::createUI()
{
    ensureSharedProduct (nullptr);

    auto* shared = getSharedProduct();
    if (shared == nullptr)
        return nullptr;

    return new PreviewPadGrid (shared->getInstrument().getPadGrid(), this);
}

bool SlaveInstance::canHandleTaggedItem (TaggedItemBase& item)
{
    // Case-sensitive on purpose: "vornpad" is no product item.
    const auto type = item.getType();
    return type == "VornPad" || type == "SoundSetup" || type == "Vorn";
}

void SlaveInstance::taggedItemHandled (TaggedItemBase& item)
{
    stopPreviews();
    startJob (std::make_unique<Preset> (item), nullptr, nullptr);
}

bool SlaveInstance::renderPad (VornPad* pad, std::unique_ptr<juce::AudioFormatWriter> writer)
{
    // Before the first prepare the job would end at once: an empty file is no render.
    if (pad == nullptr || writer == nullptr || !isRenderable (rate.load()))
        return false;

    // The render thread must not read the master's transport while the audio thread writes it.
    InstrumentTransport transport;
    if (master != nullptr && masterCallbackLock != nullptr)
    {
        const juce::ScopedLock sl (*masterCallbackLock);
        transport = *masterTransport;
    }

    return startJob (pad->createPreset (nullptr, XmlFlags::preset), std::move (writer), &transport);
}

void SlaveInstance::previewPad (VornPad* pad)
{
    if (pad == nullptr)
        return;

    startJob (pad->createPreset (&pad->getPresets(), XmlFlags::preset), nullptr, nullptr);
}

juce::ThreadPool& SlaveInstance::getPool()
{
    // Made on the first job: a product that never previews starts no threads.
    const juce::ScopedLock sl (poolLock);
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool>();
    return *pool;
}

bool SlaveInstance::startJob (std::unique_ptr<Preset> preset, std::unique_ptr<juce::AudioFormatWriter> writer,
                              const InstrumentTransport* renderTransport)
{
    if (closing.load() || preset == nullptr)
        return false;

    auto& jobPool = getPool();

    // The check and the start under one lock: the destructor sets closing under it, so no job
    // (a kit job's pad job included) joins the pool once the destructor has begun waiting.
    const juce::ScopedLock sl (workerListLock);
    if (closing.load())
        return false;

    // The pool owns and deletes it.
    new PreviewWorker (*this, jobPool, std::move (preset), std::move (writer), renderTransport);
    return true;
}

void SlaveInstance::stopPreviews()
{
    const juce::ScopedLock sl (workerListLock);

    for (int i = activePreviews.size(); --i >= 0;)
    {
        auto& midi = activePreviews.getUnchecked (i)->midi;
        midi.clear();
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
    }

    // All Sound Off leaves the voices alone: a looped preview only ends through its fade.
    for (auto* job : jobs)
        if (!job->isRender())
            job->stopping.store (true);
}

//==============================================================================
bool SlaveInstance::ensureSharedProduct (juce::ThreadPoolJob* job)
{
    const juce::MessageManagerLock lock (job);
    if (!lock.lockWasGained())
        return false;

    return ensureSharedProductLocked();
}

bool SlaveInstance::ensureSharedProductLocked() // message-manager lock held
{
    if (sharedFrame != nullptr)
        return true;

    auto frame = std::make_unique<OrboStudioFrame>();
    sharedProduct = new VornStandalone (frame.get(), true);

    // Rate 0 would reach coefficients: the first prepare prepares it.
    const double current = rate.load();
    if (isRenderable (current))
        prepareFrame (*frame, current, preparedBlock.load());

    nextPad = 0;

    const juce::ScopedLock sl (workerListLock);
    sharedFrame = std::move (frame);
    return true;
}

void SlaveInstance::previewKit (const Preset& kit, juce::ThreadPoolJob* job)
{
    // The check, the load and the scan in one lock: two kit jobs could otherwise both build a
    // shared frame or scan pads the other is replacing.
    const juce::MessageManagerLock lock (job);
    if (!lock.lockWasGained())
        return;

    previewKitLocked (kit, job);
}

void SlaveInstance::previewKitLocked (const Preset& kit, juce::ThreadPoolJob* job) // message-manager lock held
{
    // A later listen stopped this one: its kit is the one to keep.
    if (auto* worker = dynamic_cast<PreviewWorker*> (job))
        if (worker->stopping.load())
            return;

    if (!isRenderable (rate.load()) || !ensureSharedProductLocked())
        return;

    auto* shared = sharedProduct.get();
    if (shared == nullptr)
        return;

    // Two kits whose paths differ only in case are two files.
    const auto path = kit.getFile().getFullPathName();
    if (path != lastKit)
    {
        shared->readXml (&kit.getElement(), XmlFlags::productPreset, &sharedFrame->getHistory());
        nextPad = 0;
        lastKit = path;
    }

    const auto& pads = shared->getInstrument().getPadGrid().getTypedItems();
    const int n = pads.size();
    if (n == 0)
        return;

    nextPad = nextPad % n;

    VornPad* chosen = nullptr;
    for (int index = nextPad; index < n; ++index)
    {
        nextPad = index + 1;
        auto* pad = dynamic_cast<VornPad*> (pads.getUnchecked (index));
        if (pad != nullptr && pad->getLayers().size() > 0)
        {
            chosen = pad;
            break;
        }
    }

    if (chosen == nullptr)
        chosen = dynamic_cast<VornPad*> (pads.getUnchecked (n - 1));

    if (chosen == nullptr)
        return;

    chosen->signalActivity (kitActivity);
    startJob (chosen->createPreset (&chosen->getPresets(), XmlFlags::preset), nullptr, nullptr);
}

//==============================================================================
void SlaveInstance::registerJob (PreviewWorker& job)
{
    const juce::ScopedLock sl (workerListLock);
    jobs.add (&job);
}

void SlaveInstance::unregisterJob (PreviewWorker& job)
{
    const juce::ScopedLock sl (workerListLock);
    activePreviews.removeFirstMatchingValue (&job);
    jobs.removeFirstMatchingValue (&job);
}

void SlaveInstance::adoptFrame (std::unique_ptr<OrboStudioFrame> frame)
{
    const juce::ScopedLock sl (workerListLock);
    handedFrames.add (frame.release());
}

//==============================================================================
SlaveInstance::PreviewWorker::PreviewWorker (SlaveInstance& instance, juce::ThreadPool& jobPool, std::unique_ptr<Preset> p,
                                             std::unique_ptr<juce::AudioFormatWriter> w,
                                             const InstrumentTransport* transportCopy)
    : juce::ThreadPoolJob ("previewAndRender")
    , owner (instance)
    , rendering (w != nullptr)
    , preset (std::move (p))
    , writer (std::move (w))
{
    if (transportCopy != nullptr)
        renderTransport = *transportCopy;
    else if (!rendering)
        liveTransport = owner.masterTransport;

    owner.registerJob (*this);
    registered = true;
    jobPool.addJob (this, true);
}

SlaveInstance::PreviewWorker::~PreviewWorker()
{
    // Only a job the pool dropped before it ran is still registered (the instance is waiting).
    if (registered)
        owner.unregisterJob (*this);
}

juce::ThreadPoolJob::JobStatus SlaveInstance::PreviewWorker::runJob()
{
    // Before the first prepare there is no rate to play at: nothing is built or sent.
    if (isRenderable (owner.rate.load()) && !shouldExit())
    {
        const auto type = preset->getStringAttribute ("type");

        if (type.equalsIgnoreCase ("VornPad"))
        {
            if (createJobProduct())
                loadPadPreset();
        }
        else if (type.equalsIgnoreCase ("SoundSetup"))
        {
            if (createJobProduct())
                loadLayerPreset();
        }
        else if (type.equalsIgnoreCase ("Vorn"))
        {
            owner.previewKit (*preset, this);
        }

        if (frame != nullptr && !midi.isEmpty() && waitUntilReady())
        {
            if (rendering)
                render();
            else
                preview();
        }
    }

    // Deleting the writer completes the file.
    writer.reset();
    deleteFrame();

    registered = false;
    owner.unregisterJob (*this);
    return jobHasFinished;
}

bool SlaveInstance::PreviewWorker::createJobProduct()
{
    // A listen that came meanwhile stopped this one: it would never join.
    const juce::MessageManagerLock lock (this);
    if (!lock.lockWasGained() || stopping.load())
        return false;

    const double current = owner.rate.load();
    const int block = rendering ? renderBlockSize : owner.preparedBlock.load();

    frame = std::make_unique<OrboStudioFrame>();
    auto* created = new VornStandalone (frame.get(), true);
    product = created;
    productInstrument = &created->getInstrument();

    prepareFrame (*frame, current, block);
    preparedRate = current;
    preparedBlock = block;
    frame->setPlayHead (this);
    return true;
}

VornPad* SlaveInstance::PreviewWorker::firstPad() const
{
    if (productInstrument == nullptr)
        return nullptr;

    const auto& pads = productInstrument->getPadGrid().getTypedItems();
    return pads.isEmpty() ? nullptr : dynamic_cast<VornPad*> (pads.getFirst());
}

void SlaveInstance::PreviewWorker::loadPadPreset()
{
    loadIntoFirstPad (false);
}

void SlaveInstance::PreviewWorker::loadLayerPreset()
{
    loadIntoFirstPad (true);
}

void SlaveInstance::PreviewWorker::loadIntoFirstPad (bool asLayer)
{
    const juce::MessageManagerLock lock (this);
    if (!lock.lockWasGained())
        return;

    auto* pad = firstPad();
    if (pad == nullptr)
        return;

    auto& history = frame->getHistory();
    beginTransactionOn (history, "listening to preset");
    if (asLayer)
        pad->getLayers().createItemFromXml (&history, &preset->getElement(), XmlFlags::preset);
    else
        pad->readXml (&preset->getElement(), XmlFlags::preset, &history);
    // A pad without a note would reach note 127 through JUCE's masking: it sends nothing.
    const int note = pad->getNoteNumber();
    if (note < 0 || note > 127)
        return;

    // A layer is released at once, so that its release is heard too.
    if (asLayer)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, layerVelocity), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note, layerVelocity), 0);
    }
    else
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)previewVelocity), 0);
    }
}

juce::String SlaveInstance::PreviewWorker::whatIsMissing() // message-manager lock held
{
    for (auto* sound : productInstrument->getOwnedResources().getSoundList().getTypedItems())
    {
        if (!sound->getPlayRecord().hasData())
            return "a sound without data";

        const double progress = sound->getRenderProgress();
        if (progress > 0.0 && progress < 1.0)
            return "a sound still rendering";
    }

    for (auto* pad : productInstrument->getPadGrid().getVornPads())
    {
        if (pad->getPoolSize() != pad->getTargetPoolSize())
            return "a pad without its voices";

        for (auto* layer : pad->getLayers().getTypedItems())
            if (layer->getPoolSize() != layer->getTargetPoolSize())
                return "a layer without its voices";
    }

    return {};
}

bool SlaveInstance::PreviewWorker::waitUntilReady()
{
    // Voice pools fill on the message thread and sample data loads in the background: a note
    // sent before would find no voice. A product that never gets ready plays what it has.
    for (int waited = 0; waited < readyLimitMilliseconds; waited += readyStepMilliseconds)
    {
        // The lock may be gained on every step (a destructor off the message thread).
        if (shouldExit())
            return false;

        {
            const juce::MessageManagerLock lock (this);
            if (!lock.lockWasGained())
                return false;

            if (whatIsMissing().isEmpty())
                return true;
        }

        juce::Thread::sleep (readyStepMilliseconds);
    }

    return !shouldExit();
}

void SlaveInstance::PreviewWorker::render()
{
    // Every output pair, so that a pad routed to another pair is not rendered silent: pairs 1 up
    // are added into pair 0, which is written.
    juce::AudioBuffer<float> block (scratchChannels, renderBlockSize);
    block.clear();
    const float* const pair[] = {block.getReadPointer (0), block.getReadPointer (1), nullptr};

    const juce::int64 bound = owner.getMaximumRenderLength();
    juce::int64 written = 0;

    while (!shouldExit() && written < bound)
    {
        if (!productInstrument->anyVoiceActive() && midi.isEmpty())
            break;

        block.clear();
        frame->processBlock (block, midi);
        midi.clear();

        for (int ch = 2; ch < scratchChannels; ++ch)
            block.addFrom (ch % 2, 0, block, ch, 0, renderBlockSize);

        // A writer that cannot write (a full disk) ends the render.
        if (!writer->writeFromFloatArrays (pair, 2, renderBlockSize))
            break;
        written += renderBlockSize;
    }
}

void SlaveInstance::PreviewWorker::preview()
{
    if (!joinList())
        return;

    while (waitForNextPoll() && keepsPlaying())
    {
    }

    const juce::ScopedLock sl (owner.workerListLock);
    owner.activePreviews.removeFirstMatchingValue (this);
}

bool SlaveInstance::PreviewWorker::joinList()
{
    // Under the message-manager lock no prepare can run between the check and the join.
    const juce::MessageManagerLock lock (this);
    if (!lock.lockWasGained() || stopping.load())
        return false;

    // A prepare while this job was loading skipped its frame.
    const double current = owner.rate.load();
    const int block = owner.preparedBlock.load();
    if (current != preparedRate || block != preparedBlock)
    {
        prepareFrame (*frame, current, block);
        preparedRate = current;
        preparedBlock = block;
    }

    const juce::ScopedLock sl (owner.workerListLock);
    owner.activePreviews.add (this);
    return true;
}

bool SlaveInstance::PreviewWorker::waitForNextPoll()
{
    for (int waited = 0; waited < pollMilliseconds; waited += pollStepMilliseconds)
    {
        if (shouldExit())
            return false;

        juce::Thread::sleep (pollStepMilliseconds);
    }

    return !shouldExit();
}

bool SlaveInstance::PreviewWorker::keepsPlaying()
{
    const juce::ScopedLock sl (owner.workerListLock);

    if (stopping.load())
    {
        if (fadeRemaining < 0)
        {
            fadeLength = juce::jmax (1, juce::roundToInt (fadeOutSeconds * preparedRate));
            fadeRemaining = fadeLength;
            fadePolls = 0;
        }

        // A fade the pull does not advance (the main product is not rendering) ends anyway.
        return fadeRemaining > 0 && ++fadePolls < maximumFadePolls;
    }

    return productInstrument->anyVoiceActive() || !midi.isEmpty();
}

void SlaveInstance::PreviewWorker::applyFade (juce::AudioBuffer<float>& block, int numSamples) noexcept // audio thread
{
    if (fadeRemaining < 0)
        return;

    const int ramp = juce::jmin (numSamples, fadeRemaining);
    const float start = (float)fadeRemaining / (float)fadeLength;
    const float end = (float)(fadeRemaining - ramp) / (float)fadeLength;

    for (int ch = block.getNumChannels(); --ch >= 0;)
    {
        block.applyGainRamp (ch, 0, ramp, start, end);
        if (ramp < numSamples)
            block.clear (ch, ramp, numSamples - ramp);
    }

    fadeRemaining -= ramp;
}

void SlaveInstance::PreviewWorker::deleteFrame()
{
    if (frame == nullptr)
        return;

    const juce::MessageManagerLock lock (this);
    if (lock.lockWasGained())
    {
        frame.reset();
        return;
    }

    // Asked to exit before the lock came: the instance deletes the frame on the message thread.
    frame->setPlayHead (nullptr);
    owner.adoptFrame (std::move (frame));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SlaveInstance::PreviewWorker::getPosition() const
{
    // Inside the job frame's block: for a preview the master's block, which writes the master's
    // record on this same thread; for a render the copy taken when it started.
    const InstrumentTransport& source = liveTransport != nullptr ? *liveTransport : renderTransport;

    if (productInstrument != nullptr)
        productInstrument->getPositionInfo() = source;

    return juce::Optional<PositionInfo> (static_cast<const PositionInfo&> (source));
}
