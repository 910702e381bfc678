/*
 * Stacks owned children along one axis and keeps its own size equal to their total. A child that
 * changes its size reports through childBoundsChanged() to updateSize(), which ends in resized().
 * Adding or clearing items does no layout by itself, so updateSize() has to follow.
 */
#include "ContentSizedComponent.h"

#include "BriskoLook.h"

ContentSizedComponent::ContentSizedComponent (int o)
    : orientation (o)
{
}

ContentSizedComponent::~ContentSizedComponent()
{
    clearItems();
}

void ContentSizedComponent::addItem (juce::Component* component)
{
    if (component == nullptr)
        return;

    // The array deletes its entries, so a component must be heap-allocated and added once.
    items.add (component);
    addAndMakeVisible (component);
}

void ContentSizedComponent::clearItems()
{
    for (int i = items.size(); --i >= 0;)
        items.remove (i, true);
}

int ContentSizedComponent::indexOfItem (juce::Component* component) const
{
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i) == component)
            return i;

    return -1;
}

int ContentSizedComponent::getItemExtent (juce::Component* component) const
{
    const int own = orientation == horizontal ? component->getWidth() : component->getHeight();
    return juce::jmax (BriskoLook::getInstance()->rowHeight, own);
}

int ContentSizedComponent::getContentSize() const
{
    int sum = 0;
    for (auto* item : items)
        sum += getItemExtent (item);
    return sum;
}

int ContentSizedComponent::getExtent() const
{
    return orientation == horizontal ? getWidth() : getHeight();
}

void ContentSizedComponent::updateSize()
{
    const int sum = getContentSize();

    // setSize() with an unchanged size would not call resized(), so new or swapped items would
    // stay unplaced.
    if (sum == getExtent())
        resized();
    else if (orientation == horizontal)
        setSize (sum, getHeight());
    else
        setSize (getWidth(), sum);
}

// Walks from the last item back. With a row height of 24, items added as 30, 10 and 40 long are
// placed as 40 at 0, 10 (stretched to 24) at 40 and 30 at 64, 94 in all.
void ContentSizedComponent::resized()
{
    int offset = 0;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items.getUnchecked (i);
        const int e = getItemExtent (item);

        if (orientation == horizontal)
            item->setBounds (offset, 0, e, getHeight());
        else
            item->setBounds (0, offset, getWidth(), e);

        offset += e;
    }
}

void ContentSizedComponent::childBoundsChanged (juce::Component*)
{
    updateSize();
}
