/*
 * Scrolls a ListComp so that its selected rows come into view. A change of the selection and each
 * resize lead to scrollToSelection, which turns the selected span from pixels into a scroll
 * fraction. Content and reader are held weakly, and scrolling is skipped once either is gone.
 */
#include "ListCompViewPort.h"

#include "Orbolib/core/ListReadInterface.h"

ListCompViewPort::ListCompViewPort (ListReadInterface& reader, int viewOrientation)
    : ViewPort (new ListComp (reader, viewOrientation), viewOrientation)
    , list (&reader)
{
    listComp = dynamic_cast<ListComp*> (getContent());
    reader.getSelection().addChangeListener (this);
}

ListCompViewPort::~ListCompViewPort()
{
    if (auto* reader = list.get())
        reader->getSelection().removeChangeListener (this);
}

ListComp* ListCompViewPort::getListComp() const
{
    return listComp.getComponent();
}

void ListCompViewPort::resized()
{
    // The base class resizes first, as scrollToSelection measures the result.
    ViewPort::resized();
    scrollToSelection();
}

void ListCompViewPort::changeListenerCallback (juce::ChangeBroadcaster*)
{
    scrollToSelection();
}

void ListCompViewPort::scrollToSelection()
{
    auto* shown = listComp.getComponent();
    auto* reader = list.get();
    if (busy || shown == nullptr || reader == nullptr)
        return;

    // Scrolling may come back here through resized or a change message; the flag ends that inner
    // call at once.
    const juce::ScopedValueSetter<bool> guard (busy, true);

    const int a = shown->getExtent();
    const int b = getVisibleExtent();
    // Content that fits has nothing to scroll (and would give a negative length).
    if (a <= b || reader->getSelection().getNumSelected() == 0)
        return;

    // While items are filtered out the rows' places are unknown: the placeholder range would
    // jump to the top.
    if (shown->getNumItems() != reader->size())
        return;

    // Above 0 after the checks, so it can divide below; position 1 means h pixels scrolled. With
    // content 500, view 100 and p 0.5, top is 200; rows at 320 to 350 end 50 pixels below the
    // view, so p becomes 0.5 + 50 / 400 = 0.625.
    const double h = a - b;
    double p = getScrollPosition();
    const double top = p * h;
    const auto range = shown->getSelectionRange();

    if (const int below = (int)(range.getEnd() - (top + b)); below > 0)
        p += below / h;

    if (const int above = (int)(top - range.getStart()); above > 0)
        p -= above / h;

    setScrollPosition (p);
}
