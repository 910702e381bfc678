#include "EQAddAreaPane.h"
#include "EQLayerImage.h"

#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

void EQAddAreaPane::AreaComp::paint (juce::Graphics& g)
{
    if (isMouseOver (false))
        g.fillAll (juce::Colours::black.withAlpha (0.05f));
}

EQAddAreaPane::EQAddAreaPane (EQScene* s, EQScenes* editorInstance)
    : scene (s)
    , instance (editorInstance)
{
    // Only the lit area is drawn: the rest of the pane is not composed.
    setCachedComponentImage (new EQLayerImage (*this,
                                               [this]
                                               {
                                                   juce::Rectangle<int> lit;
                                                   for (auto& area : areas)
                                                       if (area.isMouseOver (false))
                                                           lit = lit.getUnion (area.getBounds());
                                                   return lit;
                                               }));
    for (auto& area : areas)
    {
        area.setRepaintsOnMouseActivity (true);
        area.addMouseListener (this, false);
        addAndMakeVisible (area);
    }
}

void EQAddAreaPane::resized()
{
    const int w = getWidth(), h = getHeight();
    const int a = (int)(0.1 * w), b = (int)(0.15 * h), halfH = h / 2;
    areas[leftTop].setBounds (0, 0, a, halfH);
    areas[leftBottom].setBounds (0, halfH, a, h - halfH);
    areas[topStrip].setBounds (a, 0, w - 2 * a, b);
    areas[centre].setBounds (a, b, w - 2 * a, h - 2 * b);
    areas[bottomStrip].setBounds (a, h - b, w - 2 * a, b);
    areas[rightTop].setBounds (w - a, 0, a, halfH);
    areas[rightBottom].setBounds (w - a, halfH, a, h - halfH);
}

int EQAddAreaPane::classifyPoint (juce::Point<int> p, bool alt) const
{
    struct Rule
    {
        Area area;
        int type, altType;
    };
    static constexpr Rule order[] = {{leftBottom, 5, 8}, {rightBottom, 4, 10}, {rightTop, 2, 2},
                                     {leftTop, 1, 1},    {bottomStrip, 6, 6},  {topStrip, 3, 3}};

    for (const auto& rule : order)
        if (areas[rule.area].getBounds().contains (p))
            return alt ? rule.altType : rule.type;

    return -1;
}

int EQAddAreaPane::classifyPosition (const juce::MouseEvent& e) const
{
    return classifyPoint (getLocalPoint (e.eventComponent, e.getPosition()), e.mods.isAltDown());
}

void EQAddAreaPane::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* s = scene.get();
    if (s == nullptr || !e.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const int type = classifyPosition (e);
    const auto p = getLocalPoint (e.eventComponent, e.getPosition());
    const double x = (double)p.x / getWidth();
    const double gain = 1.0 - 2.0 * p.y / getHeight();

    // addBand asks Ctrl's type menu first and takes the scene's instance locks around the move only.
    auto* history = beginTransaction ("add band", this);
    // The scene's addBand takes the frequency in Hz.
    const juce::Component::SafePointer<EQAddAreaPane> alive (this);
    auto* band = s->addBand (history, type, s->positionToFrequency (x), gain);
    // Ctrl's type menu runs a modal loop, in which the graph may have replaced its panes.
    if (alive == nullptr)
        return;

    // The band selection is the editor's edited bands' one, which the handles, rows and band
    // editor show; the scene's own list selection is shown by none of them.
    auto* editor = instance != nullptr ? instance.get() : s->getOwner();
    if (band != nullptr && editor != nullptr)
        editor->getReferences().getBandReader().getSelection().addToSelectionBasedOnModifiers (band, e.mods);
}
