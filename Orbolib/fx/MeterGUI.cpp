/*
 * Draws a stereo peak meter by polling it: a timer asks for repaints, and paint reads the current
 * level and hold from the meter. Attaching a view is also what makes the meter measure, so
 * construction and destruction must stay paired. The meter is held weakly and may go first, hence
 * the null test before each use. The dB readouts are cached in an image, as drawing text on each
 * tick would be wasteful.
 */
#include "MeterGUI.h"

#include "Orbolib/gui/BriskoLook.h"

#include <cmath>

namespace
{
const BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

// Full scale reaches this fraction of the width, leaving room for levels above 0 dB.
constexpr float fullScaleWidth = 5.0f / 6.0f;

// The channels as the view shows them: channel 0 (the pair's second value) first.
constexpr int firstChannelLane = 1;
constexpr int secondChannelLane = 0;
} // namespace

MeterGUI::MeterGUI (Meter& m)
    : juce::Component ("Meter")
    , meter (&m)
{
    m.addChangeListener (this);
    m.addView (this);
    // Called directly to start the timer, which would otherwise wait for the meter's first change
    // message.
    changeListenerCallback (&m);
}

MeterGUI::~MeterGUI()
{
    if (auto* m = meter.get())
    {
        m->removeChangeListener (this);
        m->removeView (this);
    }
}

juce::String MeterGUI::getHoldText (double hold)
{
    if (hold == 0.0)
        return "-inf";

    // A hold of 1.0 reads "0.00" and 0.5 reads "-6.02".
    return juce::String (20.0 * std::log10 (hold), 2);
}

void MeterGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* m = meter.get())
        startTimer ((int) m->getRefreshInterval());
}

void MeterGUI::setRefreshInterval (int milliseconds)
{
    // Lasts until the meter's next change message, which brings back the meter's own interval.
    startTimer (milliseconds);
}

void MeterGUI::timerCallback()
{
    repaint();
}

void MeterGUI::mouseUp (const juce::MouseEvent&)
{
    if (auto* m = meter.get())
        m->reset();
}

void MeterGUI::paint (juce::Graphics& g)
{
    g.fillAll (look().darkColour);

    auto* m = meter.get();
    if (m == nullptr)
        return;

    // A square view counts as vertical.
    if (getWidth() > getHeight())
        paintHorizontal (g, *m);
    else
        paintVertical (g, *m);
}

void MeterGUI::paintHorizontal (juce::Graphics& g, Meter& m)
{
    const float w = (float) getWidth();
    const int h = getHeight();
    const int topHeight = h / 2;
    // The lower row takes the odd pixel: a height of 21 gives rows of 10 and 11.
    const float rows[2][2] = {{0.0f, (float) topHeight}, {(float) topHeight, (float) (h - topHeight)}};
    const int lanes[2] = {firstChannelLane, secondChannelLane};

    // The faint hold bars go down first so that the level bars cover them and only the stretch up
    // to the hold stays faint.
    g.setColour (look().textColour.withAlpha (0.2f));
    for (int row = 0; row < 2; ++row)
        g.fillRect (0.0f, rows[row][0], w * fullScaleWidth * (float) m.getHold (lanes[row]), rows[row][1]);

    g.setColour (m.getColour());
    // In a view 300 wide, a level of 1.0 fills 250 pixels and 1.2 reaches the right edge.
    for (int row = 0; row < 2; ++row)
        g.fillRect (0.0f, rows[row][0], w * fullScaleWidth * (float) m.getLevel (lanes[row]), rows[row][1]);

    updateTextImage (m.getHold (firstChannelLane), m.getHold (secondChannelLane), h);

    if (textImage.isValid())
        g.drawImage (
            textImage,
            juce::Rectangle<int> (textImageWidth, h).withCentre (getLocalBounds().getCentre()).toFloat());
}

void MeterGUI::paintVertical (juce::Graphics& g, Meter& m)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float barWidth = w / 2.0f;

    g.setColour (m.getColour());

    // Here full scale takes the whole height, with no room kept above it. As y grows downward,
    // each bar starts at h minus its length to stand on the bottom edge.
    const float first = h * (float) m.getLevel (firstChannelLane);
    const float second = h * (float) m.getLevel (secondChannelLane);
    g.fillRect (0.0f, h - first, barWidth, first);
    g.fillRect (barWidth, h - second, barWidth, second);
}

void MeterGUI::updateTextImage (double firstChannelHold, double secondChannelHold, int height)
{
    if (height <= 0)
        return;

    // The readouts change far less often than the bars; the text is drawn again only then.
    if (textImage.isValid() && textImage.getHeight() == height && shownHolds[0] == firstChannelHold &&
        shownHolds[1] == secondChannelHold)
        return;

    shownHolds[0] = firstChannelHold;
    shownHolds[1] = secondChannelHold;
    // Cleared to transparent, so the bars show through around the text when the image is drawn
    // over them.
    textImage = juce::Image (juce::Image::ARGB, textImageWidth, height, true);

    juce::Graphics tg (textImage);
    const int topHeight = height / 2;
    tg.setColour (look().textColour);
    // At a height of 1 the upper half is 0 pixels high; the font height is kept at 1 or more.
    tg.setFont (BriskoLook::getLabelFont ((float) textImageWidth, (float) juce::jmax (1, topHeight)));
    tg.drawText (getHoldText (firstChannelHold), 0, 0, textImageWidth, topHeight,
                 juce::Justification::centred, false);
    tg.drawText (getHoldText (secondChannelHold), 0, topHeight, textImageWidth, height - topHeight,
                 juce::Justification::centred, false);
}
