/*
 * Turns an envelope's segments into a stream of control values, one per sample. start takes a
 * snapshot of the scales, durations and marks and enters the first segment; renderValues then
 * plays segment after segment, with endSegment choosing the successor and release jumping to the
 * marked one. Levels and curve modes are still read from the envelope's live table, so the code
 * that touches either works under the segment lock. Position and ramp are kept in members, which
 * lets a segment run on across block borders.
 */
#include "FlexibleEnvelopePolyClient.h"
#include "FlexibleEnvelope.h"

#include "Orbolib/core/ModulationConnection.h"

#include <climits>
#include <cmath>

namespace
{
// The parameter's audio value with its voice-constant connections, last first.
float withVoiceConstantModulation (const Parameter& p) noexcept
{
    float v = p.getAudioValue();
    const auto& connections = p.getVoiceConstantConnections();
    const float maxDepth = p.getDepthMax();

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* c = connections.getUnchecked (i);
        const float depth = c->getDepthValue();

        // The factor form scales between a reduced value and the full one: with a maximum depth of
        // 1 and a depth of 0.5, a source at 0 gives the factor 0.5 and a source at 1 gives 1.
        if (p.areConnectionsAdditive())
            v += c->value * depth;
        else
            v *= depth * c->value + 1.0f - (maxDepth != 0.0f ? depth / maxDepth : 0.0f);
    }

    return v;
}

// Maps the progress v through a segment to the part of the level change that is done; the four
// known modes run from 0 to 1. Exponential depends on the direction so that both bend upwards:
// halfway, a rise from 0 to 1 and a fall from 1 to 0 both stand at about 0.586. Flex returns the
// curve value itself at v = 0.5, so 0.5 is a straight line. The curve must lie strictly between 0
// and 1, which takeSnapshot ensures.
float shapeAt (int mode, float curve, bool rising, float v) noexcept
{
    switch (mode)
    {
        case AutomationNode::linear:
            return v;
        case AutomationNode::exponential:
            return rising ? 2.0f - std::exp2 (1.0f - v) : (float)(std::exp2 ((double)v) - 1.0);
        case AutomationNode::flex:
            return v / ((v - 1.0f) * (1.0f - 1.0f / curve) + v);
        case AutomationNode::sine:
            return (float)((std::cos (juce::MathConstants<double>::pi * v - juce::MathConstants<double>::pi) +
                            1.0) /
                           2.0);
        default:
            return 0.0f;
    }
}
} // namespace

FlexibleEnvelopePolyClient::FlexibleEnvelopePolyClient (FlexibleEnvelope& e, bool holds)
    : envelope (e)
    , holdsEnvelope (holds)
{
    // Taken once here and given back once in the destructor; the two must stay paired.
    if (holdsEnvelope)
        envelope.retainForAudio();
}

FlexibleEnvelopePolyClient::~FlexibleEnvelopePolyClient()
{
    if (holdsEnvelope)
        envelope.releaseFromAudio();
}

void FlexibleEnvelopePolyClient::takeSnapshot()
{
    // The lock is re-entrant, so callers that already hold it may call this.
    const juce::ScopedLock sl (envelope.getSegmentLock());
    const auto& table = envelope.getTable();

    controlInterval = juce::jmax (1, table.controlInterval);
    numRecords = juce::jlimit (0, maxRecords, table.numSegments);
    lastIndex = numRecords - 1;
    // A mark beyond the records that were taken counts as not set.
    sustainStartIndex = table.sustainStart < numRecords ? table.sustainStart : -1;
    sustainEndIndex = table.sustainEnd < numRecords ? table.sustainEnd : -1;
    releaseIndex = table.release < numRecords ? table.release : -1;

    // The shortest duration in samples: at 48000 Hz about 2.17, cut to 2 below.
    const double minimum = table.sampleRate / 22100.0;

    for (int i = numRecords; --i >= 0;)
    {
        auto& r = records[(size_t)i];
        r.index = i;

        if (auto* s = table.segment[(size_t)i])
        {
            r.time = withVoiceConstantModulation (s->time);
            r.vol = withVoiceConstantModulation (s->vol);
            r.curve = juce::jlimit (0.01f, 0.99f, withVoiceConstantModulation (s->getCurveParameter()));
        }

        // In double and limited: time up to 4 times a billion samples overflows an int, and a
        // duration of 0 would let a sustain loop of such segments spin without producing a sample.
        const double d = juce::jmax ((double)r.time * table.durationSamples[(size_t)i], minimum);
        // A product that is not finite becomes the longest duration, as casting it to int would be
        // undefined.
        r.duration = std::isfinite (d) ? (int)juce::jlimit (1.0, (double)INT_MAX, d) : INT_MAX;
    }
}

void FlexibleEnvelopePolyClient::snapshotAfterLoopChange()
{
    const juce::ScopedLock sl (envelope.getSegmentLock());
    takeSnapshot();

    if (!hasCurrent)
        return;

    // A position still inside the envelope is left alone: the running segment keeps its start and
    // target levels but plays against the new duration.
    if (lastIndex < 0)
        hasCurrent = false;
    else if (index > lastIndex)
        enterSegment (lastIndex);
}

// Combines the live level with the "vol" of the last snapshot, so a level edit counts from the
// next segment entered, while a "vol" change waits for a new snapshot.
float FlexibleEnvelopePolyClient::levelOf (int k) const
{
    // The table holds room for every record, so an index of the snapshot stays inside it even
    // when segments were removed since.
    return envelope.getTable().level[(size_t)k] * records[(size_t)k].vol;
}

// Starts from the present output, so a jump to a later segment makes no step. Segment 0 takes its
// own level as the curve's start, but the output is not set to it: a new note begins at 0 and
// reaches the curve within the first control interval. The final segment aims at its own level.
void FlexibleEnvelopePolyClient::enterSegment (int k)
{
    k = juce::jlimit (0, juce::jmax (0, lastIndex), k);
    index = k;
    hasCurrent = true;
    from = k == 0 ? levelOf (0) : current;
    to = k < lastIndex ? levelOf (k + 1) : levelOf (k);
    samplePos = 0;
}

void FlexibleEnvelopePolyClient::endSegment()
{
    const int next = index + 1;

    // The segment at the sustain end is not played while looping: with start 1 and end 3 the order
    // is 0, 1, 2, 1, 2 and so on until a release. Without a separate start mark the final segment
    // is entered and held.
    if (sustainEndIndex >= 0 && next == sustainEndIndex)
    {
        if (sustainStartIndex >= 0 && sustainStartIndex != sustainEndIndex)
            enterSegment (sustainStartIndex);
        else
            enterSegment (lastIndex);
    }
    else if (next >= lastIndex)
    {
        // Only a final level of exactly 0 finishes the renderer; otherwise it goes on holding that
        // level.
        if (levelOf (lastIndex) == 0.0f)
            finished = true;

        enterSegment (lastIndex);
    }
    else
    {
        enterSegment (next);
    }
}

void FlexibleEnvelopePolyClient::start()
{
    const juce::ScopedLock sl (envelope.getSegmentLock());
    finished = false;
    // Must come before enterSegment, which needs the records and the last index.
    takeSnapshot();
    current = 0.0f;
    increment = 0.0f;
    hasCurrent = false;

    if (numRecords > 0)
        enterSegment (0);
}

void FlexibleEnvelopePolyClient::release()
{
    const juce::ScopedLock sl (envelope.getSegmentLock());

    // Jumps from wherever the note is, even mid-segment. Without a release mark nothing changes
    // and a sustain loop goes on.
    if (hasCurrent && releaseIndex >= 0 && releaseIndex <= lastIndex)
        enterSegment (releaseIndex);
}

bool FlexibleEnvelopePolyClient::render (int numSamples, int startIndex,
                                         const juce::AudioPlayHead::PositionInfo* position)
{
    const bool ended = renderValues (numSamples, startIndex, position);

    // Only a voice's renderer speaks for the voice the sample player reads the flag for.
    if (holdsEnvelope)
        envelope.setEnded (ended);

    return ended;
}

bool FlexibleEnvelopePolyClient::renderValues (int numSamples, int startIndex,
                                               const juce::AudioPlayHead::PositionInfo*)
{
    if (numSamples <= 0 || startIndex < 0)
        return finished;

    // Voices and the mono renderer write to separate buffers, so neither overwrites the other's
    // values.
    auto& target = holdsEnvelope ? envelope.polyBuffer : envelope.buffer;
    target.ensure (startIndex + numSamples);

    if (!envelope.hasConnections())
        return finished;

    const juce::ScopedLock sl (envelope.getSegmentLock());
    double* out = target.data + startIndex;

    if (envelope.isMuted())
    {
        // Muted output is 1, not 0, and the position stands still meanwhile.
        std::fill (out, out + numSamples, 1.0);
        return finished;
    }

    if (!hasCurrent)
    {
        std::fill (out, out + numSamples, 0.0);
        return finished;
    }

    const auto& table = envelope.getTable();
    int i = 0;

    while (i < numSamples)
    {
        // Fetched anew on each pass, because endSegment changes the index without producing a
        // sample.
        const auto& r = records[(size_t)index];

        if (samplePos >= r.duration)
        {
            // The final segment never ends: it holds its level until a release or a new start.
            if (index >= lastIndex)
            {
                std::fill (out + i, out + numSamples, (double)current);
                break;
            }

            endSegment();
            continue;
        }

        const int mode = table.mode[(size_t)index];
        const int n = juce::jmin (numSamples - i, r.duration - samplePos);

        if (mode < AutomationNode::linear || mode > AutomationNode::sine)
        {
            // An unknown mode holds the output but still uses up the segment's time.
            std::fill (out + i, out + i + n, (double)current);
            i += n;
            samplePos += n;
            continue;
        }

        for (int j = 0; j < n; ++j)
        {
            out[i++] = current;

            // The shape is computed only once per control interval, with a straight ramp between.
            // For 100 samples and an interval of 64, the first ramp aims at v = 0.64 over 64 steps
            // and the second at v = 1 over the remaining 36. Aiming from the present output also
            // absorbs rounding errors of the ramp before.
            if (samplePos % controlInterval == 0)
            {
                const int e = juce::jmin (samplePos + controlInterval, r.duration);
                const float v = (float)e / (float)r.duration;
                const float w = from + shapeAt (mode, r.curve, to > from, v) * (to - from);
                const int steps = juce::jmin (controlInterval, r.duration - samplePos);
                increment = (w - current) / (float)steps;
            }

            current += increment;
            ++samplePos;
        }
    }

    return finished;
}
