/*
 * Lays rows out along one axis with resizer bars between visible neighbours, and keeps their sizes
 * and visibility in a UI state record. relayout() rebuilds bars and layout from the rows,
 * resized() applies them, and saveLayoutState() reads the resulting sizes back. relayoutPending
 * makes the next resized() rebuild first; restoring holds off saving and relayout while a record
 * is applied. Sizes from 0 up are pixels and negative ones a share of the length, so -0.25 is a
 * quarter.
 */
#include "SimpleStrecher.h"

#include "BriskoLook.h"
#include "UIStateSource.h"

#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

SimpleStrecher::LayoutRow::LayoutRow (SimpleStrecher& owner, juce::Component* rowComponent, bool fills,
                                      bool storesVisibility, double minimumSize, double maximumSize,
                                      double preferredSize)
    : minimum (minimumSize)
    , maximum (maximumSize)
    , size (preferredSize)
    , fillsRemainingSpace (fills)
    , visibilityStored (storesVisibility)
    , component (rowComponent)
    , strecher (&owner)
{
}

SimpleStrecher::LayoutRow::~LayoutRow()
{
    // Keeps a component that outlives its row from calling a deleted strecher.
    if (component != nullptr)
        component->removeComponentListener (strecher.getComponent());
}

SimpleStrecher::SimpleStrecher (bool isVertical, bool fitsToContent)
    : vertical (isVertical)
    , fitToContent (fitsToContent)
{
}

SimpleStrecher::~SimpleStrecher()
{
    // Saved first, while the rows still hold their sizes.
    saveLayoutState();
    items.clear();
    bars.clear();
    layout.clearAllItems();
    rows.clear();
}

void SimpleStrecher::addRow (juce::Component* component, bool fillsRemainingSpace, bool visibilityStored,
                             double minimum, double maximum, double size)
{
    if (component == nullptr)
        return;

    rows.add (
        new LayoutRow (*this, component, fillsRemainingSpace, visibilityStored, minimum, maximum, size));
    // Made visible before the listener is added, so this does not come back through
    // componentVisibilityChanged().
    addAndMakeVisible (component);
    component->addComponentListener (this);
    // The rebuild waits for the next resized() or relayout(), so adding several rows costs one.
    relayoutPending = true;
}

void SimpleStrecher::relayout()
{
    if (getWidth() < 1 || getHeight() < 1)
    {
        // Without an area there is nothing to divide; the first resized() with a real size catches
        // up.
        relayoutPending = true;
        return;
    }

    relayoutPending = false;
    items.clear();
    bars.clear();
    layout.clearAllItems();

    const int spacing = BriskoLook::getInstance()->spacing;
    const double length = lengthAlong();

    // A proportion counts by its pixels: of this container's length, or, for a fitted container
    // whose length is the sum being made, of the parent's, as when a row is hidden.
    const auto pixelsOf = [&] (const LayoutRow& row)
    { return fitToContent || row.size >= 0.0 ? rowLengthInPixels (row) : -row.size * length; };

    // With length 400, spacing 4, fixed rows of 100 and -0.25 and one filling row, this becomes
    // 104 + 104 = 208. The filling row gets 192, and 100 + 100 + 192 plus two bars of 4 is 400
    // again.
    double fixedLength = 0.0;
    for (auto* row : rows)
    {
        // Stays -1 for hidden rows, which tells saveLayoutState() that the layout has no current
        // size for them.
        row->layoutIndex = -1;
        if (row->component->isVisible() && !row->fillsRemainingSpace)
            fixedLength += spacing + pixelsOf (*row);
    }

    int j = 0;
    double sum = 0.0;
    LayoutRow* previous = nullptr;

    for (auto* row : rows)
    {
        if (!row->component->isVisible())
            continue;

        if (previous != nullptr)
        {
            // Bars take layout indices of their own: with the middle one of three rows hidden, the
            // first row is 0, the bar 1 and the last row 2. A vertical stack needs horizontal
            // bars, hence the negation.
            auto* bar = bars.add (new juce::StretchableLayoutResizerBar (&layout, j, !vertical));
            // One fixed neighbour is enough to make the bar inert; it remains as a gap.
            if (previous->isFixed() || row->isFixed())
            {
                bar->setEnabled (false);
                bar->setMouseCursor (juce::MouseCursor::NormalCursor);
                bar->setInterceptsMouseClicks (false, false);
                bar->setRepaintsOnMouseActivity (false);
            }
            addAndMakeVisible (bar);
            items.add (bar);
            layout.setItemLayout (j, spacing, spacing, spacing);
            ++j;
            // Counted, so that a fitted container holds its bars and hiding a row takes away
            // exactly the row and its bar.
            sum += spacing;
        }

        row->layoutIndex = j;
        items.add (row->component.get());

        // What is left, never below 0: the layout would read a negative length as a proportion.
        const double preferred = row->fillsRemainingSpace ? juce::jmax (0.0, length - fixedLength)
                                 : fitToContent           ? pixelsOf (*row)
                                                          : row->size;
        layout.setItemLayout (j, row->minimum, row->maximum, preferred);
        ++j;
        sum += preferred;
        previous = row;
    }

    if (fitToContent)
    {
        const int newLength = juce::roundToInt (sum);
        // setSize() to an unchanged size would not call resized(), so it is called directly. With
        // no visible row the sum is 0 and the container keeps its length.
        if (newLength == lengthAlong() || newLength < 1)
            resized();
        else if (vertical)
            setSize (getWidth(), newLength);
        else
            setSize (newLength, getHeight());
    }
    else
    {
        resized();
    }
}

void SimpleStrecher::resized()
{
    if (relayoutPending)
    {
        // relayout() clears the flag before it comes back here, or returns early when there is no
        // area, so this does not loop.
        relayout();
        return;
    }

    // The order of items must match the layout indices. The last argument stretches the components
    // across the other axis.
    layout.layOutComponents (items.getRawDataPointer(), items.size(), 0, 0, getWidth(), getHeight(), vertical,
                             true);
    saveLayoutState();
}

void SimpleStrecher::saveLayoutState()
{
    if (restoring || getComponentID().isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto* source = findUIStateSource (this);
    if (source == nullptr)
        return;

    auto* record = getUIStateElement (*source, *this);
    if (record == nullptr)
        return;

    // Hidden or detached, the container keeps the sizes last read and still writes them below.
    if (isVisible() && getParentComponent() != nullptr)
    {
        for (auto* row : rows)
        {
            if (row->layoutIndex < 0)
                continue;

            // Filling rows are kept as a negative share, others in pixels: a row added as -0.25
            // holds 100 after being laid out at a quarter of 400.
            const double current = row->fillsRemainingSpace
                                       ? layout.getItemCurrentRelativeSize (row->layoutIndex)
                                       : layout.getItemCurrentAbsoluteSize (row->layoutIndex);
            // The share is divided by the laid-out length, which is 0 before the first layout.
            if (std::isfinite (current))
                row->size = current;
        }
    }

    for (int i = rows.size(); --i >= 0;)
    {
        auto* row = rows.getUnchecked (i);

        // Rows are matched by their position in addRow() order, so changing that order assigns
        // stored values to other rows.
        auto* child = record->getChildByAttribute ("index", juce::String (i));
        if (child == nullptr)
        {
            child = record->createNewChildElement ("row");
            child->setAttribute ("index", i);
        }

        const bool visible = row->component->isVisible();
        child->setAttribute ("size", row->size);
        child->setAttribute ("visible", visible ? 1 : 0);

        if (row->component->getComponentID().isNotEmpty())
            if (auto* own = getUIStateElement (*source, *row->component))
                own->setAttribute ("visible", visible ? 1 : 0);
    }
}

void SimpleStrecher::restoreLayoutState (juce::XmlElement& record)
{
    // Everything is read before anything is applied: a restored visibility saves the state,
    // which would otherwise overwrite the sizes of the rows not read yet.
    struct Restored
    {
        LayoutRow* row;
        bool hasSize;
        double size;
        bool hasVisible;
        bool visible;
    };
    juce::Array<Restored> restored;

    for (auto* child : record.getChildIterator())
    {
        const int index = child->getIntAttribute ("index", 0);
        if (index < 0 || index >= rows.size())
            continue;

        auto* row = rows.getUnchecked (index);
        Restored r{row, false, row->size, false, row->component->isVisible()};

        // A filling row takes what is left over, so its stored size is not read.
        if (!row->fillsRemainingSpace && child->hasAttribute ("size"))
        {
            const double size = readStoredNumber (child->getStringAttribute ("size"));
            // Accepts a share down to the whole length (-1) or pixels up to the limit: -0.5 is
            // taken, while -3 leaves the row's size as it was.
            if (std::isfinite (size) && size >= -1.0 && size <= maximumRestoredSize)
            {
                r.hasSize = true;
                r.size = size;
            }
        }

        if (row->visibilityStored)
        {
            r.hasVisible = true;
            r.visible = child->getBoolAttribute ("visible", r.visible);
        }

        restored.add (r);
    }

    // Visibility callbacks return at once while this is set, and parentHierarchyChanged() lays out
    // once afterwards.
    const juce::ScopedValueSetter<bool> guard (restoring, true);
    for (auto& r : restored)
    {
        if (r.hasSize)
            r.row->size = r.size;
        if (r.hasVisible)
            r.row->component->setVisible (r.visible);
    }
}

void SimpleStrecher::parentHierarchyChanged()
{
    auto* source = findUIStateSource (this);
    // Without a source nothing is marked as restored, so a later move into another parent tries
    // again. After a successful restore, further moves change nothing here.
    if (source == nullptr || stateRestored)
        return;

    if (getComponentID().isNotEmpty())
    {
        if (auto* record = getUIStateElement (*source, *this))
        {
            restoreLayoutState (*record);
            stateRestored = true;
        }
    }

    relayout();
}

double SimpleStrecher::rowLengthInPixels (const LayoutRow& row) const
{
    if (row.size >= 0.0)
        return row.size;

    // A share of -0.25 in a parent 400 long gives 100; without a parent the container's own length
    // is used.
    const auto* owner = getParentComponent();
    const double ownerLength =
        owner == nullptr ? lengthAlong() : (vertical ? owner->getHeight() : owner->getWidth());
    return -row.size * ownerLength;
}

void SimpleStrecher::componentVisibilityChanged (juce::Component& component)
{
    if (restoring)
        return;

    // Comes before the rebuild, while the layout still knows the length of a row just hidden; that
    // length is used below.
    saveLayoutState();

    if (!stateRestored)
    {
        relayout();
        return;
    }

    LayoutRow* row = nullptr;
    for (int i = rows.size(); --i >= 0;)
        if (rows.getUnchecked (i)->component.get() == &component)
        {
            row = rows.getUnchecked (i);
            break;
        }

    if (row == nullptr)
        return;

    // Whichever branch follows, the rebuild happens in resized() or relayout().
    relayoutPending = true;

    if (!fitToContent)
    {
        resized();
        return;
    }

    // The row goes together with one bar: hiding a row of 60 with spacing 4 takes a length of 300
    // to 236, and showing it returns to 300.
    const double change = BriskoLook::getInstance()->spacing + rowLengthInPixels (*row);
    const int newLength = juce::roundToInt (lengthAlong() + (component.isVisible() ? change : -change));

    // An unchanged length would trigger no resized(). Hiding a lone row of 60 gives 60 - 64 = -4,
    // which also goes to relayout() and leaves the length alone.
    if (newLength == lengthAlong() || newLength < 0)
        relayout();
    else if (vertical)
        setSize (getWidth(), newLength);
    else
        setSize (newLength, getHeight());
}
