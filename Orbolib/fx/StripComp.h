#pragma once

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ParameterInteractionListener.h"
#include "Orbolib/core/ParameterTextConverter.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/RatioParameter.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleParameter.h"

/**
    The compressor engine embedded by the channel strip and used as a level detector by the
    dynamic EQ's bands. Not a chain element and not saved by itself: the owner adds the eight
    parameters to its own list and tells it the processing rate. Buffers hold one double pair
    per frame, one lane per channel.
*/
class StripComp : public ParameterTextConverter, public ParameterInteractionListener
{
public:
    StripComp();
    ~StripComp() override;

    /** Stores the rate, sets the mean-square coefficient and zero-fills the five state pairs. */
    void setSampleRate (double newRate);
    double getSampleRate() const noexcept { return rate; }

    /** Writes input.getSize() linear gain pairs into gains (sized by the caller); updates pairs 0..2. */
    void computeGain (const SSE2Buffer& input, SSE2Buffer& gains) noexcept;

    /** Applies gains to block in place with makeup and mix; updates the peak holds (pairs 3 and 4). */
    void applyMakeupAndMix (SSE2Buffer& block, const SSE2Buffer& gains) noexcept;

    /** Stereo-linked smoothed level above the threshold in dB, the same in both lanes; pair 1 only. */
    void detectLevel (const SSE2Buffer& input, SSE2Buffer& levels) noexcept;

    /** Pair 2: the lowest gain in dB since the owner's meter last relaxed it (0 or negative). */
    __m128d& getReductionHold() noexcept { return state[2]; }

    /** The whole state: mean square, envelope, reduction hold, input peak, compressed peak. */
    SSE2Buffer& getState() noexcept { return state; }

    /** The time text of "attack" or "release"; empty for any other parameter. */
    juce::String convertToText (Parameter& parameter);
    juce::String valueToText (Parameter& parameter) override { return convertToText (parameter); }

    /** The learn-makeup gesture: only for "makeup" with Alt held. */
    void mouseDown (Parameter& parameter, const juce::MouseEvent& event);
    void mouseUp (Parameter& parameter, const juce::MouseEvent& event);
    void interactionStarted (Parameter& p, const juce::MouseEvent& e) override { mouseDown (p, e); }
    void interactionEnded (Parameter& p, const juce::MouseEvent& e) override { mouseUp (p, e); }

    /** Alt-flag forms of the gesture, for callers without a mouse event. */
    void learnMakeupStart (bool altHeld);
    void learnMakeupEnd (bool altHeld);

    /** The coefficients k of the current values at the stored rate; attack and release limited to 0..1. */
    double getAttackCoefficient() const noexcept;
    double getReleaseCoefficient() const noexcept;
    static double attackCoefficient (double attack, double sampleRate) noexcept;
    static double releaseCoefficient (double release, double sampleRate) noexcept;

    SimpleParameter& getMs() { return ms; }
    PercentageParameter& getAttack() { return attack; }
    PercentageParameter& getRelease() { return release; }
    RatioParameter& getRatio() { return ratio; }
    DBParameter& getThreshold() { return threshold; }
    PercentageParameter& getHardness() { return hardness; }
    DBParameter& getMakeup() { return makeup; }
    PercentageParameter& getMix() { return mix; }

    /** The eight parameters in table order. */
    juce::Array<Parameter*> getParameters();

private:
    SimpleParameter ms{"ms", 0.0, 1.0, 0.0};
    PercentageParameter attack{"attack", 0.0, 0.0, 1.0};
    PercentageParameter release{"release", 0.3, 0.0, 1.0};
    RatioParameter ratio{"ratio", 0.0};
    DBParameter threshold{"threshold", -50.0, 0.0, 0.0};
    PercentageParameter hardness{"hardness", 0.75, 0.0, 1.0};
    DBParameter makeup{"makeup", 0.0, 36.0, 0.0};
    PercentageParameter mix{"mix", 1.0, 0.0, 1.0};

    // Defined before the owner's first rate change so the texts and coefficients are.
    double rate = 44100.0;
    SSE2Buffer state{5};
    double meanSquareCoefficient = 0.0;

    JUCE_DECLARE_NON_COPYABLE (StripComp)
};
