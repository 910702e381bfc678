#include "instrument/SamplerInstrumentModule.h"
#include "instrument/MultiSamplerEditor.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include "instrument/SamplerResources.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboFrame.h"

#include <cmath>

SamplerResourcesOwner::SamplerResourcesOwner (OrboFrame* owningFrame)
    : ownedResources (std::make_unique<SamplerResources> (owningFrame))
{
    if (owningFrame != nullptr)
        ownedResources->setHistory (&owningFrame->getHistory());
}

SamplerResourcesOwner::~SamplerResourcesOwner() = default;

namespace
{
/** Only whole channel messages apply: a cut-off one (a note-on without its velocity) would be
    read past its bytes, a data byte above 127 would index past the 128 notes, and system
    exclusive would allocate as a message. */
bool isWholeChannelMessage (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1 || numBytes > 3 || data[0] < 0x80 || data[0] >= 0xf0)
        return false;

    if (numBytes != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;

    for (int i = 1; i < numBytes; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}
} // namespace

//==============================================================================
SamplerInstrumentModule::SamplerInstrumentModule (OrboFrame* owningFrame)
    : SamplerResourcesOwner (owningFrame)
    , SamplerInstrument (ownedResources.get(), owningFrame)
{
}

SamplerInstrumentModule::~SamplerInstrumentModule() = default;

void SamplerInstrumentModule::prepare (int blockSize, double newSampleRate)
{
    SamplerInstrument::prepare (blockSize, newSampleRate);
    ownedResources->prepare (blockSize, newSampleRate);
}

void SamplerInstrumentModule::releaseResources()
{
    SamplerInstrument::releaseResources();
    ownedResources->releaseResources();
}

void SamplerInstrumentModule::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    SamplerInstrument::changeListenerCallback (source);
    padGrid->updateLatencyCompensation();
}

juce::Component* SamplerInstrumentModule::createEditor()
{
    auto* editor = new MultiSamplerEditor (*this);
    editor->setSize (300, 300);
    return editor;
}

//==============================================================================
void SamplerInstrumentModule::processAudio() // audio thread
{
    // The frame points the main port at the host's channels and counts them written, so the
    // host's input (or garbage) would stay under the instrument: the block starts from silence.
    auto& output = getAudioOutput().getBuffer();
    for (int ch = output.getNumChannels(); --ch >= 0;)
        if (auto* data = output.getChannelData (ch))
            juce::FloatVectorOperations::clear (data, juce::jmax (0, output.getChannelLength (ch)));

    getBusList()->beginBlock (output.getNumSamples());
    renderInstrumentBlock();
}

void SamplerInstrumentModule::renderInstrumentBlock() // audio thread, under the callback lock
{
    auto& res = *ownedResources;
    const juce::ScopedLock renderLock (res.getRenderLock());

    // Every walked output port. The layer ports stay out of it (their voices mix into the layer
    // busses), and the port list itself is no place for the audio thread: a layer adds its port
    // there, unlocked, while the port is still being made.
    for (int i = audioOutputs.size(); --i >= 0;)
        audioOutputs.getUnchecked (i)->getBuffer().clearUnwritten();

    auto& output = getAudioOutput().getBuffer();
    const int numFrames = output.getNumSamples();
    const double rate = getSampleRate();

    // Every slice divides by the rate; without one there is nothing to render.
    if (!(rate > 0.0) || !std::isfinite (rate) || numFrames <= 0)
        return;

    remaining = numFrames;
    position = 0;

    padGrid->beginPadBusses (remaining);

    auto& midi = getMidiInput().getMidiBuffer();
    auto& hub = res.getMidiSources();
    hub.takePendingMidi (midi, remaining);
    hub.dispatchMidi (midi);

    readHostPosition();

    bool notesChanged = false;

    for (const auto meta : midi)
    {
        // An event before the current position (a negative time) applies at once: the position
        // never moves back, so no slice renders past the block.
        const int at = juce::jmax (position, meta.samplePosition);
        if (at >= position + remaining)
            break;

        renderSlice (at - position);

        if (isWholeChannelMessage (meta.data, meta.numBytes))
            notesChanged = applyEvent (juce::MidiMessage (meta.data, meta.numBytes, 0.0)) || notesChanged;
    }

    if (remaining > 0)
        renderSlice (remaining);

    if (notesChanged)
        hub.getNoteState().sendChange();

    padGrid->renderPads (numFrames, &getBusList()->getMasterMix());
    getBusList()->renderBusses (numFrames, &output);

    res.getSoundList().audioBlockFinished();
}

void SamplerInstrumentModule::renderSlice (int numFrames) noexcept // audio thread
{
    if (numFrames <= 0)
        return;

    const double bpm = *transport.getBpm();
    transport.beatsPerSample = bpm / (getSampleRate() * 60.0);
    transport.sliceBeats = numFrames * transport.beatsPerSample;

    if (transport.getIsPlaying())
    {
        transport.freeRunningPpq = transport.getPpqPosition().orFallback (0.0);
    }
    else
    {
        // Stopped, the beat position runs on by itself, advanced before the slice renders.
        transport.freeRunningPpq += transport.sliceBeats;
        transport.setPpqPosition (transport.freeRunningPpq);
    }

    auto& res = *ownedResources;
    res.processSlice (numFrames, transport);
    res.getVoiceGroups().renderVoiceGroups (position, numFrames, transport, numFrames == remaining);

    transport.positionInSamples = transport.getPpqPosition().orFallback (0.0) / transport.beatsPerSample;

    position += numFrames;
    remaining -= numFrames;
}

void SamplerInstrumentModule::readHostPosition() noexcept // audio thread
{
    auto* f = getFrame();
    auto* head = f != nullptr ? f->getPlayHead() : nullptr;
    if (head == nullptr)
        return;

    const auto info = head->getPosition();
    if (!info.hasValue())
        return;

    const double previousBpm = *transport.getBpm();
    const double previousPpq = transport.getPpqPosition().orFallback (0.0);

    static_cast<juce::AudioPlayHead::PositionInfo&> (transport) = *info;

    // The slices divide by the tempo: a missing, non-finite or non-positive one keeps the last.
    const auto bpm = info->getBpm();
    transport.setBpm (bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0 ? *bpm : previousBpm);

    const auto ppq = info->getPpqPosition();
    transport.setPpqPosition (ppq.hasValue() && std::isfinite (*ppq) ? *ppq : previousPpq);
}

bool SamplerInstrumentModule::applyEvent (const juce::MidiMessage& m) noexcept // audio thread
{
    auto& res = *ownedResources;
    auto& hub = res.getMidiSources();
    auto& notes = hub.getNoteState();
    auto* envelopes = &res.getEnvelopeList();

    if (m.isNoteOn())
    {
        const int note = m.getNoteNumber();
        const int velocity = m.getVelocity();
        notes.noteOn (note, velocity);
        hub.applyEvent (m, envelopes);

        // The grid's active pads stand for "audible": they change under the callback lock,
        // while a pad's own mute flag changes unlocked on the message thread.
        if (auto* pad = padGrid->getNoteMap().getPad (note))
            if (padGrid->getActiveItems().contains (pad))
                pad->triggerFromMidi (velocity, m.getChannel());

        return true;
    }

    if (m.isNoteOff (true))
    {
        const int note = m.getNoteNumber();
        notes.noteOff (note);
        hub.applyEvent (m, envelopes);

        if (auto* pad = padGrid->getNoteMap().getPad (note))
            pad->releaseFromMidi();

        return true;
    }

    if (m.isAllNotesOff() || m.isAllSoundOff())
    {
        // The keyboard display forgets the notes; sounding voices keep sounding.
        hub.resetNoteState();
        return true;
    }

    if (m.isController() && m.getControllerNumber() == 1)
    {
        const double amount = m.getControllerValue() / 127.0;
        const auto& sounds = res.getSoundList().getTypedItems();
        for (int i = sounds.size(); --i >= 0;)
            sounds.getUnchecked (i)->setScratchPosition (amount);
    }

    // The wheel's bends and every learned controller.
    hub.applyEvent (m, envelopes);
    return false;
}

//==============================================================================
void SamplerInstrumentModule::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    ownedResources->addToXml (element, xmlFlags);
    SamplerInstrument::writeXml (element, xmlFlags);
}

void SamplerInstrumentModule::readXml (const juce::XmlElement* element, int xmlFlags,
                                       juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    auto& res = *ownedResources;
    res.loadFromXml (element, xmlFlags, undoManager);

    // Up to 1.7 the voice groups and the sounds were children of the instrument's element.
    const double version = readStoredNumber (*element, "version", 0.0);
    if (std::isfinite (version) && version <= 1.7 + 1e-9)
    {
        // After the sources, as the resources read them: connections of the sounds find them.
        res.getSoundList().loadFromXml (element, xmlFlags, undoManager);
        res.getVoiceGroups().loadFromXml (element, xmlFlags, undoManager);
        res.getVoiceGroups().ensureMinimumItems();
        res.getModulationList().resolvePendingTargets (xmlFlags, undoManager);
        res.getModulationList().removeDeadConnections();
    }

    SamplerInstrument::readXml (element, xmlFlags, undoManager);

    // Restored predelays count now, not only after the next predelay change.
    computeLatency();
}
