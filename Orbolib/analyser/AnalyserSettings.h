#pragma once

#include "FreqPane.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/XmlAble.h"

#include <atomic>

/**
    The parameters every spectrum display of one group shares, the processing rate and the
    peak-reset request. Values restored from a file are kept as stored; the getters limit them
    to what the displays and the ring can use.
*/
class AnalyserSettings : public XmlAble, public FreqPane, public ParameterListener
{
    ORBO_XMLABLE (AnalyserSettings)

public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 16;
    static constexpr int defaultOrder = 14;

    AnalyserSettings();
    ~AnalyserSettings() override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** Half the sample rate; −0.5 while no rate is set. */
    double getMaxFrequency() const override { return getSampleRate() * 0.5; }
    double getGainRange() const override { return getRange(); }
    /** 2205: the display spans 2205 : 1. */
    double getFrequencyRatio() const override { return 2205.0; }

    virtual double getCenter() const;
    /** "range", limited to 0.1 .. 140 dB. */
    virtual double getRange() const;
    /** "smooth" ^ 0.1, "smooth" limited to 0 .. 1. */
    virtual double getSmoothing() const;
    virtual double getSlope() const;
    /** Sends a change message (through the notifier off the message thread). */
    virtual void notifyChanged();

    /** "release" ^ 0.1, "release" limited to 0 .. 1. */
    double getReleaseCoefficient() const;
    /** "order" limited to 1 .. 16 and truncated. */
    int getOrder() const;
    /** 2^getOrder(). */
    int getDftSize() const { return 1 << getOrder(); }

    /** Any thread: a host may prepare on its own thread while the display paints. */
    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Raises the peak-reset generation and sends a change message. */
    void requestPeakReset();
    bool isPeakResetRequested() const { return peakResetGeneration.load() > 0; }
    /** Each request raises it by one; a display refills its peaks once per generation. */
    int getPeakResetGeneration() const { return peakResetGeneration.load(); }

    /** Changes of "range" and "order" (any thread) send a change message. */
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    SimpleParameter& getReleaseParameter() { return release; }
    DBParameter& getCenterParameter() { return center; }
    DBParameter& getRangeParameter() { return range; }
    DBParameter& getSlopeParameter() { return slope; }
    SimpleParameter& getSmoothParameter() { return smooth; }
    SimpleParameter& getOrderParameter() { return order; }
    SimpleParameter& getRefreshRateParameter() { return refreshRate; }

    /** The parameter of that name, or null. */
    Parameter* getParameter (const juce::String& name);

    /** The seven parameters in their stored order. */
    juce::Array<Parameter*> getParameters();

    /**
        Lets loud points spread into quieter neighbours on an array of screen positions (smaller
        is louder), forwards then backwards; never raises an entry. n <= 1 changes nothing.
    */
    void smoothAcrossBins (float* values, int n) const;

private:
    struct ChangeRelay : public AsyncNotifier::Receiver
    {
        explicit ChangeRelay (AnalyserSettings& s) : owner (s) {}
        void handleNotification() override { owner.sendChangeMessage(); }
        AnalyserSettings& owner;
    };

    SimpleParameter release{"release", 0.0, 1.0, 0.5};
    DBParameter center{"center", -150.0, 150.0, 45.0};
    DBParameter range{"range", 0.1, 140.0, 60.0};
    DBParameter slope{"slope", -20.0, 20.0, 4.5};
    SimpleParameter smooth{"smooth", 0.0, 1.0, 0.0};
    SimpleParameter order{"order", 1.0, 16.0, 14.0};
    SimpleParameter refreshRate{"refreshRate", 1.0, 100.0, 20.0};

    std::atomic<double> sampleRate{-1.0};
    std::atomic<int> peakResetGeneration{0};
    ChangeRelay changeRelay{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserSettings)
    JUCE_DECLARE_NON_COPYABLE (AnalyserSettings)
};
