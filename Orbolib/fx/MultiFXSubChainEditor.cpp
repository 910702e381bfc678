/*
 * Splits its area between a context editor and a sub-chain's bar and writes the split back to the
 * sub-chain. Neither side is laid out until parentHierarchyChanged() finds a manager above; from
 * then on a divider drag goes through the layout and resized() to the bar, whose listener call
 * stores the new share.
 */
#include "MultiFXSubChainEditor.h"
#include "MultiFXBar.h"
#include "MultiFXSubChain.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextEditor.h"

#include <cmath>

namespace
{
constexpr int dividerWidth = 6;
constexpr double defaultBarWidth = 0.25;
} // namespace

double MultiFXSubChainEditor::limitBarWidth (double barWidth)
{
    // A restored value outside the layout's limits would be read as pixels, not a proportion.
    if (!std::isfinite (barWidth))
        return defaultBarWidth;

    return juce::jlimit (minimumFraction, maximumFraction, barWidth);
}

MultiFXSubChainEditor::MultiFXSubChainEditor (MultiFXSubChain& s)
    : subChain (&s)
{
    resizer = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);

    const double barWidth = limitBarWidth (s.barwidth);
    // The layout manager reads negative sizes as proportions and positive ones as pixels. A stored
    // 0.25 gives the context editor -0.75 and the bar -0.25, with six pixels of divider between.
    layout.setItemLayout (0, -minimumFraction, -maximumFraction, barWidth - 1.0);
    layout.setItemLayout (1, dividerWidth, dividerWidth, dividerWidth);
    layout.setItemLayout (2, -minimumFraction, -maximumFraction, -barWidth);

    bar = std::make_unique<MultiFXBar> (s);
    addAndMakeVisible (*bar);
    divider = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*divider);
    bar->addComponentListener (this);
    addAndMakeVisible (*resizer);
}

MultiFXSubChainEditor::~MultiFXSubChainEditor()
{
    bar->removeComponentListener (this);
    contextEditor.reset();
    divider.reset();
    bar.reset();
    resizer.reset();
}

MultiFXSubChain* MultiFXSubChainEditor::getSubChain() const
{
    return subChain.get();
}

void MultiFXSubChainEditor::parentHierarchyChanged()
{
    if (contextEditor != nullptr)
        return;

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        // The walk ends at the nearest source, even one without a manager; a later hierarchy
        // change then tries again, as contextEditor is still null.
        if (auto* source = dynamic_cast<ContextEditorManager::Source*> (p))
        {
            if (auto* manager = source->getContextEditorManager())
            {
                contextEditor = std::make_unique<ContextEditor> (*manager);
                addAndMakeVisible (*contextEditor);
                // The context editor was added last and would otherwise cover the resizer's
                // border.
                resizer->toFront (false);
                resized();
            }
            return;
        }
    }
}

void MultiFXSubChainEditor::resized()
{
    if (contextEditor != nullptr)
    {
        // The order must match the item indices 0 to 2 given to setItemLayout.
        juce::Component* parts[] = {contextEditor.get(), divider.get(), bar.get()};
        layout.layOutComponents (parts, 3, 0, 0, getWidth(), getHeight(), false, true);
    }

    resizer->setBounds (getLocalBounds());
}

// A 200 pixel bar in an 800 pixel editor is stored as 0.25.
void MultiFXSubChainEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    auto* s = subChain.get();

    // An editor without width has no proportion to keep.
    if (s != nullptr && wasResized && &component == bar.get() && getWidth() > 0)
        s->barwidth = bar->getWidth() / (double)getWidth();
}

void MultiFXSubChainEditor::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f));
}
