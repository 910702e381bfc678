/*
 * Draws the area between the zero line and the response curve of each edited band. EQBandFills
 * owns one EQBandFill per band and rebuilds the whole set when the band list reports a change;
 * each fill then follows its own band through its watcher and the colour selections. A fill's
 * change callback decides on image cache, visibility and timer, while paint rebuilds the geometry
 * from the band. Painting also leaves two results behind: hitPath for hitTest and drawnArea for
 * the cached image.
 */
#include "EQBandFills.h"

#include "EQBandGraph.h"
#include "EQLayerImage.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"

#include <cmath>

namespace
{
EQScene* sceneOf (EQSceneBand* band)
{
    return band != nullptr ? dynamic_cast<EQScene*> (band->getScene()) : nullptr;
}

// A given editor instance wins over the owner of the band's scene. The result is null when neither
// exists, so users of it test for null.
EQScenes* instanceFor (EQScenes* given, EQSceneBand* band)
{
    if (given != nullptr)
        return given;
    auto* s = sceneOf (band);
    return s != nullptr ? s->getOwner() : nullptr;
}
} // namespace

EQBandFill::EQBandFill (EQSceneBand* b, EQScenes* editorInstance)
    : band (b)
    , scene (sceneOf (b))
    , instance (instanceFor (editorInstance, b))
    , watcher (
          sceneOf (b), [this] { changeListenerCallback (nullptr); }, b)
{
    setInterceptsMouseClicks (false, false);
    setRepaintsOnMouseActivity (true);

    if (auto* i = instance.get())
    {
        i->addChangeListener (this);
        // The colours follow these selections too, not only the curve selection.
        for (auto* selection : colourSelectionsOf (*i))
            selection->addChangeListener (this);
    }

    // The first call brings cache, visibility and timer in line with the band before any listener
    // has fired.
    changeListenerCallback (nullptr);
}

EQBandFill::~EQBandFill()
{
    stopTimer();
    if (auto* i = instance.get())
    {
        i->removeChangeListener (this);
        for (auto* selection : colourSelectionsOf (*i))
            selection->removeChangeListener (this);
    }
}

EQSceneBand* EQBandFill::getBand() const
{
    return dynamic_cast<EQSceneBand*> (band.get());
}

int EQBandFill::getRefreshInterval() const
{
    // Without an instance the rate is 20, which gives 50 ms. A non-finite rate must be replaced
    // before the limit, since NaN passes through comparisons and has no valid int conversion. A
    // rate of 30 gives 33 ms; the result lies within 10 to 1000 ms.
    double rate = 20.0;
    if (auto* i = instance.get())
        rate = i->getTaps().getSettings().getAnalyserSettings().getRefreshRateParameter().getValue();
    if (!std::isfinite (rate))
        rate = 1.0;
    return (int)std::floor (1000.0 / juce::jlimit (1.0, 100.0, rate));
}

void EQBandFill::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* b = getBand();
    // A moving response would make a cached image stale on each tick, so a dynamic band drops it.
    // A static band gets one only if it has none, which keeps the existing image over repeated
    // callbacks.
    const bool dynamic = b != nullptr && b->isDynamic();
    if (dynamic)
        setCachedComponentImage (nullptr);
    else if (getCachedComponentImage() == nullptr)
        setCachedComponentImage (
            new EQLayerImage (*this, [this] { return drawnArea.getSmallestIntegerContainer(); }));

    // A fill that draws nothing costs a whole image to compose: it is left out instead.
    setVisible (b != nullptr && b->isShownInGraph());

    if (dynamic)
        startTimer (getRefreshInterval());
    else
        stopTimer();

    repaint();
}

void EQBandFill::timerCallback()
{
    // "refreshRate" sends no band message: a changed rate is picked up here.
    const auto interval = getRefreshInterval();
    // Restarting on each tick would needlessly reset the countdown, so only a different interval
    // does.
    if (interval != getTimerInterval())
        startTimer (interval);
    repaint();
}

float EQBandFill::getOpacity() const
{
    auto* b = getBand();
    auto* s = scene.get();
    if (b == nullptr || s == nullptr)
        return 0.0f;

    float opacity = b->isProcessed() && s->getBypass().isOn() ? 0.15f : 0.05f;
    if (b->isHighlighted())
        opacity *= 1.5f;
    return opacity;
}

void EQBandFill::paint (juce::Graphics& g)
{
    // Cleared first, so that the area covers this paint alone and stays empty when nothing is
    // drawn.
    drawnArea = {};
    auto* b = getBand();
    if (b == nullptr || scene == nullptr || !b->isShownInGraph())
        return;

    if (b->isDynamic())
    {
        // The moving area is filled first, so the static outline lies on top of it.
        drawFill (g, true, true);
        drawFill (g, false, false);
    }
    else
    {
        drawFill (g, false, true);
    }
}

void EQBandFill::drawFill (juce::Graphics& g, bool withDynamics, bool fillOnly)
{
    auto* b = getBand();
    auto* s = scene.get();
    const int w = getWidth(), h = getHeight();
    if (b == nullptr || s == nullptr || w <= 0)
        return;

    const int channel = b->getChannelIndex();
    const auto colour = EQScenes::getDisplayColour (instance.get(), channel - 1, s->getOwner());
    const float opacity = getOpacity();

    if (channel == 0)
        g.setColour (colour.withMultipliedAlpha (opacity));
    else
        g.setTiledImageFill (StereoAnalyzerClientChannel::createHatchImage (channel - 1, colour), 0, 0,
                             opacity);

    // The path runs along the middle from right to left, then back along the curve one pixel
    // column at a time. Response values are fractions of the height from the top: at height 300,
    // 0.25 gives y = 75 and 0.5 meets the middle line at 150.
    juce::Path path;
    const float mid = (float)(h / 2);
    path.startNewSubPath ((float)getParentWidth(), mid);
    path.lineTo (0.0f, mid);
    for (int i = 0; i < w; ++i)
        path.lineTo ((float)i,
                     (float)(h * b->getResponseY (EQBandGraph::columnPosition (i, w), withDynamics)));
    path.closeSubPath();
    // A dynamic band comes here twice per paint, hence the union. The margin of 2 covers the
    // stroke, which reaches past the path's own bounds.
    drawnArea = drawnArea.getUnion (path.getBounds().expanded (2.0f));

    if (fillOnly || b->isHighlighted())
    {
        g.fillPath (path);
        hitPath = path;
        if (fillOnly)
            return;
    }

    g.strokePath (path, juce::PathStrokeType (1.0f));
}

bool EQBandFill::hitTest (int x, int y)
{
    return hitPath.contains ((float)x, (float)y, 1.0f);
}

void EQBandFill::mouseEnter (const juce::MouseEvent&)
{
    if (auto* b = getBand())
        b->setHighlighted (true);
}

void EQBandFill::mouseExit (const juce::MouseEvent&)
{
    if (auto* b = getBand())
        b->setHighlighted (false);
}

//==============================================================================
EQBandFills::EQBandFills (ListReadInterface* editedBands, EQScenes* editorInstance)
    : reader (editedBands)
    , instance (editorInstance)
{
    setInterceptsMouseClicks (false, false);
    if (editedBands != nullptr)
        editedBands->addChangeListener (this);
    changeListenerCallback (nullptr);
}

EQBandFills::~EQBandFills()
{
    if (auto* r = reader.get())
        r->removeChangeListener (this);
}

void EQBandFills::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The old fills go first, and with them their listeners.
    fills.clear();

    auto* i = instance.get();
    // With an instance, index 0 is the listen band and the edited bands follow last to first.
    // addChildComponent leaves visibility as each fill's constructor set it.
    if (i != nullptr)
        addChildComponent (fills.add (new EQBandFill (&i->getScene().getListenBand(), i)));

    if (auto* r = reader.get())
    {
        const auto bands = EQScene::getBandArray (*r);
        for (int n = bands.size(); --n >= 0;)
            if (auto* b = bands.getUnchecked (n))
                addChildComponent (fills.add (new EQBandFill (b, i)));
    }

    // New fills have empty bounds until this call, and drawFill returns early at zero width.
    resized();
}

void EQBandFills::resized()
{
    for (auto* f : fills)
        f->setBounds (getLocalBounds());
}
