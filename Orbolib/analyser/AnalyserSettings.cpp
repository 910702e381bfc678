/*
 * Sets up the shared display parameters, stores them as children of one element and hands out
 * limited or converted values for drawing and processing. Changes of range and order, as well as
 * peak-reset requests, end in notifyChanged(), which picks a route to the listeners by thread. The
 * other parameters send no change message from here. smoothAcrossBins() applies the smoothing
 * value to an array supplied by the caller.
 */
#include "AnalyserSettings.h"

#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/core/Translate.h"

#include <cmath>

AnalyserSettings::AnalyserSettings()
{
    release.setIconName ("release");
    release.setHelpText (Translate::translate ("Analyzer", "4"));

    center.setIconName ("offset");
    center.setDisplayValue (0.0);
    center.setStepSize ({}, true, 300.0);
    center.setHelpText (Translate::translate ("Analyzer", "1"));

    range.setIconName ("gainRange");
    range.setStepSize ({}, true, range.getMaximum() - range.getMinimum());
    range.setHelpText (Translate::translate ("Analyzer", "0"));
    range.addParameterListener (this);

    slope.setDisplayValue (0.0);
    slope.setStepSize ({}, true, 40.0);
    slope.setHelpText (Translate::translate ("Analyzer", "3"));

    smooth.setIconName ("smooth");
    smooth.setHelpText (Translate::translate ("Analyzer", "2"));

    order.setIntegerMode (true);
    // Each option shows the size and stores its exponent: 8 appears as 256 and 16 as 65536.
    // Restored orders below 8 have no option here, yet getOrder() still accepts them down to 1.
    for (int k = 8; k <= 16; ++k)
        order.addOption (new ParameterOption (juce::String (1 << k), juce::String(), (double) k));
    order.setDisplayName ("DFT size");
    order.setHelpText (Translate::translate ("omniLens", "order"));
    order.addParameterListener (this);

    refreshRate.setIconName ("fps");
    refreshRate.setDisplayName ("analyser refresh rate");
    refreshRate.setHelpText (Translate::translate ("Mirvalde", "refreshRate"));
}

AnalyserSettings::~AnalyserSettings()
{
    range.removeParameterListener (this);
    order.removeParameterListener (this);
}

juce::Array<Parameter*> AnalyserSettings::getParameters()
{
    return {&release, &center, &range, &slope, &smooth, &order, &refreshRate};
}

Parameter* AnalyserSettings::getParameter (const juce::String& name)
{
    for (auto* p : getParameters())
        if (p->getName() == name)
            return p;
    return nullptr;
}

void AnalyserSettings::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (auto* p : getParameters())
        p->addToParentXml (*element, xmlFlags);
}

void AnalyserSettings::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    for (auto* p : getParameters())
        p->restoreFromParentXml (*element, xmlFlags, undoManager);
}

double AnalyserSettings::getCenter() const
{
    return center.getValueWithin (-150.0, 150.0, 45.0);
}

double AnalyserSettings::getRange() const
{
    return range.getValueWithin (0.1, 140.0, 60.0);
}

double AnalyserSettings::getSlope() const
{
    return slope.getValueWithin (-20.0, 20.0, 4.5);
}

double AnalyserSettings::getSmoothing() const
{
    // The tenth root moves most of the control's travel close to 1: 0.5 becomes about 0.93 and
    // 0.001 about 0.5, while 0 stays 0 and switches smoothing off.
    return std::pow (smooth.getValueWithin (0.0, 1.0, 0.0), 0.1);
}

double AnalyserSettings::getReleaseCoefficient() const
{
    return std::pow (release.getValueWithin (0.0, 1.0, 0.5), 0.1);
}

int AnalyserSettings::getOrder() const
{
    // A restored order of 30 would ask for a ring of gigabytes.
    return (int) order.getValueWithin ((double) minOrder, (double) maxOrder, (double) defaultOrder);
}

void AnalyserSettings::notifyChanged()
{
    // Change messages belong on the message thread; calls from other threads are handed to the
    // relay, which sends the message when it is notified.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
    else
        changeRelay.requestNotification();
}

void AnalyserSettings::requestPeakReset()
{
    // Raised before the message goes out, so a listener that reacts to it already sees the new
    // generation.
    ++peakResetGeneration;
    notifyChanged();
}

void AnalyserSettings::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == &range || &parameter == &order)
        notifyChanged();
}

void AnalyserSettings::smoothAcrossBins (float* values, int n) const
{
    if (values == nullptr || n <= 1)
        return;

    const float a = (float) getSmoothing();
    const float b = 1.0f - a;

    // Works in place, so a loud point reaches beyond its direct neighbour. With a = 0.5, {30, 10,
    // 30} becomes {30, 10, 20}: the quiet end moves towards 10, and the minimum keeps the loud
    // point where it is.
    for (int i = 1; i < n; ++i)
        values[i] = juce::jmin (values[i] * b + values[i - 1] * a, values[i]);

    // Starting from the last value itself leaves that entry as it is in the first step. The
    // backward pass then spreads to the left, turning {30, 10, 20} into {20, 10, 20}, so the
    // result is even on both sides of the peak.
    float previous = values[n - 1];
    for (int i = n; --i >= 0;)
    {
        values[i] = juce::jmin (values[i] * b + previous * a, values[i]);
        previous = values[i];
    }
}
