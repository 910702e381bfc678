#pragma once

#include "instrument/Voice.h"

#include <vector>

class LayerVoice;
class SoundSetups;

/**
    What pad and layer voices need of the pad that plays them. The product pad implements it and
    hands itself to its layer list (SoundSetups::setPadVoiceHost), so layer voices started without
    a pad voice find it too. Every call is made on the audio thread: no lock, no allocation.
*/
class PadVoiceHost
{
public:
    virtual ~PadVoiceHost() = default;

    /** The pad's layers (list order); changed only under the callback lock. Null: none. */
    virtual SoundSetups* getPadLayers() noexcept = 0;

    /** The instrument's sample rate (frames per second); not above 0 counts as 44100. */
    virtual double getVoiceSampleRate() const noexcept = 0;

    /** The instrument's latency in frames (the square of the most negative predelay). */
    virtual int getInstrumentLatency() const noexcept = 0;
};

/**
    The voice of one pad hit in the pad's voice group: one layer voice from the pool of each
    layer, driven as one. It ends with its last child.

    The children live in room fixed when the voice is made (at least minimumChildRoom, more for a
    pad with more layers then); a start never grows it, so a layer beyond sits the note out, as
    does a layer whose pool is empty. A child that finishes anywhere (its own render, a choke in
    its predelay, its layer going) leaves the children at once, under the group's lock, so no
    finished voice is ever listed by two owners.
*/
class PadVoice : public Voice
{
public:
    static constexpr int minimumChildRoom = 104;

    /** Reserves the children's room for the pad's layers as they are now. Message thread. */
    explicit PadVoice (PadVoiceHost& pad);
    ~PadVoice() override;

    /** Holds its note slot. */
    bool isOnNoteSlot() const override { return getNoteSlot() != -1; }

    /** Renders the children by index, last first; finishes itself when none is left. */
    bool render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                 bool lastSlice) override;

    /** Every child, last first, is released after the delay plus the predelay it has waited. */
    void release (int delaySamples) override;

    /** Every child, last first; one that finishes (still in its predelay) leaves at once. */
    void choke() override;

    /** Finishes every child, so each goes back to its pool. */
    void reset() override;

    /** Every child fades (true without children). */
    bool isFading() const override;

    /** A layer voice from every layer of the pad, last layer first, audible or not. */
    void start (const VoiceParameterSet* parameters) override;

    //==============================================================================
    int getNumChildren() const noexcept { return (int)children.size(); }
    LayerVoice* getChild (int index) const noexcept;
    int getChildRoom() const noexcept { return (int)children.capacity(); }
    PadVoiceHost& getPad() const noexcept { return pad; }

private:
    friend class LayerVoice;

    /** A child finished: it leaves the children. */
    void childFinished (LayerVoice& child) noexcept;
    void finishChildren() noexcept;

    PadVoiceHost& pad;
    std::vector<LayerVoice*> children;
    juce::CriticalSection noGroupLock;

    JUCE_DECLARE_NON_COPYABLE (PadVoice)
};
