/*
 * Draws a curve from the column values a subclass computes and redraws it when a watched parameter
 * changes; the constructor's listener registrations are undone in the destructor for parameters
 * that still exist.
 */
#include "CompressorCurveComp.h"
#include "CompressorH.h"

#include <cmath>

CompressorCurveComp::CompressorCurveComp (CompressorH& u, const juce::Array<Parameter*>& watched)
    : unit (&u)
{
    for (auto* p : watched)
    {
        p->addChangeListener (this);
        parameters.add (p);
    }
}

CompressorCurveComp::~CompressorCurveComp()
{
    for (auto& p : parameters)
        if (auto* live = p.get())
            live->removeChangeListener (this);
}

CompressorH* CompressorCurveComp::getUnit() const
{
    return static_cast<CompressorH*> (unit.get());
}

void CompressorCurveComp::paint (juce::Graphics& g)
{
    auto* u = getUnit();
    const int w = getWidth();
    if (u == nullptr || w < 2)
        return;

    const float h = (float) getHeight();
    const auto values = columnValues (*u, w);

    for (int x = 0; x < w && x < (int) values.size(); ++x)
    {
        // Two is the top edge and zero the bottom: in a view 500 high, 1.5 gives 500 * (1 - 0.75)
        // = 125.
        const double top = (double) h * (1.0 - values[(size_t) x] / 2.0);
        if (!std::isfinite (top))
            continue;

        g.drawVerticalLine (x, (float) juce::jlimit (0.0, (double) h, top), h);
    }
}

void CompressorCurveComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
