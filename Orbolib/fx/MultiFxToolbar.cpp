/*
 * Builds an effect's controls once from the product's element and lays them out as square cells
 * among the frame toolbar's own items. Controls that could not be made stay null, and the layout
 * passes over them. The layout starts from the bounds the base class has set and then moves or
 * narrows some of them, so the base call has to come first.
 */
#include "MultiFxToolbar.h"
#include "MultiFXChainElement.h"
#include "MultiFxProduct.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

namespace
{
OrboFrame& frameOf (MultiFxProduct& product)
{
    // The frame owns its product: a living product always has its frame.
    auto* frame = product.getFrame();
    jassert (frame != nullptr);
    return *frame;
}

/** The parameter's own component when it is a slider; anything else is freed at once. */
std::unique_ptr<ParameterSlider> sliderFor (Parameter& parameter)
{
    std::unique_ptr<juce::Component> made (parameter.createComponent());
    if (dynamic_cast<ParameterSlider*> (made.get()) == nullptr)
        return nullptr;

    return std::unique_ptr<ParameterSlider> (static_cast<ParameterSlider*> (made.release()));
}
} // namespace

MultiFxToolbar::MultiFxToolbar (MultiFxProduct& p, void* contextObject)
    : FrameToolbar (frameOf (p))
    , product (&p)
{
    juce::ignoreUnused (contextObject);

    auto* element = p.getMultiFxElement();
    // Without an element only the frame's own items appear.
    if (element == nullptr)
        return;

    drySlider = sliderFor (element->getDry());
    if (drySlider != nullptr)
        addAndMakeVisible (*drySlider);

    wetSlider = sliderFor (element->getWet());
    if (wetSlider != nullptr)
        addAndMakeVisible (*wetSlider);

    for (auto* parameter : element->getToolbarParameters())
        addAndMakeVisible (toolbarSliders.add (new ToolbarSlider (0, parameter, {}, false)));

    // The cast checks nothing at run time, so the element must hand over a juce::Component or
    // null. The toolbar owns the object from here on and deletes it.
    optionalComponent.reset (static_cast<juce::Component*> (element->getOptionalObject()));
    if (optionalComponent != nullptr)
        addAndMakeVisible (*optionalComponent);
}

MultiFxToolbar::~MultiFxToolbar()
{
    product = nullptr;
    optionalComponent.reset();
    // Counting down removes the sliders in the reverse of the order they were added.
    for (int i = toolbarSliders.size(); --i >= 0;)
        toolbarSliders.remove (i);
    wetSlider.reset();
    drySlider.reset();
}

MultiFxProduct* MultiFxToolbar::getProduct() const
{
    return product.get();
}

int MultiFxToolbar::getNumItemSlots() const
{
    return FrameToolbar::getNumItemSlots() + toolbarSliders.size();
}

void MultiFxToolbar::resized()
{
    FrameToolbar::resized();

    juce::Array<juce::Component*> cells;
    for (auto* c :
         {static_cast<juce::Component*> (drySlider.get()), static_cast<juce::Component*> (wetSlider.get())})
        if (c != nullptr)
            cells.add (c);
    for (auto* s : toolbarSliders)
        cells.add (s);
    if (optionalComponent != nullptr)
        cells.add (optionalComponent.get());

    const int w = getWidth();
    const bool twoRows = getNumRows (getParentWidth()) == 2;
    const int c = twoRows ? getHeight() / 2 : getHeight();
    const int cellsWidth = cells.size() * c;

    int x = settingsButton.getRight();
    // With a width of 800, c = 40, four cells and x = 40, the preset bar gets at most 800 - 40 -
    // 160 - 160 = 440. If it starts at 40, the cells run from 480 to 640 and the history bar has
    // 640 to 720, the last two squares staying free.
    if (!twoRows && presetBar != nullptr)
    {
        // The preset bar gives up the cells' room, so help and About keep theirs.
        presetBar->setBounds (presetBar->getX(), 0,
                              juce::jmax (0, juce::jmin (presetBar->getWidth(), w - x - 4 * c - cellsWidth)),
                              c);
        x = presetBar->getRight();
    }

    for (auto* cell : cells)
    {
        cell->setBounds (x, 0, c, c);
        x += c;
    }

    // When the cells already reach past this edge, the history bar gets width 0 instead of a
    // negative one.
    const int right = twoRows ? getHelpSlider().getX() : w - 2 * c;
    if (historyBar.isVisible())
        historyBar.setBounds (x, 0, juce::jmax (0, right - x), c);
}
