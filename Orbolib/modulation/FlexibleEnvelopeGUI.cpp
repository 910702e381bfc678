/*
 * Lays an envelope's loop editor above a time ruler and paints the sustain range and the release
 * point over the loop editor. Construction registers it as a change listener of the envelope, and
 * a change message sets the zoom limits again and repaints. The marks are looked up from the
 * segments at paint time and never cached, so a repaint is enough to follow an edit.
 */
#include "FlexibleEnvelopeGUI.h"
#include "FlexibleEnvelope.h"

#include "Orbolib/core/Parameter.h"
#include "Orbolib/gui/BriskoLook.h"

FlexibleEnvelopeGUI::FlexibleEnvelopeGUI (FlexibleEnvelope& env)
    : envelope (&env)
    , zoomed (this, true)
    , loopEditor (&env)
    , ruler (&env)
{
    addAndMakeVisible (loopEditor);
    addAndMakeVisible (ruler);
    env.addChangeListener (this);
    // Run once by hand, since the zoom limits must be set before the first change message arrives.
    changeListenerCallback (&env);
}

FlexibleEnvelopeGUI::~FlexibleEnvelopeGUI()
{
    if (auto* env = envelope.get())
        env->removeChangeListener (this);
}

FlexibleEnvelope* FlexibleEnvelopeGUI::getEnvelope() const
{
    return envelope.get();
}

double FlexibleEnvelopeGUI::drawable (double v)
{
    return Parameter::limitedValue (v, 0.0, 1.0, 0.0);
}

void FlexibleEnvelopeGUI::resized()
{
    // The two heights add up to the component's: at a height of 6 the loop editor gets 0 and the
    // ruler all 6.
    const int loopHeight = juce::jmax (0, getHeight() - rulerHeight);
    loopEditor.setBounds (0, 0, getWidth(), loopHeight);
    ruler.setBounds (0, loopHeight, getWidth(), getHeight() - loopHeight);
}

void FlexibleEnvelopeGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    zoomed.setMaxXZoom (200.0f);
    zoomed.setMaxYZoom (1.0f);
    repaint();
}

void FlexibleEnvelopeGUI::paintOverChildren (juce::Graphics& g)
{
    auto* env = envelope.get();
    if (env == nullptr)
        return;

    FlexibleEnvelopeSegment* release = nullptr;
    FlexibleEnvelopeSegment* sustainEnd = nullptr;
    FlexibleEnvelopeSegment* sustainStart = nullptr;

    // From the last to the first, so the lowest index wins.
    for (int i = env->size(); --i >= 0;)
        if (auto* s = env->getSegment (i))
        {
            if (s->isRelease())
                release = s;
            if (s->isSustainEnd())
                sustainEnd = s;
            if (s->isSustainStart())
                sustainStart = s;
        }

    const int w = getWidth();
    const int l = loopEditor.getHeight();
    const auto colour = BriskoLook::getInstance()->accentColour.withAlpha (0.5f);
    // Limiting comes before the cast, as turning a NaN into an int is undefined. Position 0.25 at
    // width 400 gives x = 100.
    const auto xOf = [w] (FlexibleEnvelopeSegment* s) { return (int)(drawable (s->getPosition()) * w); };

    g.setColour (colour);

    if (sustainStart != nullptr && sustainEnd != nullptr && sustainStart != sustainEnd)
    {
        const int xs = xOf (sustainStart);
        const int xe = xOf (sustainEnd);
        // A range that is reversed or falls on one pixel column gets no fill, only the edge lines
        // below.
        if (xe > xs)
            g.fillRect (xs, 0, xe - xs, l);

        // Values count downwards from the top: 0.25 at height 100 puts the line at y = 25.
        if (env->alignSustainEdges && xe > xs)
            g.drawHorizontalLine ((int)(drawable (sustainStart->getValue()) * l), (float)xs, (float)xe);
    }

    for (auto* s : {sustainStart, sustainEnd})
        if (s != nullptr)
            g.drawVerticalLine (xOf (s), 0.0f, (float)l);

    if (release != nullptr)
    {
        const int xr = xOf (release);
        g.setGradientFill (
            juce::ColourGradient (colour, (float)xr, 0.0f, colour.withAlpha (0.0f), (float)w, 0.0f, false));
        g.fillRect (xr, 0, w - xr, l);
    }
}
