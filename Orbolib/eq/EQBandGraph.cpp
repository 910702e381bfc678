/*
 * Sums the vertical offsets of a scene's bands per pixel column and strokes the sums as curves.
 * paint() starts from a flat array, lets drawCurve() add the all-channel bands, then gives each
 * single channel its own copy of that result. drawCurve() calls itself once for the dynamic bands,
 * again on a copy, so dynamic offsets never leak into the static curves. The area drawn is
 * collected along the way and read by the image cache.
 */
#include "EQBandGraph.h"

#include "EQLayerImage.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

EQBandGraph::EQBandGraph (EQScene* s, EQScenes* editorInstance)
    : scene (s)
    , instance (editorInstance != nullptr ? editorInstance : (s != nullptr ? s->getOwner() : nullptr))
    , watcher (s, [this] { repaint(); })
{
    // The component owns the cached image, so the callback's captured pointer cannot outlive this
    // object.
    setCachedComponentImage (
        new EQLayerImage (*this, [this] { return drawnArea.getSmallestIntegerContainer(); }));
    setInterceptsMouseClicks (false, false);

    if (auto* i = instance.get())
    {
        i->addChangeListener (this);
        // The colours follow these selections too, not only the curve selection.
        for (auto* selection : colourSelectionsOf (*i))
            selection->addChangeListener (this);
    }
}

EQBandGraph::~EQBandGraph()
{
    // The instance may be gone before the graph; the weak reference then skips the removal.
    if (auto* i = instance.get())
    {
        i->removeChangeListener (this);
        for (auto* selection : colourSelectionsOf (*i))
            selection->removeChangeListener (this);
    }
}

void EQBandGraph::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

double EQBandGraph::columnPosition (int i, int width)
{
    // With width 5, column 2 gives 2 / 4 = 0.5 and column 4 gives exactly 1.0. The test keeps
    // width 1 from dividing by zero.
    return width <= 1 ? 0.0 : (double)i / (double)(width - 1);
}

bool EQBandGraph::counts (EQSceneBand& band, int channel) const
{
    return band.isShownInGraph() && band.isProcessed() && band.getChannelIndex() == channel;
}

void EQBandGraph::paint (juce::Graphics& g)
{
    drawnArea = {};
    if (scene == nullptr || getWidth() <= 0)
        return;

    // One entry per pixel column, as an offset from mid height; zero is the flat line.
    std::vector<double> curve ((size_t)getWidth(), 0.0);
    drawCurve (g, curve, 0, 0);

    for (int channel = 1; channel <= 4; ++channel)
    {
        auto copy = curve;
        drawCurve (g, copy, channel, 0);
    }
}

void EQBandGraph::drawCurve (juce::Graphics& g, std::vector<double>& curve, int channel, int pass)
{
    auto* s = scene.get();
    if (s == nullptr || curve.empty())
        return;

    bool anyCounting = false;
    for (auto* band : EQScene::getBandArray (*s))
        if (band != nullptr && counts (*band, channel) && band->isDynamic() == (pass == 1))
            anyCounting = true;

    // The all-channel static curve is drawn even without bands, as a flat line.
    if (!anyCounting && !(channel == 0 && pass == 0))
        return;

    addBandResponses (curve, channel, pass);

    // Drawn before the static stroke below, so the solid line lies over the dashes.
    if (pass == 0)
    {
        auto dynamicCurve = curve;
        drawCurve (g, dynamicCurve, channel, 1);
    }

    const float half = (float)getHeight() / 2.0f;
    juce::Path path;
    path.startNewSubPath (0.0f, (float)curve[0] + half);
    for (size_t i = 1; i < curve.size(); ++i)
        path.lineTo ((float)i, (float)curve[i] + half);
    // The margin leaves room for the stroke's width, which reaches beyond the path's own bounds.
    drawnArea = drawnArea.getUnion (path.getBounds().expanded (2.0f));

    g.setColour (EQScenes::getDisplayColour (instance.get(), channel - 1, s->getOwner()));

    if (pass == 0)
    {
        g.strokePath (path, juce::PathStrokeType (channel == 0 ? 1.5f : 1.0f));
        return;
    }

    const float dashes[] = {0.5f, 5.0f};
    juce::Path dashed;
    juce::PathStrokeType stroke (0.5f);
    stroke.createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

void EQBandGraph::addBandResponses (std::vector<double>& curve, int channel, int pass)
{
    auto* s = scene.get();
    if (s == nullptr)
        return;

    const int w = (int)curve.size();
    const double h = (double)getHeight();
    for (auto* band : EQScene::getBandArray (*s))
    {
        if (band == nullptr || !counts (*band, channel) || band->isDynamic() != (pass == 1))
            continue;

        // A response of 0.5 is mid height and adds nothing. At height 200, 0.25 adds -50, which
        // drawCurve() shifts by 100 to y = 50.
        for (int i = 0; i < w; ++i)
            curve[(size_t)i] += (band->getResponseY (columnPosition (i, w), false) - 0.5) * h;
    }
}
