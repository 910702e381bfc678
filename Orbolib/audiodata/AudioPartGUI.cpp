/*
 * Shows the slot's waveform and turns file drops, internal drags and menu choices into undoable
 * sample changes. Files from these routes are opened as a test first, then go to change, which
 * performs one LoadFileToSound action. Change messages from the slot or from the shared
 * FindelFileList come back through changeListenerCallback, which points the waveform at the slot's
 * current overview image. The slot is held weakly, so the methods that use it test it first.
 */
#include "AudioPartGUI.h"
#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"
#include "FindelFileList.h"
#include "LoadFileToSound.h"
#include "ResourceManager.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/SVGIcon.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

std::function<int (juce::PopupMenu&)> AudioPartGUI::menuHook;

namespace
{
// Gives null both when the slot has gone and when it holds no data, so that the waveform is set
// the same way in either case.
AudioDataOverviewImage* overviewOf (AudioPart* slot)
{
    if (slot != nullptr)
        if (auto* data = slot->getAudioDataPart())
            return data->getOverviewImage();

    return nullptr;
}
} // namespace

AudioPartGUI::AudioPartGUI (AudioPart* s)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , slot (s)
    , waveView (overviewOf (s))
{
    waveView.setModelCheck ([this] { return slot.get() != nullptr; });
    addAndMakeVisible (waveView);
    setInterceptsMouseClicks (true, true);

    if (s != nullptr)
        s->addChangeListener (this);

    FindelFileList::getInstance()->addChangeListener (this);
}

AudioPartGUI::~AudioPartGUI()
{
    if (auto* s = slot.get())
        s->removeChangeListener (this);

    FindelFileList::getInstance()->removeChangeListener (this);
}

void AudioPartGUI::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children because the waveform fills the whole component and would cover
    // anything drawn in paint.
    if (slot.get() != nullptr)
        paintDropZones (g);
}

void AudioPartGUI::resized()
{
    waveView.setBounds (getLocalBounds());
}

void AudioPartGUI::showMissingFilesAndRebind()
{
    auto* files = FindelFileList::getInstance();

    if (!files->isEmpty())
        files->showDialog (LayoutSlotProvider::findProvider (this));

    // Runs whether or not files are missing; the slot may hold other data than at the last call,
    // so the image is looked up afresh.
    waveView.setOverviewImage (overviewOf (slot.get()));
}

void AudioPartGUI::parentHierarchyChanged()
{
    showMissingFilesAndRebind();
}

void AudioPartGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showMissingFilesAndRebind();
}

bool AudioPartGUI::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return slot.get() != nullptr &&
           !AudioFormatManagerEx::getInstance()->filterReadableFiles (paths).isEmpty();
}

void AudioPartGUI::change (const juce::String& transaction, const juce::File& file)
{
    auto* s = slot.get();

    if (s == nullptr)
        return;

    // The file is read by the first perform, outside the processing lock; the sound publishes
    // what its voices read.
    beginTransaction (transaction, this);
    performUndoable (std::make_unique<LoadFileToSound> (file, s), this);
}

namespace
{
// The extension says which format would read it; only a reader says that it can. A refused
// file never reaches the loader, so its reason is reported here (nothing chosen is no error).
bool opens (const juce::File& file)
{
    if (file == juce::File())
        return false;

    juce::String error;

    if (AudioFormatManagerEx::getInstance()->createReaderFor (file, &error) != nullptr)
        return true;

    ResourceManager::reportError (error);
    return false;
}
} // namespace

bool AudioPartGUI::loadFirstReadable (const juce::StringArray& paths)
{
    if (slot.get() == nullptr)
        return false;

    for (const auto& path : AudioFormatManagerEx::getInstance()->filterReadableFiles (paths))
    {
        // A path that passes the filter can still fail to open: with a broken a.wav before a good
        // b.wav, the first is reported and the second loaded.
        if (opens (juce::File (path)))
        {
            change ("load sample", juce::File (path));
            return true;
        }
    }

    return false;
}

void AudioPartGUI::filesDropped (const juce::StringArray& paths, int x, int y)
{
    // The load runs undoable code that could delete this component; the weak reference tells
    // whether it may still be touched afterwards.
    juce::WeakReference<AudioDragAndDropTarget> self (this);

    if (!loadFirstReadable (paths) || self == nullptr)
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->setHistory (findHistory (this));

    for (auto& path : paths)
        payload->addFile (path);

    // The drop listeners only; the load above was the drop itself.
    AudioDragAndDropTarget::payloadDropped (x, y, *payload);
}

bool AudioPartGUI::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    return isInterestedInFileDrag (payload.getFilesAndItemTexts());
}

void AudioPartGUI::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    juce::WeakReference<AudioDragAndDropTarget> self (this);

    // The qualified call runs the base class version; an unqualified one would enter this override
    // again and repeat the load.
    if (loadFirstReadable (payload.getFilesAndItemTexts()) && self != nullptr)
        AudioDragAndDropTarget::payloadDropped (x, y, payload);
}

void AudioPartGUI::buildMenu (juce::PopupMenu& menu) const
{
    if (slot.get() == nullptr)
        return;

    auto* icons = SVGIcon::getInstance();
    menu.addItem (loadSampleId, "load sample", true, false, icons->createIconDrawable ("load", false));
    menu.addItem (clearSampleId, "clear", true, false, icons->createIconDrawable ("clear", false));
}

int AudioPartGUI::runMenu (juce::PopupMenu& menu)
{
    if (menuHook)
        return menuHook (menu);

    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
}

void AudioPartGUI::menuResult (int id)
{
    if (slot.get() == nullptr)
        return;

    // A dismissed menu gives 0, which matches neither id.
    if (id == loadSampleId)
    {
        const auto chosen = AudioFormatManagerEx::getInstance()->chooseAudioFile();

        if (opens (chosen))
            change ("load sample", chosen);
    }
    else if (id == clearSampleId)
    {
        // An empty file stands for no sample, so clearing takes the same undoable route as
        // loading.
        change ("clear sample", juce::File());
    }
}

void AudioPartGUI::mouseUp (const juce::MouseEvent& e)
{
    if (slot.get() == nullptr || !e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return;

    juce::PopupMenu menu;
    buildMenu (menu);

    // The menu can run a modal loop in which this component is deleted, so the result is handled
    // only if the pointer still holds.
    juce::Component::SafePointer<AudioPartGUI> self (this);
    const auto chosen = runMenu (menu);

    if (self != nullptr)
        menuResult (chosen);
}
