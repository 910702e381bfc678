/*
 * Draws the whole envelope as one small outline. Each segment is first reduced to a duration and
 * two levels with its scales applied, then createCurve walks the pixel columns through those
 * durations, and paint stretches, closes and fills the result. Change messages from the envelope
 * only trigger a repaint; the segments are read again while painting.
 */
#include "FlexibleEnvelopeOverViewUI.h"
#include "FlexibleEnvelope.h"

#include "Orbolib/core/Parameter.h"

namespace
{
double limited (const Parameter& p)
{
    return p.getValueWithin (p.getMinimum(), p.getMaximum(), p.getDefault());
}

double unit (double v)
{
    return Parameter::limitedValue (v, 0.0, 1.0, 0.0);
}

// What the overview takes of a segment; restored values come in limited, so nothing here can
// turn infinite.
struct DrawnSegment
{
    double duration = 0.0, startLevel = 0.0, endLevel = 0.0;
    const FlexibleEnvelopeSegment* segment = nullptr;
};

DrawnSegment drawnSegment (const FlexibleEnvelope& env, int index)
{
    DrawnSegment p;
    auto* s = env.getSegment (index);
    if (s == nullptr)
        return p;

    p.segment = s;
    auto* next = env.getSegment (index + 1);
    const double span =
        next != nullptr ? juce::jmax (0.0, unit (next->getPosition()) - unit (s->getPosition())) : 0.0;
    p.duration = span * limited (s->time);
    p.startLevel = (1.0 - unit (s->getValue())) * limited (s->vol);
    p.endLevel = next != nullptr ? (1.0 - unit (next->getValue())) * limited (next->vol)
                                 : (1.0 - unit (s->getValue()));
    return p;
}
} // namespace

FlexibleEnvelopeOverViewUI::FlexibleEnvelopeOverViewUI (FlexibleEnvelope& env)
    : envelope (&env)
{
    // The component is painted from a cached image, so an edit shows only after the repaint in
    // changeListenerCallback.
    setBufferedToImage (true);
    env.addChangeListener (this);
}

FlexibleEnvelopeOverViewUI::~FlexibleEnvelopeOverViewUI()
{
    if (auto* env = envelope.get())
        env->removeChangeListener (this);
}

void FlexibleEnvelopeOverViewUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

juce::Path FlexibleEnvelopeOverViewUI::createCurve (int w, int h) const
{
    juce::Path path;
    auto* env = envelope.get();
    if (env == nullptr || env->size() == 0 || w <= 0 || h <= 0)
        return path;

    float total = 0.0f;
    for (int i = 0; i < env->size(); ++i)
        total += (float)drawnSegment (*env, i).duration;

    // Durations per pixel column. Durations 0.5, 0.25 and 0 at width 6 give 0.125, so column 4 (t
    // = 0.5) is the first of the second segment.
    const double scale = (double)total / w;

    int index = 0;
    double start = 0.0;
    auto current = drawnSegment (*env, index);
    path.startNewSubPath (0.0f, (float)(h - h * current.startLevel));

    for (int x = 0; x < w; ++x)
    {
        const double t = x * scale;
        bool ended = false;
        // Steps over segments without a duration too. Past this loop t lies before the segment's
        // end, so the duration divided by below is above 0. If all durations are 0, the walk ends
        // at the first column and the path keeps only its starting point.
        while (t >= start + current.duration)
        {
            if (++index >= env->size())
            {
                ended = true;
                break;
            }
            start += current.duration;
            current = drawnSegment (*env, index);
        }

        if (ended)
            break;

        const double f = (t - start) / current.duration;
        const double a = current.startLevel, b = current.endLevel;
        const double level = a + current.segment->getCurveShape (b > a, f) * (b - a);
        path.lineTo ((float)x, (float)(int)(h * (1.0 - level)));
    }

    return path;
}

void FlexibleEnvelopeOverViewUI::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    auto path = createCurve (w, h);
    if (path.isEmpty())
        return;

    // A curve without extent on an axis cannot be stretched to it; it is drawn as it is.
    const auto bounds = path.getBounds();
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        path.scaleToFit (0.0f, 0.0f, (float)w, (float)h, false);

    // The corners are added after the stretching; added earlier, they would count in the bounds
    // and change the scale.
    path.lineTo ((float)w, (float)h);
    path.lineTo (0.0f, (float)h);
    path.closeSubPath();

    g.setColour (juce::Colours::white);
    g.strokePath (path, juce::PathStrokeType (1.0f));
    g.setOpacity (0.5f);
    g.fillPath (path);
}
