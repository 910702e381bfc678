/*
 * Starts internal drags and tells the registered targets when one begins and ends, so that they
 * can show or hide their interest. The description and source remembered in startDragging feed the
 * later callbacks, which ignore the details JUCE passes. When a drag leaves the window, a tree
 * item payload is handed out as files.
 */
#include "AudioDragAndDropContainer.h"

#include "AudioDragAndDropTarget.h"
#include "DropZone.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

AudioDragAndDropContainer::AudioDragAndDropContainer() = default;

AudioDragAndDropContainer::~AudioDragAndDropContainer()
{
    // Weak references to this container read null from here on, before its members are destroyed.
    masterReference.clear();
}

void AudioDragAndDropContainer::startDragging (const juce::String& description, juce::Component* component,
                                               const juce::ScaledImage& image,
                                               const juce::Point<int>* imageOffset)
{
    // Both are stored before the base call, because JUCE calls dragOperationStarted from inside it
    // and that reads them.
    currentDescription = description;
    sourceComponent = component;
    juce::DragAndDropContainer::startDragging (description, component, image, false, imageOffset);
}

AudioDragAndDropContainer* AudioDragAndDropContainer::findOutermost (juce::Component* component)
{
    AudioDragAndDropContainer* outermost = nullptr;
    // The walk does not stop at the first match: each container further up replaces the one
    // before, so the last one found is the outermost.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* container = dynamic_cast<AudioDragAndDropContainer*> (c))
            outermost = container;
    return outermost;
}

bool AudioDragAndDropContainer::shouldDropFilesWhenDraggedExternally (
    const juce::DragAndDropTarget::SourceDetails&, juce::StringArray& files, bool& canMoveFiles)
{
    if (currentDescription == TallmarkTreeItemDragAndDropComponent::description)
    {
        auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
        auto collected = payload->getFilesAndItemTexts();
        // An existing entry's file is listed both as a file and as the entry's text.
        collected.removeDuplicates (false);
        files.addArray (collected);
        // A drag with the right button lets the receiver move the files; any other drag only
        // copies them.
        canMoveFiles = payload->getDragModifiers().isRightButtonDown();

        // JUCE goes on with the drag when nothing is handed out: the payload must still hold the
        // items then, or bringing the drag back drops nothing.
        if (!collected.isEmpty())
        {
            payload->notifyLastTaggedItem();
            payload->clear();
        }
    }

    // JUCE also checks that the list has files, so true with an empty list starts no external
    // drag.
    return true;
}

void AudioDragAndDropContainer::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // The container is not itself a component; the cursor changes only when the derived class is
    // one too.
    if (auto* self = asComponent())
        self->setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    const juce::DragAndDropTarget::SourceDetails details (currentDescription, sourceComponent.get(), {});

    for (int i = targets.size(); --i >= 0;)
    {
        // Calls into a target could shrink the list, so the index is tested again before the
        // unchecked access. If three targets drop to one after index 2, index 1 is skipped and 0
        // still gets its turn.
        if (i >= targets.size())
            continue;

        auto* target = targets.getUnchecked (i);
        target->dragging = true;
        target->interested = target->isInterestedInDragSource (details);
        target->activeZone = nullptr;
        target->repaintTarget();
    }
}

void AudioDragAndDropContainer::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto* self = asComponent())
        self->setMouseCursor (juce::MouseCursor::NormalCursor);

    for (int i = targets.size(); --i >= 0;)
    {
        if (i >= targets.size())
            continue;

        auto* target = targets.getUnchecked (i);
        // Both flags are cleared before the repaint, so the target draws itself in its idle state.
        target->interested = false;
        target->dragging = false;
        target->repaintTarget();
    }
}

bool AudioDragAndDropContainer::isInterestedInFileDrag (const juce::StringArray&)
{
    // Refusing every file drag here means JUCE does not deliver one, which is why the file
    // callbacks below are empty.
    return false;
}

void AudioDragAndDropContainer::fileDragEnter (const juce::StringArray&, int, int) {}

void AudioDragAndDropContainer::filesDropped (const juce::StringArray&, int, int) {}

void AudioDragAndDropContainer::timerCallback() {}
