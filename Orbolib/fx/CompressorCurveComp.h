#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CompressorH;
class MultiFXChainElement;
class Parameter;

/**
    The base of the compressor's curve views: one value from 0 to 2 per pixel column, drawn as a
    vertical line from height x (1 - value / 2) down to the bottom in the context's colour. It
    repaints on every change message of the parameters it watches and holds the unit weakly: once
    the unit is gone, and in a view narrower than 2 pixels, it draws nothing; a column whose value
    is not finite stays empty. Message thread only.
*/
class CompressorCurveComp : public juce::Component, public juce::ChangeListener
{
public:
    CompressorCurveComp (CompressorH& unit, const juce::Array<Parameter*>& watched);
    ~CompressorCurveComp() override;

    CompressorH* getUnit() const;

    /** The value of every column, first to last, for a view of the width (at least 2). */
    virtual std::vector<double> columnValues (const CompressorH& unit, int width) const = 0;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::WeakReference<MultiFXChainElement> unit;
    juce::Array<juce::WeakReference<Parameter>> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorCurveComp)
};
