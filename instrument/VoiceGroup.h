#pragma once

#include "instrument/Voice.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleParameter.h"

#include <array>
#include <atomic>
#include <vector>

/**
    A polyphony domain: the sounding voices in start order, 128 note slots, a voice limit
    ("voices") and a choke-fade time ("chktime").

    Everything that touches the active voices, the slots or the limit holds the group's lock,
    also on the message thread (limit changes, choke all, teardown); the meter reads an atomic
    count. The active voices and the render's snapshot hold maxActiveVoices from construction,
    so starting, finishing and rendering never allocate; a start beyond them starts nothing.
*/
class VoiceGroup : public ParamaterRecalculator, public AudioItem
{
    ORBO_XMLABLE (VoiceGroup)

public:
    static constexpr int numNoteSlots = 128;
    static constexpr int maxActiveVoices = 1024;
    static constexpr int defaultVoices = 64;
    static constexpr int missingVoices = 8;
    static constexpr int maxVoiceLimit = 128;

    VoiceGroup();

    /** Finishes every voice, as releaseResources does. */
    ~VoiceGroup() override;

    //==============================================================================
    /** The pad's and the layer's note-on; a slot outside 0..127 starts nothing. Audio thread. */
    void startVoiceOnNoteSlot (int slot, const VoiceParameterSet* trigger, VoiceSource& source);

    /** The note-off of a slot; slots outside 0..127 are ignored. Audio thread. */
    void releaseNoteSlot (int slot);

    /** A voice from the source in this group, the limit enforced; null when none is free. */
    Voice* startVoice (VoiceSource& source);

    /** Renders the active voices newest first into the work buffer. Audio thread. */
    void renderVoiceGroup (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                           bool lastSlice);

    /** Stores the limit (unless keepStored); the limit in force is clamped to 1..128 and takes
        effect at the next start. */
    void setVoiceLimit (int limit, bool keepStored);

    /** Chokes every active voice, newest first. */
    void chokeAll();

    int getActiveVoiceCount() const noexcept { return activeCount.load (std::memory_order_relaxed); }
    int getVoiceLimit() const noexcept { return voiceLimit.load (std::memory_order_relaxed); }

    /** The stored "voices", as read (possibly out of range). */
    int getNumVoices() const noexcept { return numVoices; }

    /** The limit pools are sized for: the stored value clamped to 1..128. */
    int getClampedVoiceCount() const noexcept { return juce::jlimit (1, maxVoiceLimit, numVoices); }

    void computeChokeFade();
    int getFadeLength() const noexcept { return fadeLength.load (std::memory_order_relaxed); }
    float getFadeStep() const noexcept { return fadeStep.load (std::memory_order_relaxed); }

    SSE2Buffer& getWorkBuffer() noexcept { return workBuffer; }
    SimpleParameter& getChokeTime() { return chktime; }
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** Whether the group is among its list's active groups: what the audio thread asks instead
        of the mute flags, which the message thread writes without a lock. */
    bool isRendered() const noexcept { return rendered.load (std::memory_order_relaxed); }
    void setRendered (bool shouldBeRendered) noexcept { rendered.store (shouldBeRendered, std::memory_order_relaxed); }

    /** The voice on the slot, or null. */
    Voice* getVoiceOnSlot (int slot) const noexcept;

    /** Whether the voice is among the active ones. */
    bool isVoiceActive (const Voice* voice) const;

    //==============================================================================
    void recalculate (Parameter& parameter) override;
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    juce::String getIconName() const override { return "voices"; }

    /** The group's row: meter, limit and choke fade. */
    juce::Component* createComponent() override;

    /** A drop onto a group does nothing. */
    bool isInterestedInDrag (DragPayload*) override { return false; }
    void itemDropped (int, int, DragPayload*) override {}

private:
    friend void finishVoice (Voice& voice);

    void releaseExcessVoices (int limit);
    void removeActiveVoice (Voice& voice);
    void finishAllVoices();
    int takeSnapshot();

    SimpleParameter chktime{"chktime", 0.0, 1.0, 0.01};
    int numVoices = defaultVoices;
    std::atomic<int> voiceLimit{0};
    std::atomic<int> activeCount{0};
    std::atomic<bool> rendered{false};

    std::vector<Voice*> activeVoices;
    std::vector<Voice*> snapshot;  // the render's copy
    std::vector<Voice*> chokeCopy; // the limit's and chokeAll's copy
    std::array<Voice*, numNoteSlots> noteSlots{};
    int nextVoiceId = 0;

    std::atomic<int> fadeLength{1};
    std::atomic<float> fadeStep{1.0f};
    double sampleRate = 44100.0;
    int workBufferLength = 0;
    SSE2Buffer workBuffer;

    juce::CriticalSection lock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceGroup)
    JUCE_DECLARE_NON_COPYABLE (VoiceGroup)
};
