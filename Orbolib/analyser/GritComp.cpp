/*
 * Draws a labelled grid of frequencies and levels from a pane it holds weakly, and reports the
 * frequency under the mouse as hover help. Changes of the pane and of the contrast only ask for a
 * repaint, and paint reads the pane's values afresh. It sets the colour and font once, and both
 * line painters rely on them. The info bar attaches itself to the grid's mouse events and turns
 * positions into text through frequencyAt.
 */
#include "GritComp.h"

#include "Orbolib/gui/BriskoLook.h"

#include <cmath>
#include <sstream>

GritComp::GritComp (FreqPane* p)
    : pane (p)
{
    setBufferedToImage (true);
    if (p != nullptr)
        p->addChangeListener (this);
}

GritComp::~GritComp()
{
    if (auto* p = pane.get())
        p->removeChangeListener (this);
}

void GritComp::setContrast (double newContrast)
{
    // The finite test comes first because jlimit would let a NaN through. Infinity also gives 0,
    // not 1.
    contrast = std::isfinite (newContrast) ? juce::jlimit (0.0, 1.0, newContrast) : 0.0;
    repaint();
}

double GritComp::frequencyAt (double x) const
{
    auto* p = pane.get();
    if (p == nullptr)
        return 0.0;

    const double top = p->getMaxFrequency();
    const double ratio = p->getFrequencyRatio();
    const int width = getWidth();
    if (!(top > 0.0) || !(ratio > 0.0) || width <= 0)
        return 0.0;

    // With a top of 20000, a ratio of 1000 and a width of 300, x = 0 gives 20 Hz, x = 150 about
    // 632 Hz and x = 300 gives 20000 Hz.
    return top * std::pow (ratio, x / width) / ratio;
}

juce::String GritComp::frequencyText (double frequency)
{
    std::ostringstream text;
    text << frequency;
    return juce::String (text.str()) + "hz";
}

void GritComp::paint (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    if (isOpaque())
        g.fillAll (look.lightColour);

    auto* p = pane.get();
    if (p == nullptr)
        return;

    g.setColour (look.dimTextColour.withAlpha ((float)contrast));
    g.setFont (g.getCurrentFont().withHeight (g.getCurrentFont().getHeight() * 0.75f));

    paintFrequencyLines (g, *p);
    paintLevelLines (g, *p);
}

void GritComp::paintFrequencyLines (juce::Graphics& g, const FreqPane& p)
{
    const double top = p.getMaxFrequency();
    const double ratio = p.getFrequencyRatio();
    // Before a sample rate arrives the top frequency is negative: its logarithm would be NaN.
    if (!(top > 0.0) || !(ratio > 1.0) || !std::isfinite (top) || !std::isfinite (ratio))
        return;

    const int width = getWidth();
    const int height = getHeight();
    const auto& frequencies = p.getFrequencies();

    for (int i = frequencies.size(); --i >= 0;)
    {
        const double f = frequencies.getUnchecked (i);
        if (!(f > 0.0))
            continue;

        // The inverse of frequencyAt: with the same top, ratio and width as there, 632 Hz lands at
        // x = 150. The division is why a ratio of 1, whose logarithm is 0, is refused above.
        const double x = width * std::log (ratio * f / top) / std::log (ratio);
        // Far off the grid nothing shows, and the int of it could overflow.
        if (!std::isfinite (x) || std::abs (x) > 1.0e6)
            continue;

        const int lineX = (int)x;
        g.drawVerticalLine (lineX, 0.0f, (float)height);

        // Restores the transform after each label; otherwise the rotations would add up from line
        // to line. The quarter turn about the line's top makes the text run downwards beside it.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (
            juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, (float)lineX, 5.0f));
        g.drawText (frequencyText (f), lineX, 5, width, 15, juce::Justification::left, true);
    }
}

void GritComp::paintLevelLines (juce::Graphics& g, const FreqPane& p)
{
    const double range = p.getGainRange();
    const int width = getWidth();
    const int height = getHeight();
    // Labels of the upper half hang below their own line, those of the lower half sit on the next
    // line down. At a height of 300, h = 4 draws its line at 200, but its label, -2/3 of the
    // range, fills 235 to 250 and so marks the line at 250. The middle line, level 0, has no
    // label.
    const int labelOffset = height / 6 - 15;
    const float third = 1.0f / 3.0f;

    for (int h = 5; h >= 0; --h)
    {
        const int y = (int)((float)height * ((float)h / 6.0f));
        g.drawHorizontalLine (y, 0.0f, (float)width);

        // -R at the lowest line up to +R at the top; adding 0 turns -0 into 0.
        const int thirds = h >= 3 ? -(h - 2) : 3 - h;
        const float level = (float)((double)((float)thirds * third) * range) + 0.0f;
        g.drawText (juce::String (level, 1) + "db", 5, h >= 3 ? y + labelOffset : y, width, 15,
                    juce::Justification::left, true);
    }
}

void GritComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void GritComp::mouseEnter (const juce::MouseEvent&)
{
    showHelpFor (this, this, true);
}

void GritComp::mouseExit (const juce::MouseEvent&)
{
    showHelpFor (nullptr, this, false);
}

juce::Component* GritComp::createHelpComponent()
{
    return new InfoBar (*this);
}

//==============================================================================
GritComp::InfoBar::InfoBar (GritComp& g)
    : juce::Label ({}, {})
    , grid (&g)
{
    g.addMouseListener (this, true);
}

GritComp::InfoBar::~InfoBar()
{
    if (auto* g = grid.getComponent())
        g->removeMouseListener (this);
}

void GritComp::InfoBar::mouseMove (const juce::MouseEvent& e)
{
    auto* g = grid.getComponent();
    // The label also receives its own mouse events here; only those from the grid or its children
    // change the text.
    if (g != nullptr && e.eventComponent != nullptr &&
        (e.eventComponent == g || g->isParentOf (e.eventComponent)))
    {
        const double f = g->frequencyAt (e.getEventRelativeTo (g).position.x);
        setText (f > 0.0 ? frequencyText (f) : juce::String(), juce::dontSendNotification);
    }

    juce::Label::mouseMove (e);
}
