#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class VoiceGroup;
class VoiceSource;
class VoiceParameterSet;

/**
    One sounding note of a voice group, made and pooled by its VoiceSource. A voice is started,
    released, choked, rendered and finished on the audio thread; it is made and deleted only on
    the message thread.
*/
class Voice
{
public:
    Voice() = default;
    virtual ~Voice() = default;

    /** Whether the voice still carries its note slot number (released voices keep it). */
    virtual bool isOnNoteSlot() const { return noteSlot != -1; }

    /** Renders one sub-block; true when the voice finished (it has then called finishVoice). */
    virtual bool render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                         bool lastSlice) = 0;

    /** Note-off after delaySamples more samples of sounding (0: now). */
    virtual void release (int delaySamples) = 0;

    /** Starts the choke fade; a voice still waiting out its start delay finishes at once. */
    virtual void choke() = 0;

    /** Called by finishVoice once the voice left its group: afterwards it holds no use of anything. */
    virtual void reset() = 0;

    virtual bool isFading() const = 0;

    /** Begins playing with the pad's voice parameters (may be null). */
    virtual void start (const VoiceParameterSet* parameters) = 0;

    /** Sizes the voice's per-voice chain state for its chain as it is now. Message thread,
        under the callback lock. */
    virtual void reserveChainState() {}

    VoiceGroup* getGroup() const noexcept { return group; }
    VoiceSource* getSource() const noexcept { return source; }
    int getNoteSlot() const noexcept { return noteSlot; }
    int getVoiceId() const noexcept { return voiceId; }
    int getDelayLength() const noexcept { return delayLength; }
    int getDelayRemaining() const noexcept { return delayRemaining; }

    /** The start delay a release on its slot defers by. */
    int getElapsedDelay() const noexcept { return delayLength - delayRemaining; }

protected:
    int delayLength = 0;
    int delayRemaining = 0;

private:
    friend class VoiceGroup;
    friend class VoiceSource;
    friend class PadVoice; // gives its layer voices its slot and group
    friend void finishVoice (Voice& voice);

    // Set by the group that starts the voice; the group finishes its voices before it goes, so
    // a plain pointer never outlives it.
    VoiceGroup* group = nullptr;

    // The source owns the voice, so it always outlives it.
    VoiceSource* source = nullptr;

    Voice** slotEntry = nullptr;
    int voiceId = -1;
    int noteSlot = -1;

    // Pool state, changed under the source's lock.
    bool inPool = false;
    bool retired = false;
    std::atomic<bool> retiredAndFinished{false};

    JUCE_DECLARE_NON_COPYABLE (Voice)
};

/**
    Ends a voice: out of its group's active voices and note slot (under the group's lock), reset,
    then back to its pool (or, when its pool was cleared while it played, marked for deletion on
    the message thread). Audio thread, or the message thread while the group is torn down.
*/
void finishVoice (Voice& voice);
