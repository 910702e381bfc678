#include "AboutProductComp.h"

#include "OrboFrame.h"
#include "Product.h"
#include "Version.h"

#include <algorithm>
#include <cmath>

AboutProductComp::AboutProductComp (Product& p)
    : product (&p)
    , frame (p.getFrame())
{
    setComponentID ("AboutArea");

    if (auto* f = frame.get())
        f->addChangeListener (this);
}

AboutProductComp::~AboutProductComp()
{
    if (auto* f = frame.get())
        f->removeChangeListener (this);
}

juce::AttributedString AboutProductComp::createAttributedText (float scale) const
{
    auto font = [scale] (float points) {
        return juce::Font (juce::jlimit (0.1f, 10000.0f, points * scale), juce::Font::plain);
    };

    juce::AttributedString text;
    auto* p = product.get();

    if (p == nullptr)
        return text;

    text.append ("Welcome to", font (14.0f));
    text.append ("\n", font (14.0f));
    text.append (p->getProductName(), font (56.0f));
    text.append ("\n");
    text.append ("v" + juce::String (p->getVersion(), 2) + "\n" + "(" + getBuildText() + ")", font (10.0f));
    text.append ("\n\n\n");
    text.setColour (juce::Colours::white);
    text.setJustification (juce::Justification (36));
    return text;
}

juce::TextLayout AboutProductComp::createText (int depth, float scale) const
{
    juce::TextLayout layout;
    layout.createLayout (createAttributedText (scale), (float)getWidth() * 0.8f);

    // A word wider than the area (a long name in a tall, narrow panel) counts as much as
    // text taller than it, else the fit grows it out of the sides.
    const float g = std::max (layout.getHeight() / ((float)getHeight() * 0.8f),
                              layout.getWidth() / ((float)getWidth() * 0.8f));

    if (depth >= maxDepth || (g >= 0.5f && g <= 1.1f))
        return layout;

    // An area without height (or a layout without lines) gives no ratio to fit by.
    const float next = scale / g;

    if (!std::isfinite (g) || g <= 0.0f || !std::isfinite (next) || next <= 0.0f)
        return layout;

    return createText (depth + 1, next);
}

juce::Rectangle<int> AboutProductComp::getTextArea() const
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = (int)(w * 0.8);
    const int a = (int)(h * 0.8);
    return {(w - b) / 2, (h - a) / 2, b, a};
}

void AboutProductComp::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0 || product == nullptr)
        return;

    createText (0, getStartScale()).draw (g, getTextArea().toFloat());
}
