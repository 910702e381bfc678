#pragma once

#include "Orbolib/core/ModulationSourceRenderer.h"

#include <array>

class FlexibleEnvelope;

/**
    Plays one flexible envelope for one note (a voice's renderer) or for the mono connections (the
    envelope's own). The snapshot of the segments is taken at note-on into a fixed array, so
    nothing here allocates on the audio thread.

    A renderer made by FlexibleEnvelope::createRenderer holds one audio use of its envelope, so the
    envelope outlives it even when the history deleting it is cleared.
*/
class FlexibleEnvelopePolyClient : public ModulationSourceRenderer
{
public:
    static constexpr int maxRecords = 66;

    struct SegmentRecord
    {
        int duration = 1;
        int index = 0;
        float time = 1.0f;
        float vol = 1.0f;
        float curve = 0.5f;
    };

    /** A renderer that counts as a use of the envelope (a voice's) or not (the envelope's own). */
    FlexibleEnvelopePolyClient (FlexibleEnvelope& envelope, bool holdsEnvelope);
    ~FlexibleEnvelopePolyClient() override;

    void start() override;
    void release() override;
    bool isFinished() const override { return finished; }
    bool render (int numSamples, int startIndex, const juce::AudioPlayHead::PositionInfo* position) override;

    /** Takes the segments again; called under the envelope's lock. */
    void takeSnapshot();

    /** The mono renderer's snapshot at a loop change: a position past the new end moves into the
        final segment from the current level. */
    void snapshotAfterLoopChange();

    int getIndex() const { return index; }
    int getLastIndex() const { return lastIndex; }
    int getSamplePos() const { return samplePos; }
    float getCurrent() const { return current; }
    const SegmentRecord& getRecord (int i) const
    {
        return records[(size_t)juce::jlimit (0, maxRecords - 1, i)];
    }
    int getControlInterval() const { return controlInterval; }
    bool hasCurrentRecord() const { return hasCurrent; }

private:
    bool renderValues (int numSamples, int startIndex, const juce::AudioPlayHead::PositionInfo* position);
    void enterSegment (int k);
    void endSegment();
    float levelOf (int k) const;

    FlexibleEnvelope& envelope;
    const bool holdsEnvelope;

    std::array<SegmentRecord, maxRecords> records{};
    int numRecords = 0;
    int lastIndex = 0;
    int index = 0;
    int controlInterval = 64;
    float increment = 0.0f;
    float current = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    bool finished = true;
    bool hasCurrent = false;
    int sustainStartIndex = -1;
    int sustainEndIndex = -1;
    int releaseIndex = -1;
    int samplePos = 0;

    JUCE_DECLARE_NON_COPYABLE (FlexibleEnvelopePolyClient)
};
