#pragma once

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/ParameterInteractionListener.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SimpleParameter.h"

#include <atomic>
#include <cmath>
#include <cstdint>

class BiquadPeakEQCoeffs;

/** The band type, 0..10; its options carry the type's icon. */
class BandTypeParameter : public SimpleParameter
{
public:
    explicit BandTypeParameter (BiquadPeakEQCoeffs* owner);

    /** The owner's name + "-type", or "type" without owner. */
    juce::String getName() const override;

    /** The ownerless instance behind the band-type menu, made once under a mutex. */
    static BandTypeParameter& getSharedInstance();

private:
    BiquadPeakEQCoeffs* owner;
};

/** The gain, -1..1; gain in dB = value x the owner's gain range. */
class BiquadGainParameter : public DBParameter
{
public:
    explicit BiquadGainParameter (BiquadPeakEQCoeffs* owner);

    juce::String getName() const override;

    /** The owner's gain in dB with 2 decimals and "db". */
    juce::String valueToText (Parameter& parameter) override;

private:
    BiquadPeakEQCoeffs* owner;
};

/** The frequency, 0..1 on a logarithmic scale between the owner's bounds; saved in Hz. */
class BiquadFrequencyParameter : public SimpleParameter
{
public:
    explicit BiquadFrequencyParameter (BiquadPeakEQCoeffs* owner);

    juce::String getName() const override;

    /** Hz of the current value. */
    double getFrequency() const;

    /** Hz of a 0..1 value. */
    double toFrequency (double value) const;

    /** The 0..1 value of a frequency in Hz (not clamped; non-finite for f <= 0). */
    double fromFrequency (double hz) const;

    /** Stores the rate and recomputes the angular frequency of the current value. */
    void setSampleRate (double fs);
    double getSampleRate() const { return sampleRate; }

    /** 2 pi f / fs of the current value; 0 while no rate is set. */
    double getAngularFrequency() const { return angularFrequency; }

    void computeAudioValue (double v) override;
    juce::String valueToText (Parameter& parameter) override;
    double textToValue (Parameter& parameter, const juce::String& text) override;

    /** "value" in Hz with "absolute" = 1. */
    std::unique_ptr<juce::XmlElement> createParameterXml (const juce::String& suffix, int xmlFlags) override;

    /** An "absolute" value is taken in Hz and turned back into 0..1. */
    void restoreFromParentXml (const juce::XmlElement& element, int xmlFlags, juce::UndoManager* undoManager,
                               const juce::String& suffix = {}) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    /** A copy of a stored element whose "value" is the plain 0..1 value. */
    juce::XmlElement toPlainValue (const juce::XmlElement& stored) const;

    BiquadPeakEQCoeffs* owner;
    double sampleRate = 0.0;
    double angularFrequency = 0.0;
};

/** The width, -2..2; Q = 10^-value (100 .. 0.01). */
class BiquadWidthParameter : public SimpleParameter
{
public:
    explicit BiquadWidthParameter (BiquadPeakEQCoeffs* owner);

    /** The owner's name + "-width", or "Q" without owner. */
    juce::String getName() const override;

    /** The current Q. */
    double getWidth() const { return q; }

    /** Sets the current Q directly and sends a change message. */
    void setWidthValue (double newQ);

    void computeAudioValue (double v) override;
    juce::String valueToText (Parameter& parameter) override;

    /** A typed Q, clamped to 0.01..100. */
    double textToValue (Parameter& parameter, const juce::String& text) override;

    /** Fifty steps over the range for a drag without modifiers. */
    double getStepSize (const juce::ModifierKeys& mods, bool forWheel) override;

private:
    BiquadPeakEQCoeffs* owner;
    double q = 1.0;
};

/**
    The settings of one second-order band (type, gain, frequency, width) and its normalised
    biquad coefficients, recomputed whenever a setting or the sample rate changes. The recursion
    is y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
*/
class BiquadPeakEQCoeffs : public ParamaterRecalculator,
                           public ParameterInteractionListener,
                           public virtual SimpleNamableObject
{
public:
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    explicit BiquadPeakEQCoeffs (int initialType = 0);
    ~BiquadPeakEQCoeffs() override;

    /** Any parameter change: the coefficients follow. */
    void recalculate (Parameter& changed) override { recalculate (&changed); }

    /**
        Band type, width value, icons, amplitude factor and coefficients; null when no parameter
        changed. Everything is computed first and then handed to publish in one go.
    */
    virtual void recalculate (Parameter* changed);

    /** Linear magnitude of the current coefficients at f Hz (at the object's own rate). */
    virtual double getMagnitudeForFrequency (double f) const;

    virtual double getGainDecibels() const { return gain.getValue() * getGainRange(); }
    virtual double getAmplitude() const { return std::pow (10.0, getGainDecibels() / 40.0); }
    virtual double getMinFrequency() const { return 20.0; }
    virtual double getMaxFrequency() const { return 20000.0; }

    /** Sets the parameters' icons for the current type; types 8 to 10 change nothing. */
    virtual void updateIconNames();
    virtual double getGainRange() const { return 15.0; }

    /** The width parameter's current Q (for the current band type). */
    double getWidth() const { return widthFor (bandType); }

    /** A press on gain remembers the width's start value, and one on width the gain's. */
    void interactionStarted (Parameter& parameter, const juce::MouseEvent& event) override;

    /** Stores fs here and in the frequency parameter, tells the frequency's listeners and
        recalculates; the rate it already has changes nothing and sends nothing. */
    void setSampleRate (double fs);
    double getSampleRate() const { return sampleRate; }

    /** Sets the type through setValue when it differs from the band type. */
    void setBandType (int type, juce::UndoManager* undoManager = nullptr);
    int getBandType() const { return bandType; }

    /** The coefficients of the last recalculation (b0 = 1, the rest 0 before the first). */
    const Coefficients& getCoefficients() const { return coefficients; }
    double getAmplitudeFactor() const { return amplitudeFactor; }
    double getWidthValue() const { return widthValue; }
    double getAngularFrequency() const { return frequency.getAngularFrequency(); }

    BandTypeParameter& getType() { return type; }
    BiquadGainParameter& getGain() { return gain; }
    BiquadFrequencyParameter& getFrequency() { return frequency; }
    BiquadWidthParameter& getWidthParameter() { return width; }
    PercentageParameter& getMix() { return mix; }

    /** 20 log10 (x), or -1000 below 9e-51. */
    static double gainToDecibels (double x);

    /** The menu of the band types (ids 1 + option index); built apart from showing it. */
    static juce::PopupMenu buildBandTypeMenu();

    /** The type value of a result of buildBandTypeMenu, or -1 when dismissed. */
    static int bandTypeFromMenuResult (int result);

    /** Shows the band-type menu (a synchronous menu) and returns the chosen type, or -1. */
    static int chooseBandTypeFromMenu();

    /** The angular frequency the coefficients use: below pi, so the poles stay inside the unit circle. */
    static double limitAngularFrequency (double w0) noexcept;

    /**
        The normalised coefficients of band type t (0..7) at angular frequency w (limited as above),
        amplitude factor a and width value b (the beta of a shelf, else the Q); b0 = 1 and the rest 0
        for any other type. The band's own recalculation uses it too.
    */
    static Coefficients coefficientsFor (int t, double w, double a, double b) noexcept;

protected:
    /** What one recalculation derives from the settings. */
    struct Derived
    {
        int bandType = 0;
        double widthValue = 1.0;
        double amplitudeFactor = 1.0;
        Coefficients coefficients;
    };

    /** The width value of band type t before the shelf correction: the width parameter's Q. */
    virtual double widthFor (int t) const
    {
        juce::ignoreUnused (t);
        return width.getWidth();
    }

    /**
        Stores a derived set unless a later recalculation has stored its own already (the
        generation tells). A unit whose audio thread reads the set overrides it to store under the
        lock that thread holds, and takes that lock for nothing else.
    */
    virtual void publish (const Derived& derived, std::uint32_t generation);

    int bandType = 0;
    BandTypeParameter type{this};
    BiquadGainParameter gain{this};
    BiquadFrequencyParameter frequency{this};
    BiquadWidthParameter width{this};
    PercentageParameter mix{"mix", 1.0, 0.0, 1.0};
    double sampleRate = 1000.0;
    double amplitudeFactor = 1.0;
    double widthValue = 1.0;
    Coefficients coefficients;

private:
    Derived derive() const;

    // Handed out when a recalculation starts; the set of the latest one is the one that stays.
    std::atomic<std::uint32_t> generations{0};
    std::uint32_t publishedGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (BiquadPeakEQCoeffs)
};
