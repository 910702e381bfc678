/*
 * Turns edits of a sample's regions, marker, mode and crossfade into what audio reads: a published
 * PlaybackRange and a window of frames for scratching. Edits come in through parameterChanged and
 * new data through audioDataChanged; from there updatePlayData and fillScratchWindow compute the
 * new state without the locks and then swap it in under them. On the audio side,
 * setScratchPosition sets a target that renderScratch glides towards while it fills the scratch
 * output. The effect render works from renderSource, which points into the sample's own memory, so
 * the render must stop and an empty record must be published before that memory goes.
 */
#include "Sound.h"
#include "BriskoSoundGUI.h"
#include "SoundListGUI.h"

#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/CopyableUndoableAction.h"
#include "Orbolib/audiodata/LoadFileToSound.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/List.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
constexpr int numSmoothers = 8;
constexpr double smootherSpeed = 0.0034;

// Scratch reads need four frames around the position.
constexpr int minimumScratchWindow = 4;
} // namespace

// Empty until it is installed; rangeSelected then passes a null component, and the span is applied
// without an undo step.
std::function<const juce::Component*(LoopGUI*)> BriskoSound::viewComponentOf;

juce::Component* BriskoSound::createComponent()
{
    return new SoundListGUI (*this);
}

juce::Component* BriskoSound::createEditorComponent()
{
    auto* editor = new BriskoSoundGUI (*this);

    if (auto* list = getList(); list != nullptr && isSelected())
    {
        // The selection can hold other kinds of item, so only those that cast to a sound reach the
        // editor.
        juce::Array<BriskoSound*> selected;
        for (auto* item : list->getSelection().getItemArray())
            if (auto* sound = dynamic_cast<BriskoSound*> (item))
                selected.add (sound);
        editor->setSounds (selected);
    }
    return editor;
}

BriskoSound::BriskoSound (const juce::File& file)
{
    for (int i = 0; i < numSmoothers; ++i)
        smoothers.add (new DeZipper())->getSpeed().setValue (smootherSpeed);

    // The render starts out on the default lock; setLocks replaces the whole thread object when a
    // different callback lock arrives. It keeps pointers to renderSource and chain, so both must
    // outlive it.
    renderThread = std::make_unique<MultiFxRenderThread> (&renderSource, &chain, getDefaultLock());

    presets.addListener (this);
    // Has to come before loadFile below, because the sample reports its new data through this
    // listener and audioDataChanged builds the record and the window from it.
    sample.addListener (this);
    reversed.addParameterListener (this);
    mode.addParameterListener (this);

    range.setName ("range");
    range.setOwnerPart (&loopView);
    rangeCopy.copyFrom (range);
    loopRegion.setName ("loop");
    loopRegion.setOwnerPart (&loopView);
    loopCopy.copyFrom (loopRegion);
    loopView.addLoopListener (this);
    loopView.addRegion (&range);

    // Regions and the marker are followed synchronously through their bounds, so the record
    // never waits for a change message.
    for (auto* bound : {(Marker*)&range.getStartMarker(), (Marker*)&range.getEndMarker(),
                        (Marker*)&loopRegion.getStartMarker(), (Marker*)&loopRegion.getEndMarker()})
        bound->addParameterListener (this);

    listenToRenderThread (true);
    phaseFlip.setIconName ("phaseFlip");

    if (file.existsAsFile())
    {
        setName (file.getFileNameWithoutExtension());
        loadFile (file, nullptr);
    }

    // These two are hooked up after the load, so what loading does to them is not answered by
    // parameterChanged; audioDataChanged refreshes the window and the record itself.
    crossfade.addParameterListener (this);
    scratchMarker.addParameterListener (this);
    scratchPosition.store (3.0);
    record.mode = &mode;
}

BriskoSound::~BriskoSound()
{
    // The render reads the sample, which as a later member would otherwise go first.
    renderThread->stopRender();
    listenToRenderThread (false);

    crossfade.removeParameterListener (this);
    scratchMarker.removeParameterListener (this);
    reversed.removeParameterListener (this);
    mode.removeParameterListener (this);

    for (auto* bound : {(Marker*)&range.getStartMarker(), (Marker*)&range.getEndMarker(),
                        (Marker*)&loopRegion.getStartMarker(), (Marker*)&loopRegion.getEndMarker()})
        bound->removeParameterListener (this);

    sample.removeListener (this);
    presets.removeListener (this);
    loopView.removeLoopListener (this);
    // From here weak references to this sound give null, before its members are destroyed.
    masterReference.clear();
    renderThread.reset();
}

//==============================================================================
void BriskoSound::setModulationInfo (ModulationInfo& info)
{
    // setFrom, not copyFrom: a sound added again (undo, a move) must not collect the lists twice.
    for (auto* target : std::initializer_list<Parameter*>{
             &voiceParameters.getOwnVolume(), &voiceParameters.getOwnPan(), &voiceParameters.getPitch(),
             &voiceParameters.getPredelay(), &mode, &phaseFlip, &reversed, &crossfade, &scratchMarker,
             &range.getStartMarker(), &range.getEndMarker(), &loopRegion.getStartMarker(),
             &loopRegion.getEndMarker()})
        target->ModulationInfo::setFrom (info);

    static_cast<ModulationInfo&> (chain).setFrom (info);
}

void BriskoSound::setLocks (juce::CriticalSection* newProcessingLock, juce::CriticalSection* newCallbackLock)
{
    // Set before the early return and before the swap below, so getProcessingLock already gives
    // the new lock when the render thread is exchanged.
    processingLock = newProcessingLock;

    if (newCallbackLock == callbackLock)
        return;

    callbackLock = newCallbackLock;
    // The render thread takes its lock at construction, so a new callback lock needs a new thread
    // object. It is built before any lock is taken. The old one is stopped and removed from the
    // chain's listeners first, so no change message can start it again.
    auto fresh = std::make_unique<MultiFxRenderThread> (
        &renderSource, &chain, callbackLock != nullptr ? *callbackLock : getDefaultLock());
    renderThread->stopRender();
    listenToRenderThread (false);

    {
        const juce::ScopedLock pl (getProcessingLock());
        // Audio reaches the render output through renderThread while it holds the processing lock,
        // so the pointer may only change under it.
        std::swap (renderThread, fresh);
    }

    // After the swap this holds the old thread object, which is destroyed here, outside the lock,
    // so audio does not wait for it.
    fresh.reset();
    listenToRenderThread (true);

    // The new thread has rendered nothing yet. Work is started only when the chain has active
    // effects and the record has data to feed them.
    if (!chain.getActiveItems().isEmpty() && getPlayRecord().hasData())
        renderThread->startRender();
}

juce::CriticalSection& BriskoSound::getProcessingLock() const
{
    return processingLock != nullptr ? *processingLock : getDefaultLock();
}

// Both the chain and its change relay notify the render thread. Add and remove must stay paired
// around every exchange or destruction of renderThread, or the chain would keep a pointer to a
// destroyed listener.
void BriskoSound::listenToRenderThread (bool shouldListen)
{
    if (shouldListen)
    {
        chain.getChangeRelay().addChangeListener (renderThread.get());
        chain.addChangeListener (renderThread.get());
    }
    else
    {
        chain.getChangeRelay().removeChangeListener (renderThread.get());
        chain.removeChangeListener (renderThread.get());
    }
}

//==============================================================================
void BriskoSound::loadFile (const juce::File& file, juce::UndoManager* undoManager)
{
    // An explicit load may ask again for a file that was refused before.
    refusedFile = juce::File();

    // The first file goes straight into the sample and leaves no undo step, even with an undo
    // manager, as there is no earlier file to return to.
    if (sample.getLoadedFile() == juce::File())
    {
        sample.setFile (file, true, false);
        return;
    }

    if (undoManager != nullptr)
    {
        undoManager->perform (new LoadFileToSound (file, &sample));
        return;
    }

    // Without an undo manager the same action runs once from the stack, so replacing a file takes
    // the same path with or without undo.
    LoadFileToSound action (file, &sample);
    action.perform();
}

void BriskoSound::audioDataWillChange()
{
    // Nothing may read the old data once it can go: the render first, then the voices.
    renderThread->stopRender();
    // publish waits for the processing lock, so once it returns no voice that keeps to that lock
    // still uses the old pointers.
    publish (PlaybackRange{});

    for (int i = renderSource.getNumDescriptors(); --i >= 0;)
        renderSource.pointChannel (i, nullptr, 0);

    renderSource.setSize (0, 0);
}

// Runs with null when the sample has lost its data: the regions and the marker are then detached,
// chain and render source are left alone, and updatePlayData publishes a record without data.
void BriskoSound::audioDataChanged (AudioDataPart* data)
{
    range.setOwnerPart (data);
    loopRegion.setOwnerPart (data);
    scratchMarker.setOwnerPart (data);

    if (data != nullptr)
    {
        const juce::ScopedLock cl (chain.getLock());
        chain.prepare (128, data->getSampleRate());
    }

    if (data != nullptr && data->getBuffer() != nullptr)
    {
        // The source must point at the new data before the chain's change message goes out,
        // because the render thread listens to the chain.
        pointRenderSourceAtData();
        chain.sendChangeMessage();
    }

    updatePlayData();
    fillScratchWindow();
    sendChangeMessage();
}

void BriskoSound::pointRenderSourceAtData()
{
    auto* data = sample.getAudioDataPart();

    if (data == nullptr)
        return;

    // Held while the channel pointers are taken, so the buffer cannot be exchanged between reading
    // its size and its channels. No frames are copied, which is why audioDataWillChange has to
    // clear these pointers again.
    const juce::ScopedLock bl (data->getBufferLock());
    auto* buffer = data->getBuffer();

    if (buffer == nullptr)
        return;

    const int channels = buffer->getNumChannels();
    const int frames = buffer->getNumSamples();
    renderSource.setSize (channels, frames);

    // The render only reads its input.
    for (int c = 0; c < channels; ++c)
        renderSource.pointChannel (c, const_cast<float*> (buffer->getReadPointer (c)), frames);
}

//==============================================================================
PlaybackRange BriskoSound::computeRecord() const
{
    // Starts as the empty record, so the early return below hands back one whose hasData is false.
    // Nothing is published here, so the calculation needs no lock.
    PlaybackRange next;
    next.mode = const_cast<PlayModeParameter*> (&mode);
    next.forward = !reversed.isOn();

    const auto* primary = sample.getChannelPointer (0);
    const auto* secondary = sample.getChannelPointer (1);
    const auto length = sample.getNumSamples();

    // Written as a negation so that a NaN length is turned away as well as one below a single
    // frame.
    if (primary == nullptr || secondary == nullptr || !(length >= 1.0))
        return next;

    const int total = (int)juce::jmin (length, (double)std::numeric_limits<int>::max());
    const double last = total - 1;

    // Restored regions may reach past the data or be anything; frames are clamped before they
    // become ints.
    auto frameAt = [total, last] (double normalised, double offset)
    { return Parameter::limitedValue (normalised * total + offset, 0.0, last, 0.0); };

    const auto currentMode = mode.getMode();
    // Shot mode plays the range, the other modes the loop region. The start position below comes
    // from the range in every mode, so it can lie outside the span.
    const Region& span = currentMode != PlayMode::shot ? loopRegion : range;

    // A restored region may be turned round or empty: voices get the frames between its bounds,
    // at least one.
    auto framesOf = [&frameAt] (const Region& region)
    {
        const double a = region.getStartMarker().getPosition();
        const double b = region.getEndMarker().getPosition();
        // With 1000 frames, bounds 0.25 and 0.5 give frames 250 to 499, as the end bound itself is
        // excluded by the offset of −1. Both bounds at 0.5 would give 500 and 499; jmax lifts the
        // last frame to 500, so one frame remains.
        const auto first = (int)frameAt (juce::jmin (a, b), 0.0);
        return std::make_pair (first, juce::jmax (first, (int)frameAt (juce::jmax (a, b), -1.0)));
    };

    const auto [first, lastFrame] = framesOf (span);
    const auto [rangeFirst, rangeLast] = framesOf (range);

    next.totalFrames = total;
    next.firstFrame = first;
    next.lastFrame = lastFrame;
    next.primary = primary;
    next.secondary = secondary;
    next.startPosition = (float)(reversed.isOn() ? rangeLast : rangeFirst);

    if (currentMode != PlayMode::shot)
    {
        const auto amount = crossfade.getValueWithin (0.0, 1.0, 0.0);
        // Half the span at most, so the fade never covers more than that. Frames 250 to 499 with a
        // crossfade of 0.5 give 0.5 × 0.5 × 249 = 62.25, cut to 62.
        next.crossfadeFrames = juce::jmax (0, (int)(amount * 0.5 * (next.lastFrame - next.firstFrame)));
    }

    return next;
}

void BriskoSound::publish (const PlaybackRange& next)
{
    // The empty record carries no mode, so it is filled in here: whatever is published, readers
    // find a valid mode pointer.
    auto whole = next;
    whole.mode = &mode;

    // Both locks are needed, in this order. The processing lock waits for voices that still use
    // the old pointers; the sound mutex keeps getPlayRecord, which takes only that one, from
    // copying a half-written record.
    const juce::ScopedLock pl (getProcessingLock());
    const juce::ScopedLock sl (soundMutex);
    record = whole;
}

void BriskoSound::updatePlayData()
{
    publish (computeRecord());
}

PlaybackRange BriskoSound::getPlayRecord() const
{
    const juce::ScopedLock sl (soundMutex);
    return record;
}

double BriskoSound::getRenderProgress() const noexcept
{
    return renderThread->getProgress();
}

const MultiClientAudioSampleBuffer<float>* BriskoSound::getRenderOutput() const noexcept
{
    // Until the render is complete there is no output to hand out, so callers must expect null
    // here at any block.
    if (renderThread->getProgress() < 1.0)
        return nullptr;

    return renderThread->getPublishedOutput();
}

void BriskoSound::audioBlockFinished() noexcept
{
    renderThread->audioBlockFinished();
}

//==============================================================================
void BriskoSound::fillScratchWindow()
{
    const auto* right = sample.getChannelPointer (0);
    const auto* left = sample.getChannelPointer (1);
    const auto length = sample.getNumSamples();
    const int total = left != nullptr && right != nullptr && length >= 1.0
                          ? (int)juce::jmin (length, (double)std::numeric_limits<int>::max())
                          : 0;

    // A restored "x-fade" can be anything; it sizes a buffer, so it is limited twice.
    int n = 0;

    // The window's length is the crossfade read as seconds: 0.5 at 48000 Hz gives 24000 frames.
    // Without data n stays 0 and an empty window is swapped in.
    if (total > 0)
        n = (int)Parameter::limitedValue (sample.getSampleRate() * crossfade.getValueWithin (0.0, 1.0, 0.0),
                                          0.0, (double)maxScratchWindowFrames, 0.0);

    // Made outside the lock: the audio thread waits for nothing but the swap.
    SSE2Buffer next (n);
    // The window is centred on the marker. With 96000 frames, the marker at 0.5 and a window of
    // 24000, it starts at 48000 − 12000 = 36000.
    const double centre = scratchMarker.getValueWithin (0.0, 1.0, 0.0) * total;
    const int first = (int)(centre - n * 0.5);

    for (int k = 0; k < n; ++k)
    {
        // Near either end of the sample the window reaches past the data; those frames are silent
        // rather than read out of bounds. The 64-bit sum cannot overflow close to the largest int.
        const auto i = (juce::int64)first + k;
        next[k] = i >= 0 && i < total ? _mm_set_pd ((double)left[i], (double)right[i]) : _mm_setzero_pd();
    }

    {
        const juce::ScopedLock sl (soundMutex);
        // Window and frame count change together under the mutex. The old frames end up in next
        // and are freed after the lock is released. The count is atomic because setScratchPosition
        // reads it without the mutex.
        std::swap (scratchWindow, next);
        windowFrames.store (n, std::memory_order_release);
    }
}

void BriskoSound::setScratchPosition (double amount) noexcept
{
    // A NaN would pass through jlimit and then stay in the smoothers' states, so the last good
    // position is kept instead.
    if (!std::isfinite (amount))
        return;

    amount = juce::jlimit (0.0, 1.0, amount);
    const auto frames = windowFrames.load (std::memory_order_acquire);
    // Keeps three frames clear at each end for the four-frame read. A window of 1006 frames and an
    // amount of 0.5 give 1000 × 0.5 + 3 = 503.
    scratchPosition.store ((frames - 6) * amount + 3.0, std::memory_order_relaxed);
}

void BriskoSound::renderScratch (int numFrames) noexcept
{
    // Held for the whole block, so fillScratchWindow cannot exchange the window while it is being
    // read.
    const juce::ScopedLock sl (soundMutex);

    if (mode.getValue() != 3.0)
        return;

    numFrames = juce::jmax (0, numFrames);

    // Prepared for the longest slice; a longer one grows the output only as a fallback.
    scratchOutput.setSize (numFrames);
    scratchFrames = numFrames;
    auto* out = scratchOutput.getData();

    const int n = scratchWindow.getSize();
    const auto* window = scratchWindow.getData();

    // Too short a window or a crossfade of zero still yields a full block of silence, so the
    // output never keeps frames of an earlier block. The negated test also catches NaN.
    if (!(crossfade.getValue() > 0.0) || n < minimumScratchWindow || window == nullptr)
    {
        for (int k = 0; k < numFrames; ++k)
            out[k] = _mm_setzero_pd();

        return;
    }

    // Coefficients and states in locals for the block, so that the cascade runs in registers.
    std::array<double, numSmoothers> approach, keep, y;

    for (int s = 0; s < numSmoothers; ++s)
    {
        const auto c = smoothers.getUnchecked (s)->getCoefficients();
        approach[(size_t)s] = c.approach;
        keep[(size_t)s] = c.keep;
        y[(size_t)s] = smoothers.getUnchecked (s)->y;
    }

    // Read once per block; the smoothers below turn the step between two blocks into a glide.
    const double target = scratchPosition.load (std::memory_order_relaxed);

    const auto half = _mm_set1_pd (0.5);
    const int top = n - 1;
    auto frameAt = [window, top] (juce::int64 i) { return window[juce::jlimit<juce::int64> (0, top, i)]; };

    for (int k = 0; k < numFrames; ++k)
    {
        double p = target;

        // Eight one-pole stages in series, from the last index down to 0, each feeding the next.
        // With approach 0.25 and keep 0.75, an input of 8 and a state of 4 give 2 + 3 = 5, which
        // becomes both the new state and the next stage's input.
        for (int s = numSmoothers; --s >= 0;)
        {
            p = approach[(size_t)s] * p + keep[(size_t)s] * y[(size_t)s];
            y[(size_t)s] = p;
        }

        // Neither jlimit nor the conversion to an integer below can deal with a NaN.
        if (!std::isfinite (p))
            p = 0.0;

        // The limits keep the integer conversion in range, and frameAt clamps each index to the
        // window, so the outer frames are repeated at the ends. A position of 3.25 becomes 4.25: i
        // is 4, f is 0.25, and frames 4 to 7 are read.
        const double shifted = juce::jlimit (-1.0, (double)n, p + 1.0);
        const auto i = (juce::int64)std::floor (shifted);
        const auto f = _mm_set1_pd (shifted - (double)i);

        const auto ym1 = frameAt (i);
        const auto y0 = frameAt (i + 1);
        const auto y1 = frameAt (i + 2);
        const auto y2 = frameAt (i + 3);

        // Cubic Hermite interpolation between y0 and y1, with slopes taken from the neighbours on
        // either side. At f = 0 the result is y0 and at f = 1 it is y1, so the curve runs on
        // without a jump from one frame to the next. Both channels are computed at once, one in
        // each half of the register.
        const auto c = _mm_mul_pd (_mm_sub_pd (y1, ym1), half);
        const auto v = _mm_sub_pd (y0, y1);
        const auto w = _mm_add_pd (c, v);
        const auto a = _mm_add_pd (_mm_add_pd (w, v), _mm_mul_pd (_mm_sub_pd (y2, y0), half));
        const auto t = _mm_sub_pd (_mm_mul_pd (a, f), _mm_add_pd (w, a));
        out[k] = _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (t, f), c), f), y0);
    }

    // The states go back so that the next block's glide continues where this one ended.
    for (int s = 0; s < numSmoothers; ++s)
        smoothers.getUnchecked (s)->y = y[(size_t)s];
}

//==============================================================================
void BriskoSound::setKeytrack (bool on)
{
    if (keytrack == on)
        return;

    keytrack = on;
    sendChangeMessage();
}

void BriskoSound::prepare (int blockSize, double sampleRate)
{
    // The smoothers' coefficients depend on the sample rate, so this comes before any scratch
    // render at the new rate.
    for (auto* z : smoothers)
        z->setSampleRate (sampleRate);

    // Sized here so that a block's scratch render allocates nothing.
    if (blockSize > scratchOutput.getCapacity())
    {
        // Voices read the output under the processing lock only, so the swap takes it too.
        SSE2Buffer bigger;
        // Memory is reserved before the locks are taken. As bigger is declared ahead of them, the
        // old buffer it holds after the swap is freed only once both are released. The frame count
        // is carried over, the frames are not.
        bigger.reserve (blockSize);
        const juce::ScopedLock pl (getProcessingLock());
        const juce::ScopedLock sl (soundMutex);
        bigger.setSize (scratchOutput.getSize());
        std::swap (scratchOutput, bigger);
    }

    // A file the reader refused is not asked for again at every prepare: one error is enough.
    if (!(refusedFile != juce::File() && sample.getFile() == refusedFile && !sample.hasAudioDataPart()))
        sample.prepareToPlay (blockSize, sampleRate);

    updatePlayData();
}

void BriskoSound::releaseResources()
{
    // The same order as when data changes: render stopped, empty record published, and only then
    // is the sample told to release.
    renderThread->stopRender();
    publish (PlaybackRange{});
    sample.releaseResources();
}

void BriskoSound::listChanged (List* newList)
{
    AudioItem::listChanged (newList);

    // A sound taken out of its list gives up its resources; prepare has to run again before it
    // plays.
    if (newList == nullptr)
        releaseResources();
}

std::unique_ptr<Preset> BriskoSound::createPreset (PresetListBase*, int)
{
    return nullptr;
}

//==============================================================================
void BriskoSound::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Regions, marker and x-fade are followed through their parameters, synchronously.
}

bool BriskoSound::isRegionBound (const Marker& marker, const Region& region) const noexcept
{
    return &marker == &region.getStartMarker() || &marker == &region.getEndMarker();
}

void BriskoSound::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == &scratchMarker)
    {
        fillScratchWindow();
        return;
    }

    if (&parameter == &crossfade)
    {
        fillScratchWindow();
        updatePlayData();
        return;
    }

    // Bounds are told apart by address, so a marker of neither region falls through.
    if (auto* marker = dynamic_cast<Marker*> (&parameter);
        marker != nullptr && (isRegionBound (*marker, range) || isRegionBound (*marker, loopRegion)))
    {
        fillScratchWindow();
        updatePlayData();
        return;
    }

    if (&parameter == &mode)
    {
        // A read keeps the regions and the marker it restored; only edits synchronise them.
        if (reading)
            showRegionsOf (mode.getMode());
        else
            followModeChange (mode.getMode());
    }

    if (&parameter == &mode || &parameter == &reversed)
    {
        updatePlayData();
        sendChangeMessage();
    }
}

void BriskoSound::showRegionsOf (PlayMode newMode)
{
    // Everything is taken out first and then added by mode, so the method can be called
    // repeatedly, as readXml does, without showing a region twice.
    loopView.removeRegion (&loopRegion, false);
    loopView.removeRegion (&range, false);
    loopView.removeMarker (&scratchMarker, false);

    if (newMode == PlayMode::scratch)
    {
        loopView.addMarker (&scratchMarker);
        fillScratchWindow();
        return;
    }

    loopView.addRegion (&range);

    if (newMode != PlayMode::shot)
        loopView.addRegion (&loopRegion);
}

void BriskoSound::followModeChange (PlayMode newMode)
{
    // Carries the place over between marker and range. Entering scratch puts the marker at the
    // range's start, and any other mode moves the range to the marker. These moves come back
    // through parameterChanged, which refreshes window and record at once.
    if (newMode == PlayMode::scratch)
        scratchMarker.setPosition (true, range.getStart());
    else
        range.moveTo ((float)scratchMarker.getValueWithin (0.0, 1.0, 0.0));

    showRegionsOf (newMode);
}

//==============================================================================
void BriskoSound::rangeSelected (LoopGUI* view, double start, double end)
{
    spanSelected (viewComponentOf != nullptr ? viewComponentOf (view) : nullptr, start, end);
}

void BriskoSound::spanSelected (const juce::Component* component, double start, double end)
{
    if (!(std::isfinite (start) && std::isfinite (end)))
        return;

    // Dragged leftwards, the span is the same.
    if (end < start)
        std::swap (start, end);

    auto& target = HeldModifiers::isAltHeld() ? loopRegion : range;
    // Start and length, not start and end: a drag from 0.6 to 0.2 is swapped above and becomes
    // start 0.2, length 0.4. The target's name is carried over because the whole span is copied
    // onto it.
    Region span;
    span.setRange (false, (float)start, (float)(end - start));
    span.setName (target.getName());

    auto* history = component != nullptr ? findHistory (component) : nullptr;

    // Without a history the span applies at once and nothing is recorded.
    if (history == nullptr)
    {
        target.copyFrom (span);
        return;
    }

    beginTransactionOn (*history, "change region");
    // The action gets the target, its state before and its state after. The target still has its
    // old bounds here, so it serves as its own earlier state.
    history->perform (new CopyableUndoableAction<Region> (target, target, span));
}

void BriskoSound::markerDragEnded (Marker* marker, const juce::MouseEvent& event)
{
    markerDragEnded (marker, event.eventComponent, event.getDistanceFromDragStart() != 0);
}

void BriskoSound::markerDragEnded (Marker* marker, const juce::Component* component, bool moved)
{
    // A click without movement changes nothing and must not leave an empty undo step.
    if (marker == nullptr || !moved)
        return;

    auto* history = component != nullptr ? findHistory (component) : nullptr;

    // When a drag ends the region already has its new bounds, so the earlier state has to come
    // from the copy. The copy is then brought up to date, with or without a history, so that the
    // next drag is measured from here.
    auto recordChange = [history] (Region& region, Region& copy, const char* transaction)
    {
        if (history != nullptr)
        {
            beginTransactionOn (*history, transaction);
            history->perform (new CopyableUndoableAction<Region> (region, copy, region));
        }

        copy.copyFrom (region);
    };

    if (isRegionBound (*marker, range))
        recordChange (range, rangeCopy, "change region");

    if (isRegionBound (*marker, loopRegion))
        recordChange (loopRegion, loopCopy, "change loop");
}

//==============================================================================
void BriskoSound::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItem::writeXml (element, xmlFlags);
    chain.addToXml (element, xmlFlags);
    scratchMarker.addToParentXml (*element, xmlFlags);
    // The parent element takes ownership of each child, hence the release.
    element->addChildElement (sample.createAudioLoopXml().release());
    element->addChildElement (range.createXml ("region").release());
    element->addChildElement (loopRegion.createXml ("loop").release());
    element->setAttribute ("reversed", reversed.isOn() ? 1.0 : 0.0);
    voiceParameters.writeXml (element, xmlFlags);
    phaseFlip.addToParentXml (*element, xmlFlags);
    crossfade.addToParentXml (*element, xmlFlags, "crossfade");
    element->setAttribute ("keytrack", keytrack ? 1 : 0);
    element->setAttribute ("loopmode", (int)mode.getMode());
}

void BriskoSound::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // While this is set, a mode change only switches what the view shows. followModeChange would
    // move the marker or the range and overwrite what was just restored. The old value comes back
    // however the method is left.
    const juce::ScopedValueSetter<bool> whileReading (reading, true);

    AudioItem::readXml (element, xmlFlags, undoManager);
    chain.loadFromXml (element, xmlFlags, undoManager);
    scratchMarker.restoreFromParentXml (*element, xmlFlags, undoManager);

    // A sound setup preset carries settings only: the sample already in the sound stays, and the
    // rest is applied to it.
    if (xmlFlags != XmlFlags::soundSetupPreset)
    {
        if (auto* audioLoop = element->getChildByName ("audioloop"))
        {
            sample.restoreFromXml (*audioLoop);
            refusedFile = juce::File();

            // The sample it holds already is not asked for again: that would restart its render.
            if (!sample.hasAudioDataPart() || sample.getLoadedFile() != sample.getFile())
                sample.requestResource (true);

            // The file exists but gave no data, so it is remembered and prepare does not ask for
            // it again. A missing file is not marked, so prepare still tries it.
            if (!sample.hasAudioDataPart() && sample.getFile().existsAsFile())
                refusedFile = sample.getFile();
        }
    }

    if (auto* child = element->getChildByName ("region"))
        range.readXml (*child);

    if (auto* child = element->getChildByName ("loop"))
        loopRegion.readXml (*child);

    // getBoolAttribute goes by the first character, so the 1.0 that writeXml stores reads back as
    // true.
    reversed.setValue (element->getBoolAttribute ("reversed", false) ? 1.0 : 0.0);
    voiceParameters.readXml (element, xmlFlags, undoManager);
    phaseFlip.restoreFromParentXml (*element, xmlFlags, undoManager);
    crossfade.restoreFromParentXml (*element, xmlFlags, undoManager, "crossfade");

    if (auto* state = element->getChildByName ("state"))
    {
        guiState = *state;
        guiState.setTagName ("guistate");
    }

    keytrack = element->getBoolAttribute ("keytrack", false);
    updatePlayData();

    mode.setValue ((double)element->getIntAttribute ("loopmode", 0));
    // Called directly as well, so the view and the window match the restored regions without
    // relying on the mode's own callback. The record is published last, when every value it is
    // computed from is in place.
    showRegionsOf (mode.getMode());
    fillScratchWindow();
    updatePlayData();
}
