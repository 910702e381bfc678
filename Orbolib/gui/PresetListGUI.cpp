#include "PresetListGUI.h"

#include "AudioDragAndDropContainer.h"
#include "BriskoLook.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/MenuIcons.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/PresetListBase.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/core/XmlAble.h"

PresetListGUI::MenuHook PresetListGUI::menuHook;
PresetListGUI::LoadChooser PresetListGUI::loadChooser;

namespace
{
juce::File chooseWithDialog (const juce::File& start)
{
    juce::FileChooser chooser ("open preset", start, {}, true);

    if (chooser.browseForFileToOpen())
        return chooser.getResult();

    return {};
}
} // namespace

PresetListGUI::PresetListGUI (PresetListBase& l, PresetListListener* listener)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , registeredListener (listener)
    , snapshotList (std::make_unique<SnapshotListGUI> (l))
    , list (&l)
{
    setComponentID ("PresetListGUI");
    nextButton.setComponentID ("PresetNext");
    prevButton.setComponentID ("PresetPrev");
    loadButton.setComponentID ("PresetLoad");
    saveButton.setComponentID ("PresetSave");
    nameButton.setComponentID ("PresetBrowser");
    snapshotButton.setComponentID ("SnapShotButton");

    const juce::String section = getComponentID();
    nextButton.setTooltip (Translate::translate (section, "next"));
    prevButton.setTooltip (Translate::translate (section, "prev"));
    loadButton.setTooltip (Translate::translate (section, "load"));
    saveButton.setTooltip (Translate::translate (section, "save"));
    nameButton.setTooltip (Translate::translate (section, "choose"));
    snapshotButton.setTooltip (Translate::translate (section, "snapshot"));

    for (auto* c : std::initializer_list<juce::Component*>{&loadButton, &prevButton, &nameButton, &nextButton,
                                                           &saveButton, snapshotList.get(), &snapshotButton})
        addAndMakeVisible (c);

    // A listener the list already had stays when the bar goes: only what the bar added is removed.
    if (registeredListener != nullptr && l.hasListener (registeredListener))
        registeredListener = nullptr;

    l.addListener (registeredListener);
    l.addChangeListener (this);
    snapshotList->addComponentListener (this);

    for (auto* b : std::initializer_list<juce::Button*>{&loadButton, &saveButton, &nextButton, &prevButton,
                                                        &nameButton})
        b->addListener (this);

    nameButton.addMouseListener (this, true);
    snapshotButton.addMouseListener (this, true);

    refresh();
}

PresetListGUI::~PresetListGUI()
{
    if (auto* h = history.get())
        h->removeChangeListener (this);

    if (auto* l = list.get())
    {
        l->removeChangeListener (this);
        if (registeredListener != nullptr)
            l->removeListener (registeredListener);
    }

    snapshotList->removeComponentListener (this);
}

//==============================================================================
void PresetListGUI::refresh()
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    nextButton.setActive (l->hasNext());
    prevButton.setActive (l->hasPrevious());
    nameButton.setButtonText (l->getDisplayName());
    nameButton.setAlpha (l->isUnmodified() ? 1.0f : 0.5f);

    const bool hasSource = l->getPresetSource() != nullptr;
    saveButton.setVisible (hasSource);
    snapshotButton.setVisible (hasSource);

    resized();
}

void PresetListGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void PresetListGUI::resized()
{
    // The snapshot row's width follows its height (square buttons); it settles first, and the
    // nested layouts its resize asks for are left to this one.
    if (layingOut)
        return;

    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const int h = getHeight();
    const int w = getWidth();
    snapshotList->setSize (snapshotList->getWidth(), h);

    // 220 pixels and less leave no room for snapshot buttons; nor does a row wider than what the
    // other buttons leave, which would cover the snapshot button.
    const bool withSave = saveButton.isVisible();
    const int rowWidth = snapshotList->getWidth();
    const int c = withSave && w > 220 && rowWidth <= w - 5 * h ? rowWidth : 0;

    int x = 0;
    const auto place = [&] (juce::Component& comp, int width)
    {
        comp.setBounds (x, 0, width, h);
        x += width;
    };

    place (loadButton, h);
    place (prevButton, h);
    place (nameButton, juce::jmax (0, w - c - (withSave ? 5 : 3) * h));
    place (nextButton, h);

    snapshotList->setVisible (c > 0);

    if (withSave)
    {
        place (saveButton, h);
        snapshotList->setTopLeftPosition (x, 0);
        x += c;
        place (snapshotButton, h);
    }
}

void PresetListGUI::componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized)
{
    if (&changed == snapshotList.get())
    {
        if (wasResized)
            resized();
        return;
    }

    TallmarkDragAndDropTarget::componentMovedOrResized (changed, wasMoved, wasResized);
}

void PresetListGUI::paint (juce::Graphics& g)
{
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight());
}

void PresetListGUI::paintOverChildren (juce::Graphics& g)
{
    paintDropZones (g);
}

//==============================================================================
void PresetListGUI::parentHierarchyChanged()
{
    linkHistory();
}

void PresetListGUI::linkHistory()
{
    if (history != nullptr)
        return;

    if (auto* found = findHistory (this))
    {
        history = found;
        found->addChangeListener (this);
    }
}

int PresetListGUI::runMenu (juce::PopupMenu& menu)
{
    if (menuHook)
        return menuHook (menu);

    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
}

//==============================================================================
void PresetListGUI::buttonClicked (juce::Button* button)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    // The chooser and the menu are modal: the bar may be deleted while they show.
    const juce::Component::SafePointer<PresetListGUI> safe (this);

    if (button == &loadButton)
    {
        const auto start = l->getUserFolder();
        const auto file = loadChooser ? loadChooser (start) : chooseWithDialog (start);
        if (safe != nullptr && file != juce::File())
            loadFile (file);
    }
    else if (button == &saveButton)
    {
        l->saveWithChooser();
    }
    else if (button == &nextButton || button == &prevButton)
    {
        step (button == &nextButton);
    }
    else if (button == &nameButton && !dragStarted)
    {
        juce::PopupMenu menu;
        juce::StringArray files;
        buildPresetMenu (menu, files);
        const int result = runMenu (menu);
        if (safe != nullptr)
            handlePresetMenuResult (result, files);
    }
}

void PresetListGUI::loadFile (const juce::File& file)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    // Read before the lock; a file that is refused shows the alert outside it.
    auto preset = l->loadPresetFile (file);
    if (refuses (*l, *preset))
        return;

    auto* h = findHistory (this);
    if (h != nullptr)
        beginTransactionOn (*h, "change preset");

    auto change = std::make_unique<PresetListBase::UndoablePresetChange> (*l, file, std::move (preset));
    runEditLocked (editLocker, this,
                   [&]
                   {
                       if (h != nullptr && l->isUndoableLoad())
                           h->perform (change.release());
                       else
                           change->perform();
                   });
}

void PresetListGUI::step (bool forward)
{
    auto* l = list.get();
    if (l == nullptr || !(forward ? l->hasNext() : l->hasPrevious()))
        return;

    applyLoaded (l->loadPresetFile (forward ? l->getNextFile() : l->getPreviousFile()), "change preset");
}

void PresetListGUI::applyLoaded (std::unique_ptr<Preset> preset, const juce::String& transactionName)
{
    auto* l = list.get();
    if (l == nullptr || preset == nullptr || refuses (*l, *preset))
        return;

    auto* h = beginTransaction (transactionName, this);
    runEditLocked (editLocker, this, [&] { l->applyPreset (std::move (preset), h, XmlFlags::preset); });
}

bool PresetListGUI::refuses (const PresetListBase& l, const Preset& preset)
{
    if (preset.failedToLoad())
    {
        ErrorAlert::show (preset.getLoadError());
        return true;
    }

    // A chosen or dropped file of another type would be read by every listener as its own
    // state (an item list finding none of its items in it would empty itself).
    if (!l.acceptsPresetXml (preset))
    {
        ErrorAlert::show ("could not read: " + preset.getFile().getFullPathName() + " (not a " + l.getType() +
                          " preset)");
        return true;
    }

    return false;
}

//==============================================================================
void PresetListGUI::buildPresetMenu (juce::PopupMenu& menu, juce::StringArray& files)
{
    if (auto* l = list.get())
        l->buildMenu (menu, files, 1);
}

void PresetListGUI::handlePresetMenuResult (int result, const juce::StringArray& files)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    // Asked without a history, the list only reads the file; it is applied here in both cases,
    // so that a bar outside an editor loads what was chosen.
    if (auto preset = l->loadMenuResult (result, files, 1, nullptr, this))
        applyLoaded (std::move (preset), "change preset");
}

void PresetListGUI::buildSnapshotMenu (juce::PopupMenu& menu, bool deleteMode)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    // A snapshot always carries its "time" and a saved preset its "presetName": compared with
    // them, no snapshot would ever match the current preset.
    std::unique_ptr<Preset> current;
    if (auto* preset = l->getCurrentPreset())
    {
        current = std::make_unique<Preset> (*preset);
        current->removeAttribute ("presetName");
        current->removeAttribute ("version");
    }

    // Ids stop below the id of "clear", however many snapshots a restored state holds.
    for (int i = juce::jmin (l->getNumSnapshots(), clearSnapshotsId - 1); --i >= 0;)
    {
        auto* snapshot = l->getSnapshot (i);
        if (snapshot == nullptr)
            continue;

        const int id = i + 1;
        Preset timeless (*snapshot);
        timeless.removeAttribute ("time");
        timeless.removeAttribute ("version");
        menu.addItem (id, juce::String (id) + ". " + snapshot->getStringAttribute ("time"), true,
                      current != nullptr && timeless.equals (*current),
                      MenuIcons::create (deleteMode ? "delete" : "snapshot"));
    }

    menu.addSeparator();
    menu.addItem (clearSnapshotsId, "clear");
}

void PresetListGUI::handleSnapshotMenuResult (int result, bool deleteMode)
{
    auto* l = list.get();
    if (l == nullptr || result <= 0)
        return;

    if (result == clearSnapshotsId)
        l->clearSnapshots();
    else if (deleteMode)
        l->removeSnapshot (result - 1);
    else
        SnapshotListGUI::recallSnapshot (*l, result - 1, this);
}

//==============================================================================
bool PresetListGUI::ownsPress (const juce::MouseEvent& e, const juce::Component& button) const
{
    return e.originalComponent == &button || button.isParentOf (e.originalComponent);
}

void PresetListGUI::mouseUp (const juce::MouseEvent& e)
{
    // The name button has seen this release already (its own handler runs first); a later click,
    // from the keyboard too, is a click again.
    dragStarted = false;

    auto* l = list.get();
    if (l == nullptr || !ownsPress (e, snapshotButton) || e.mouseWasDraggedSinceMouseDown())
        return;

    if (!e.mods.isPopupMenu())
    {
        l->takeSnapshot();
        return;
    }

    const bool deleteMode = HeldModifiers::isAltHeld();
    juce::PopupMenu menu;
    buildSnapshotMenu (menu, deleteMode);
    const auto shown = SnapshotListGUI::snapshotsOf (*l);

    const juce::Component::SafePointer<PresetListGUI> safe (this);
    const int result = runMenu (menu);
    if (safe == nullptr)
        return;

    // While the menu showed, a restored state may have replaced the snapshots: an id names the
    // snapshot it showed, wherever that is now, or nothing once it is gone.
    int id = result;
    if (result > 0 && result != clearSnapshotsId)
    {
        auto* chosen = juce::isPositiveAndBelow (result - 1, shown.size()) ? shown[result - 1].get() : nullptr;
        auto* now = list.get();
        id = now != nullptr && chosen != nullptr ? SnapshotListGUI::indexOfSnapshot (*now, chosen) + 1 : 0;
    }

    handleSnapshotMenuResult (id, deleteMode);
}

void PresetListGUI::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void PresetListGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* l = list.get();
    if (l == nullptr || e.getDistanceFromDragStart() == 0)
        return;

    auto* outermost = AudioDragAndDropContainer::findOutermost (this);
    if (outermost == nullptr || outermost->isDragAndDropActive())
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->setHistory (findHistory (this));
    payload->addDraggablePointer (l);
    payload->setDragModifiers (e.mods);

    // The release that ends the drag is no click on the name.
    dragStarted = payload->startDrag (this);
}

//==============================================================================
bool PresetListGUI::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* l = list.get();
    return l != nullptr && payload.containsTaggedItemOfType (l->getType());
}

void PresetListGUI::payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* l = list.get();
    if (l == nullptr || !payload.containsTaggedItemOfType (l->getType()))
        return;

    // The path comes from outside: anything but an absolute path reads as no file.
    const auto path = payload.getTaggedItemText (l->getType());
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    applyLoaded (std::make_unique<Preset> (file), "load preset");
}
