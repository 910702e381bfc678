#include "SnapshotListGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/PresetListBase.h"

SnapshotListGUI::SnapshotListGUI (PresetListBase& l)
    : ContentSizedComponent (horizontal)
    , list (&l)
{
    l.addChangeListener (this);
    rebuild();
}

SnapshotListGUI::~SnapshotListGUI()
{
    if (auto* l = list.get())
        l->removeChangeListener (this);
}

void SnapshotListGUI::rebuild()
{
    clearItems();
    shown.clear();

    if (auto* l = list.get())
    {
        shown = snapshotsOf (*l);
        const int side = getHeight();
        buttonSide = side;

        // A restored state may hold any number of snapshots; a button each would stall the
        // editor for a row that is too wide to show.
        for (int i = 0; i < l->getNumSnapshots() && l->getNumSnapshots() <= maxButtons; ++i)
        {
            const auto number = juce::String (i + 1);
            auto* button = new juce::TextButton (number);
            button->setButtonText (number);
            button->setComponentID ("SnapShotLoadButton");
            if (auto* snapshot = l->getSnapshot (i))
                button->setTooltip (snapshot->getStringAttribute ("time"));
            button->setSize (side, side);
            button->addMouseListener (this, false);
            addItem (button);
        }
    }

    updateSize();
}

juce::Button* SnapshotListGUI::getSnapshotButton (int index) const
{
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = getChildComponent (i);
        if (indexOfItem (child) == index)
            return dynamic_cast<juce::Button*> (child);
    }
    return nullptr;
}

void SnapshotListGUI::recallSnapshot (PresetListBase& l, int index, const juce::Component* from)
{
    if (!juce::isPositiveAndBelow (index, l.getNumSnapshots()))
        return;

    auto* history = beginTransaction ("load snapshot", from);
    const juce::ScopedLock lock (findLock (from));
    l.applySnapshot (index, history);
}

juce::Array<juce::WeakReference<Preset>> SnapshotListGUI::snapshotsOf (const PresetListBase& l)
{
    juce::Array<juce::WeakReference<Preset>> result;
    for (int i = 0; i < l.getNumSnapshots(); ++i)
        result.add (l.getSnapshot (i));
    return result;
}

int SnapshotListGUI::indexOfSnapshot (const PresetListBase& l, const Preset* snapshot)
{
    if (snapshot != nullptr)
        for (int i = 0; i < l.getNumSnapshots(); ++i)
            if (l.getSnapshot (i) == snapshot)
                return i;
    return -1;
}

bool SnapshotListGUI::showsSnapshotsOf (const PresetListBase& l) const
{
    if (shown.size() != l.getNumSnapshots())
        return false;

    for (int i = 0; i < shown.size(); ++i)
        if (shown.getReference (i).get() != l.getSnapshot (i))
            return false;

    return true;
}

void SnapshotListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The list tells of every edit of the live state: the row is built again only when its
    // snapshots changed, or a drag of a knob would rebuild every button at each step.
    if (auto* l = list.get(); l != nullptr && !showsSnapshotsOf (*l))
        rebuild();
}

void SnapshotListGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* l = list.get();
    const int index = indexOfItem (e.eventComponent);

    if (l == nullptr || index < 0 || e.mouseWasDraggedSinceMouseDown())
        return;

    if (!e.eventComponent->getLocalBounds().contains (e.getPosition()))
        return;

    // The button stands for the snapshot it was made for, until the row is built again.
    const int now = indexOfSnapshot (*l, juce::isPositiveAndBelow (index, shown.size()) ? shown[index].get() : nullptr);
    if (now < 0)
        return;

    if (e.mods.isAltDown())
        l->removeSnapshot (now);
    else
        recallSnapshot (*l, now, this);
}

void SnapshotListGUI::resized()
{
    {
        // Each button's move would size the row again, once per button: a restored state with
        // thousands of snapshots would stall. The row is sized once, after the layout.
        const juce::ScopedValueSetter<bool> quiet (layingOut, true);

        // The buttons are squares of the row's height; a row that got its height after it was
        // built sizes them again.
        if (getHeight() != buttonSide)
        {
            buttonSide = getHeight();
            for (int i = 0; i < getNumChildComponents(); ++i)
                getChildComponent (i)->setSize (buttonSide, buttonSide);
        }

        ContentSizedComponent::resized();
    }

    if (getContentSize() != getExtent())
        updateSize();
}

void SnapshotListGUI::childBoundsChanged (juce::Component* child)
{
    if (!layingOut)
        ContentSizedComponent::childBoundsChanged (child);
}
