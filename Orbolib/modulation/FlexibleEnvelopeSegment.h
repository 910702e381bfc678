#pragma once

#include "AutomationNode.h"

#include "Orbolib/core/ExponentialParameter.h"

class FlexibleEnvelope;

/** A scale parameter of a segment: connections to it start voice-constant, taken once per note. */
template <class ParameterType> class SegmentScaleParameter : public ParameterType
{
public:
    template <class... Args>
    explicit SegmentScaleParameter (Args&&... args)
        : ParameterType (std::forward<Args> (args)...)
    {
        this->allowsPerSample = false;
        this->allowsVoiceConstant = true;
    }
};

/**
    One breakpoint of a flexible envelope: its level, the curve to the next breakpoint, the scales
    "time" (duration × time²) and "vol" (level), and the sustain and release marks. Segment i runs
    from its node to node i + 1; the last segment has no end.
*/
class FlexibleEnvelopeSegment : public AutomationNode
{
    ORBO_XMLABLE (FlexibleEnvelopeSegment)

public:
    static constexpr int openEndSamples = 1000000000;

    FlexibleEnvelopeSegment (FlexibleEnvelope* owner, const juce::String& segmentName);
    ~FlexibleEnvelopeSegment() override;

    /** Each setter clears the flag on every other segment first; none is undoable. */
    void setSustainStart (bool shouldBe);
    void setSustainEnd (bool shouldBe);
    void setRelease (bool shouldBe);
    bool isSustainStart() const { return sustainStart; }
    bool isSustainEnd() const { return sustainEnd; }
    bool isRelease() const { return release; }

    void setTimeInMacro (bool shouldBe);
    void setVolumeInMacro (bool shouldBe);
    bool isTimeInMacro() const { return timeInMacro; }
    bool isVolumeInMacro() const { return volumeInMacro; }

    FlexibleEnvelope* getEnvelope() const;

    /** The span to the next node in samples at the envelope's tempo, limited to [1, INT_MAX]. */
    void computeDuration();

    float getLevel() const { return 1.0f - (float)getValue(); }
    float getNextLevel() const { return 1.0f - getNextValue(); }
    float getNextScaledLevel() const;
    float getSpan() const;

    void notifyEnvelope();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    SegmentScaleParameter<ExponentialParameter> time{"time", 0.0, 2.0, 1.0};
    SegmentScaleParameter<SimpleParameter> vol{"vol", 0.0, 2.0, 1.0};

    int durationSamples = openEndSamples;
    float durationSeconds = 0.0f;

private:
    enum class Mark
    {
        sustainStart,
        sustainEnd,
        release
    };

    void setMark (Mark mark, bool shouldBe);
    bool& flagOf (Mark mark);

    bool timeInMacro = false;
    bool volumeInMacro = false;
    bool release = false;
    bool sustainStart = false;
    bool sustainEnd = false;
    juce::WeakReference<FlexibleEnvelope> envelope;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FlexibleEnvelopeSegment)
    JUCE_DECLARE_NON_COPYABLE (FlexibleEnvelopeSegment)
};
