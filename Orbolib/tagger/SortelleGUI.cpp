/*
 * Stacks the search area, the result area and a preview slot as rows and keeps them in step with
 * the browser model. Change messages from the results and from the tag grid both end in one
 * callback, which lays the panel out again and then asks the current result for its preview. The
 * views and the model parts are held through pointers that turn null when their target is deleted,
 * because other owners may delete them first.
 */
#include "SortelleGUI.h"
#include "ResultArea.h"
#include "Results.h"
#include "SearchArea.h"
#include "Sortelle.h"
#include "TagGrit.h"
#include "TaggedItem.h"
#include "TypeFilterListGUI.h"

#include "Orbolib/gui/BriskoLook.h"

namespace
{
juce::Component* makePreviewSlot()
{
    auto* slot = new juce::Component();
    slot->setComponentID ("SortellePreview");
    return slot;
}
} // namespace

SortelleGUI::SortelleGUI (Sortelle& model)
    : SimpleStrecher (true, false)
    , LayoutSlots (&model, *this)
    , sortelle (&model)
    , results (&model.getResults())
    , grid (&model.getTagGrid())
{
    setComponentID (componentId);

    resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    addAndMakeVisible (*resizeBorder);

    model.getResults().addChangeListener (this);
    model.getTagGrid().addChangeListener (this);

    const int h = BriskoLook::getInstance()->rowHeight;

    auto* search = new SearchArea (model);
    searchArea = search;
    typeFilter = &search->getTypeFilter();
    const double searchHeight = search->getHeight();
    addRow (search, false, true, searchHeight, searchHeight, searchHeight);

    auto* resultRow = new ResultArea (model);
    resultArea = resultRow;
    addRow (resultRow, true, true, -0.1, -0.9, -0.5);

    auto* slot = makePreviewSlot();
    previewSlot = slot;
    addRow (slot, false, true, 3 * h, 3 * h, 3 * h);

    // No message has arrived yet, so the first layout and preview are run by hand. The callback
    // ignores its source, which makes null a valid argument.
    changeListenerCallback (nullptr);
}

SortelleGUI::~SortelleGUI()
{
    // A juce::Component does not delete its children, so the preview released into the slot has to
    // be deleted while the slot still exists.
    if (auto* slot = previewSlot.getComponent())
        slot->deleteAllChildren();

    if (auto* r = results.get())
        r->removeChangeListener (this);
    if (auto* g = grid.get())
        g->removeChangeListener (this);

    resizeBorder.reset();
}

SearchArea* SortelleGUI::getSearchArea() const
{
    return searchArea.getComponent();
}

ResultArea* SortelleGUI::getResultArea() const
{
    return resultArea.getComponent();
}

int SortelleGUI::getMinimumWidth() const
{
    if (auto* filter = typeFilter.getComponent())
        return filter->getPreferredWidth();

    return 0;
}

void SortelleGUI::paint (juce::Graphics& g)
{
    const auto* look = BriskoLook::getInstance();
    g.fillAll (look->darkColour);

    if (auto* slot = previewSlot.getComponent())
    {
        const auto area = slot->getBounds();
        // The dark colour at 0.75 alpha covers the base colour, which leaves a quarter of the base
        // visible.
        g.setColour (look->baseColour);
        g.fillRect (area);
        g.setColour (look->darkColour.withAlpha (0.75f));
        g.fillRect (area);
    }
}

void SortelleGUI::resized()
{
    SimpleStrecher::resized();

    // After the rows: the slot's child follows the slot's new size.
    if (auto* slot = previewSlot.getComponent())
        if (auto* shown = slot->getChildComponent (0))
            shown->setBounds (slot->getLocalBounds());

    if (resizeBorder != nullptr)
        resizeBorder->setBounds (getLocalBounds());
}

void SortelleGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (sortelle == nullptr)
        return;

    // The layout comes first, because a new preview takes its bounds from the slot.
    resized();
    showCurrentPreview();
}

// Leaves the old preview in place when there is no current result or when the new one offers no
// component.
void SortelleGUI::showCurrentPreview()
{
    auto* model = sortelle.get();
    if (model == nullptr)
        return;

    // Null once the slot has been deleted; the replacement joins as a plain child, so the code
    // below has a slot to fill.
    if (previewSlot == nullptr)
    {
        auto* slot = makePreviewSlot();
        previewSlot = slot;
        addAndMakeVisible (slot);
    }

    auto* current = model->getCurrentResult();

    // A deleted item reads null here, so an item made later at its address counts as another.
    if (current == nullptr || current == askedItem.get())
        return;

    // Recorded before the component is made, so an item that returns none is not asked again with
    // every message.
    askedItem = current;

    std::unique_ptr<juce::Component> preview (current->createPreviewComponent());
    if (preview == nullptr)
        return;

    auto* slot = previewSlot.getComponent();
    // The old preview goes only now that a new one exists; release() then leaves the new one to
    // the slot.
    slot->deleteAllChildren();
    preview->setBounds (slot->getLocalBounds());
    slot->addAndMakeVisible (preview.release());
}
