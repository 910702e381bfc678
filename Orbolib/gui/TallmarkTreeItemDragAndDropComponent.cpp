/*
 * Holds what an internal drag carries, starts the drag and draws its image. A drag begins with
 * beginNewDrag, which empties the one shared instance; the source then adds objects, files or
 * copies of browser entries and calls startDrag, which sizes the component and hands it to the
 * outermost container. The object queries go through liveDraggedObjects and so skip what has been
 * deleted since it was added. Copies made here are owned by one list and weakly referenced by
 * another. The contents stay until the next clear, so they can still be read after the drop.
 */
#include "TallmarkTreeItemDragAndDropComponent.h"

#include "Orbolib/core/LockSource.h"

#include "AudioDragAndDropContainer.h"
#include "BriskoLook.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/TaggedItemHandler.h"
#include "Orbolib/core/TaggedItemSource.h"
#include "SVGIcon.h"

JUCE_IMPLEMENT_SINGLETON (TallmarkTreeItemDragAndDropComponent)

TallmarkTreeItemDragAndDropComponent::TallmarkTreeItemDragAndDropComponent() = default;

TallmarkTreeItemDragAndDropComponent::~TallmarkTreeItemDragAndDropComponent()
{
    // Resets the pointer behind getInstance, which would otherwise dangle once the framework has
    // deleted this object at shutdown.
    clearSingletonInstance();
}

TallmarkTreeItemDragAndDropComponent* TallmarkTreeItemDragAndDropComponent::beginNewDrag()
{
    auto* payload = getInstance();
    const juce::ScopedLock sl (payload->lock);
    payload->clear();
    return payload;
}

void TallmarkTreeItemDragAndDropComponent::clear()
{
    chainElementDescriptions.clear();
    draggedObjects.clear(); // before the owned items they may point to go
    ownedTaggedItems.clear();
    files.clear();
}

void TallmarkTreeItemDragAndDropComponent::addDraggablePointer (DraggableObject* object)
{
    // Nothing filters duplicates: an object added twice is returned twice by liveDraggedObjects
    // and takes two squares in the drag image.
    draggedObjects.add (object);
}

void TallmarkTreeItemDragAndDropComponent::addFile (const juce::String& path)
{
    files.add (path);
}

void TallmarkTreeItemDragAndDropComponent::addOwnedTaggedItem (TaggedItemBase& entry)
{
    // The payload keeps its own copy, so the drag does not depend on the browser entry staying
    // alive. An entry that cannot be copied adds nothing, not even its file.
    auto copy = entry.createCopy();
    if (copy == nullptr)
        return;

    copy->ensureLoaded();

    if (copy->fileExists())
    {
        files.add (entry.getFile().getFullPathName());
    }
    else if (auto element = GuardedReader::parseXml (copy->getFile()))
    {
        // Only reached for a file that is not there, so it never yields an element; kept so that
        // the drag behaves as it always has.
        if (element->hasTagName ("pluginchainelement"))
            chainElementDescriptions.add (element.release());
    }

    // The weak entry is made first, because release() empties the pointer that get() reads. Being
    // in both lists, the copy is found by the object queries and deleted by clear.
    draggedObjects.add (static_cast<DraggableObject*> (copy.get()));
    ownedTaggedItems.add (copy.release());
}

void TallmarkTreeItemDragAndDropComponent::setHistory (OrboHistory* h)
{
    history = h;
}

OrboHistory* TallmarkTreeItemDragAndDropComponent::getHistory() const
{
    return history.get();
}

void TallmarkTreeItemDragAndDropComponent::setTargetComponent (juce::Component* component)
{
    targetComponent = component;
}

juce::Array<DraggableObject*> TallmarkTreeItemDragAndDropComponent::liveDraggedObjects() const
{
    // The result holds plain pointers, checked only at this moment. Use it at once and do not
    // store it: an object deleted later leaves a dangling entry in it.
    juce::Array<DraggableObject*> live;
    for (auto& ref : draggedObjects)
        if (auto* object = ref.get())
            live.add (object);
    return live;
}

int TallmarkTreeItemDragAndDropComponent::getNumDraggedObjects() const
{
    return liveDraggedObjects().size();
}

AudioItem* TallmarkTreeItemDragAndDropComponent::getFirstAudioItem() const
{
    const auto live = liveDraggedObjects();
    // Walks backwards so that the latest addition wins: with audio items A and then B added, B is
    // returned, and A only once B is deleted.
    for (int i = live.size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (live.getUnchecked (i)))
            return item;
    return nullptr;
}

juce::Array<TaggedItemBase*> TallmarkTreeItemDragAndDropComponent::getTaggedItems() const
{
    juce::Array<TaggedItemBase*> items;
    const auto live = liveDraggedObjects();
    for (int i = live.size(); --i >= 0;)
        if (auto* tagged = dynamic_cast<TaggedItemBase*> (live.getUnchecked (i)))
            items.add (tagged);
    return items;
}

juce::Array<TaggedItemBase*>
TallmarkTreeItemDragAndDropComponent::convertTaggedItems (TaggedItemHandler& handler) const
{
    juce::Array<TaggedItemBase*> items;
    for (auto* object : liveDraggedObjects())
        if (auto* tagged = dynamic_cast<TaggedItemBase*> (object))
        {
            // The answer is ignored, so items the handler refuses are in the result too; use
            // isAnyTaggedItemAccepted to learn whether it takes one.
            handler.canHandleTaggedItem (*tagged);
            items.add (tagged);
        }
    return items;
}

bool TallmarkTreeItemDragAndDropComponent::isAnyTaggedItemAccepted (TaggedItemHandler& handler) const
{
    for (auto* object : liveDraggedObjects())
        if (auto* tagged = dynamic_cast<TaggedItemBase*> (object))
            if (handler.canHandleTaggedItem (*tagged))
                return true;
    return false;
}

TaggedItemSource* TallmarkTreeItemDragAndDropComponent::getFirstTaggedItemSource() const
{
    const auto live = liveDraggedObjects();
    for (int i = live.size(); --i >= 0;)
        if (auto* source = dynamic_cast<TaggedItemSource*> (live.getUnchecked (i)))
            return source;
    return nullptr;
}

bool TallmarkTreeItemDragAndDropComponent::containsTaggedItemOfType (const juce::String& type) const
{
    return findEarliestTaggedItemOfType (type) != nullptr;
}

TaggedItemBase*
TallmarkTreeItemDragAndDropComponent::findEarliestTaggedItemOfType (const juce::String& type) const
{
    // Walks forwards, unlike getFirstAudioItem: of two items of the type, the one added first is
    // returned.
    for (auto* object : liveDraggedObjects())
        if (auto* tagged = dynamic_cast<TaggedItemBase*> (object))
            if (tagged->getType() == type)
                return tagged;
    return nullptr;
}

std::unique_ptr<juce::XmlElement>
TallmarkTreeItemDragAndDropComponent::getTaggedItemXml (const juce::String& type) const
{
    if (auto* tagged = findEarliestTaggedItemOfType (type))
        return GuardedReader::parseXml (tagged->getFile());
    return nullptr;
}

juce::String TallmarkTreeItemDragAndDropComponent::getTaggedItemText (const juce::String& type) const
{
    if (auto* tagged = findEarliestTaggedItemOfType (type))
        return tagged->getFile().getFullPathName();
    return {};
}

juce::StringArray TallmarkTreeItemDragAndDropComponent::getFilesAndItemTexts() const
{
    auto all = files;
    // Duplicates are kept. An owned item whose entry's file existed has already put a path into
    // files, so it accounts for two strings here.
    for (int i = ownedTaggedItems.size(); --i >= 0;)
        all.add (ownedTaggedItems.getUnchecked (i)->getFile().getFullPathName());
    return all;
}

void TallmarkTreeItemDragAndDropComponent::notifyLastTaggedItem()
{
    for (auto* object : liveDraggedObjects())
        if (auto* tagged = dynamic_cast<TaggedItemBase*> (object))
        {
            // One item at most is told: the return ends the walk at the earliest tagged item still
            // alive, and later ones get no call.
            tagged->stopPreview();
            return;
        }
}

juce::Image TallmarkTreeItemDragAndDropComponent::createDragImage (juce::Component& component)
{
    // An image needs at least one pixel each way, hence the lower limit for an empty component.
    // Calling paint directly draws the component alone, without its children.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

juce::CriticalSection& TallmarkTreeItemDragAndDropComponent::getDropLock() const
{
    // A source deleted during the drag would leave the default lock, which guards nothing.
    if (auto* source = sourceComponent.get())
        return findLock (source);

    return findLock (targetComponent.get());
}

bool TallmarkTreeItemDragAndDropComponent::startDrag (juce::Component* source)
{
    auto* container = AudioDragAndDropContainer::findOutermost (source);
    // Refused before anything is changed, so a drag already running keeps its source component and
    // image size.
    if (container == nullptr || container->isDragAndDropActive())
        return false;

    const int side = BriskoLook::getInstance()->rowHeight;
    // Files count towards the width but paint draws only objects. With a row height of 20, one
    // file and two objects give a 60 by 20 image: icons go in the left 40 pixels and the rest
    // stays clear.
    const int squares = files.size() + draggedObjects.size();
    // The size must be set before the image is made, since createDragImage and paint both take
    // their measures from the component.
    setSize (juce::jmax (1, side * squares), side);

    const auto image = createDragImage (*this);
    // Stored before the drag starts, so that getDropLock can find the source's lock as soon as a
    // drop arrives.
    sourceComponent = source;
    container->startDragging (description, this, juce::ScaledImage (image), nullptr);

    // JUCE refuses a drag that no pressed mouse source started.
    return container->isDragAndDropActive();
}

void TallmarkTreeItemDragAndDropComponent::paint (juce::Graphics& g)
{
    const auto side = (float)getHeight();
    g.setColour (BriskoLook::getInstance()->textColour);

    // Dead entries keep their square, so the icons stay where the objects were added.
    for (int i = 0; i < draggedObjects.size(); ++i)
    {
        auto* object = draggedObjects.getReference (i).get();
        if (object == nullptr)
            continue;

        auto path = SVGIcon::getInstance()->getIconPath (object->getIconName());
        if (path.isEmpty())
            continue;

        // The index counts dead entries too: at a height of 20, the third object is drawn from x =
        // 40 even when the second is gone.
        const juce::Rectangle<float> square (i * side, 0.0f, side, side);
        g.fillPath (path, path.getTransformToScaleToFit (square, true));
    }
}
