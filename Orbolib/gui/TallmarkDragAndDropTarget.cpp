/*
 * Decides whether a component takes a drag, tracks the zone under the pointer and routes the drop.
 * Registration comes through the component listener, at a parent change while no container is set.
 * During a drag, entering reads the held modifiers, moving picks the active zone and leaving
 * clears it. Drops with the payload's or the tree's description go to payloadDropped, the others
 * to the base class.
 */
#include "TallmarkDragAndDropTarget.h"

#include "AudioDragAndDropContainer.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/TaggedItemHandler.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

TallmarkDragAndDropTarget::TallmarkDragAndDropTarget (juce::Component& targetComponent)
{
    component = &targetComponent;
    targetComponent.addComponentListener (this);
}

TallmarkDragAndDropTarget::~TallmarkDragAndDropTarget()
{
    if (auto* c = component.get())
        c->removeComponentListener (this);
}

juce::Array<DropZone*> TallmarkDragAndDropTarget::getEffectiveZones()
{
    if (!zones.isEmpty())
        return zones;

    // The bounds are read again at each call, so the zone follows a resized component. The
    // returned pointer is to a member and is valid only while this target lives.
    if (auto* c = component.get())
        wholeArea.area = c->getLocalBounds();
    return {&wholeArea};
}

bool TallmarkDragAndDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    const auto description = details.description.toString();

    // Payload drags share one description, so the answer depends on the contents: it is worked out
    // at each call and leaves lastDescription and lastAnswer alone.
    if (component.get() == payload || description == TallmarkTreeItemDragAndDropComponent::description)
        return canAcceptPayload (*payload);

    lastDescription = description;
    lastAnswer = (acceptsTreeItems() && description == "briskotreeitem") ||
                 (description == "pluginchainelement" && acceptsChainElements());
    return lastAnswer;
}

bool TallmarkDragAndDropTarget::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    if (auto* handler = dynamic_cast<TaggedItemHandler*> (this))
        return payload.isAnyTaggedItemAccepted (*handler);
    return false;
}

void TallmarkDragAndDropTarget::itemDragEnter (const SourceDetails&)
{
    popupDrag = HeldModifiers::now().popup;
    repaintTarget();
}

void TallmarkDragAndDropTarget::itemDragMove (const SourceDetails& details)
{
    const auto candidates = getEffectiveZones();

    for (int i = candidates.size(); --i >= 0;)
    {
        auto* zone = candidates.getUnchecked (i);
        // A position outside the zones changes nothing: the zone last entered stays active until
        // the drag exits.
        if (zone->area.contains (details.localPosition) && zone != activeZone.get())
        {
            activeZone = zone;
            repaintTarget();
            break;
        }
    }
}

void TallmarkDragAndDropTarget::itemDragExit (const SourceDetails&)
{
    activeZone = nullptr;
    repaintTarget();
}

void TallmarkDragAndDropTarget::itemDropped (const SourceDetails& details)
{
    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    // Set before the drop is handled, because payloadDropped receives the payload and can ask it
    // for the history.
    payload->setHistory (findHistory (component.get()));

    // A drop may replace the model whose row this target is, and so delete the target.
    juce::WeakReference<AudioDragAndDropTarget> self (this);

    const auto description = details.description.toString();
    if (description == TallmarkTreeItemDragAndDropComponent::description || description == "briskotreeitem")
        payloadDropped (details.localPosition.x, details.localPosition.y, *payload);
    else
        AudioDragAndDropTarget::itemDropped (details);

    // The payload does not belong to the target, so this call is valid even when the drop deleted
    // the target; members are touched only after the check below.
    payload->notifyLastTaggedItem();
    if (self == nullptr)
        return;

    interested = false;
    dragging = false;
    repaintTarget();
}

void TallmarkDragAndDropTarget::componentParentHierarchyChanged (juce::Component& changed)
{
    if (&changed == component.get() && getContainer() == nullptr)
        setContainer (AudioDragAndDropContainer::findOutermost (&changed));
}

void TallmarkDragAndDropTarget::componentMovedOrResized (juce::Component&, bool, bool) {}
