/*
 * Takes drops for an editor component and brings internal drags and files from the operating
 * system to one point, payloadDropped. Files come in through filesDropped, are packed into a
 * payload by browserFilesDropped and then go to the drop listeners like any other payload.
 * fileDragEnter has to run before the drop, because the popup state it stores becomes the
 * payload's mouse button. Painting depends on the dragging and interested flags and on the active
 * zone, protected state that is shared with subclasses.
 */
#include "AudioDragAndDropTarget.h"

#include "AudioDragAndDropContainer.h"
#include "BriskoLook.h"
#include "DropZone.h"
#include "Orbolib/core/HistorySource.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

AudioDragAndDropTarget::AudioDragAndDropTarget() = default;

AudioDragAndDropTarget::~AudioDragAndDropTarget()
{
    setContainer (nullptr);
    // Cleared in the destructor body, so that weak references already read null while the members
    // are being destroyed.
    masterReference.clear();
}

void AudioDragAndDropTarget::setContainer (AudioDragAndDropContainer* newContainer)
{
    // The old container is left even when it is also the new one; the target then rejoins at the
    // end of the list, still with a single entry.
    if (auto* old = container.get())
        old->targets.removeAllInstancesOf (this);

    container = newContainer;

    if (newContainer != nullptr)
        newContainer->targets.addIfNotAlreadyThere (this);
}

AudioDragAndDropContainer* AudioDragAndDropTarget::getContainer() const
{
    return container.get();
}

DropZone* AudioDragAndDropTarget::getActiveZone() const
{
    return activeZone.get();
}

void AudioDragAndDropTarget::repaintTarget()
{
    if (auto* c = component.get())
        c->repaint();
}

bool AudioDragAndDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // The accept hooks are asked again only when the description differs from the last one, so
    // their answers must hold for as long as the description stays the same.
    if (description == lastDescription)
        return lastAnswer;

    lastDescription = description;

    if (description == "pluginchainelement")
        lastAnswer = acceptsChainElements();
    else if (description == "browserfiles")
        lastAnswer = acceptsBrowserFiles() || acceptsChainElements();
    else
        lastAnswer = false;

    return lastAnswer;
}

void AudioDragAndDropTarget::itemDropped (const SourceDetails&)
{
    interested = false;
    dragging = false;
    repaintTarget();
}

bool AudioDragAndDropTarget::acceptsFiles (const juce::StringArray&)
{
    return true;
}

void AudioDragAndDropTarget::browserFilesDropped (const juce::StringArray& files, int x, int y)
{
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();

    // The payload keeps the history of the last internal drag; a drop of files is recorded in
    // this target's history like any other drop.
    payload->setHistory (findHistory (component.get()));

    // Nor may it keep that drag's buttons: the files bring the keys held now and the button seen
    // when they entered.
    const auto keys = HeldModifiers::now();
    int flags = popupDrag ? juce::ModifierKeys::rightButtonModifier : 0;
    flags |= keys.command ? juce::ModifierKeys::ctrlModifier : 0;
    flags |= keys.alt ? juce::ModifierKeys::altModifier : 0;
    flags |= keys.shift ? juce::ModifierKeys::shiftModifier : 0;
    payload->setDragModifiers (juce::ModifierKeys (flags));

    for (int i = files.size(); --i >= 0;)
        payload->addFile (files[i]);

    payloadDropped (x, y, *payload);
}

HeldModifiers::Keys AudioDragAndDropTarget::captureModifiers()
{
    const auto keys = HeldModifiers::now();
    popupDrag = keys.popup;
    return keys;
}

void AudioDragAndDropTarget::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    // A listener may replace the model whose row this target is, and so delete the target.
    juce::WeakReference<AudioDragAndDropTarget> self (this);

    for (int i = dropListeners.size(); --i >= 0;)
    {
        // Tested before dropListeners is touched, which would be gone with the target. The size
        // test below covers listeners that remove others: if the last of three removes itself and
        // one more, index 1 is skipped and index 0 is still called.
        if (self == nullptr)
            return;

        if (i < dropListeners.size())
            dropListeners.getUnchecked (i)->payloadDropped (x, y, payload);
    }
}

bool AudioDragAndDropTarget::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void AudioDragAndDropTarget::fileDragEnter (const juce::StringArray&, int, int)
{
    popupDrag = HeldModifiers::now().popup;
}

void AudioDragAndDropTarget::filesDropped (const juce::StringArray& files, int x, int y)
{
    browserFilesDropped (files, x, y);
}

void AudioDragAndDropTarget::paintDropZones (juce::Graphics& g)
{
    if (!dragging)
        return;

    const auto zones = getEffectiveZones();
    const auto accent = BriskoLook::getInstance()->accentColour;

    // Runs from last to first, so where zones overlap the first one ends up on top.
    for (int i = zones.size(); --i >= 0;)
    {
        if (!interested)
            break;

        auto* zone = zones.getUnchecked (i);
        g.setColour (accent.withAlpha (zone == activeZone.get() ? 0.666f : 0.333f));
        g.fillRect (zone->area);
        g.drawRect (zone->area, 1);
        g.drawFittedText (zone->name, zone->area, juce::Justification::centred, 2);
    }
}
