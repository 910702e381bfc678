/*
 * A change message sets the brightness and asks for repaints; prepareRepaint then lowers it step
 * by step and withdraws the request once it is dark. paint draws a cached image at the current
 * brightness.
 */
#include "ActivityLight.h"

#include "BriskoLook.h"

ActivityLight::ActivityLight (ActivitySource* s)
    : source (s)
{
    if (s != nullptr)
        s->getActivityBroadcaster().addChangeListener (this);

    setInterceptsMouseClicks (false, false);
    setRepaintInterval (repaintTicks);
}

ActivityLight::~ActivityLight()
{
    // The source may be gone before the light, and then there is no broadcaster left to leave.
    if (auto* s = source.get())
        s->getActivityBroadcaster().removeChangeListener (this);
}

void ActivityLight::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* s = source.get();
    if (s == nullptr)
        return;

    const float level = s->getActivityLevel();
    // A level of 0 is ignored, so it does not cut short a fade already running.
    if (level > 0.0f)
    {
        brightness = juce::jmin (level, 1.0f); // an endless level would never fade
        requestRepaint();
        repaint();
    }
}

void ActivityLight::prepareRepaint()
{
    if (source == nullptr)
        brightness = 0.0f;

    if (brightness <= 0.0f)
    {
        repaintRequested = false;
        return;
    }

    // A full flash goes 1, 0.75, 0.5, 0.25, 0.
    brightness = juce::jmax (0.0f, brightness - 0.25f);
}

void ActivityLight::resized()
{
    // The cached image has the old size; the next lit paint makes a new one.
    litImage = {};
}

void ActivityLight::paint (juce::Graphics& g)
{
    if (brightness <= 0.0f || source == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (litImage.isNull())
    {
        litImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics ig (litImage);
        BriskoLook::fillRoundedBox (ig, BriskoLook::getInstance()->accentColour, 0.0f, 0.0f, (float)getWidth(),
                                    (float)getHeight(), 5.0f);
    }

    g.setOpacity (juce::jmin (1.0f, brightness));
    g.drawImageAt (litImage, 0, 0);
}
