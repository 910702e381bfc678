/*
 * Keeps a current preset, its snapshots and the last file used, and moves presets between files,
 * menus, the undo history and listeners. Applying goes through applyPreset(), which refuses a
 * preset that failed to load, updates the current one and calls the listeners; saving asks the
 * preset source for a fresh state and writes that. The menu and the next/previous steps share one
 * scan of the user and factory folders, so they agree on the order. The comparison of the live
 * state with the last file is cached in modifiedState, which must go back to -1 when either side
 * changes.
 */
#include "PresetListBase.h"
#include "DataFolders.h"
#include "ErrorAlert.h"
#include "GuardedReader.h"
#include "LockSource.h"
#include "MenuIcons.h"
#include "SimpleTaggedItem.h"

#include <filesystem>

namespace
{
// One chooser shared by all lists in the process, made on first use; while it is empty,
// saveWithChooser() opens the file dialog.
PresetListBase::SaveChooser& saveChooser()
{
    static PresetListBase::SaveChooser chooser;
    return chooser;
}

juce::File chooseWithDialog (const juce::File& start)
{
    juce::FileChooser chooser ("save preset", start, "*.xml", true);

    if (chooser.browseForFileToSave (true))
        return chooser.getResult();

    return {};
}

bool isXmlFile (const juce::File& file)
{
    return file.hasFileExtension ("xml");
}

std::unique_ptr<juce::XmlElement> parseOuterElement (const juce::File& file)
{
    return GuardedReader::parseXml (file, nullptr, true);
}

// The folder's files and sub-folders together, by name ignoring case, so the order is the same
// on every file system.
juce::Array<juce::File> sortedEntries (const juce::File& folder)
{
    juce::Array<juce::File> entries;

    if (!folder.isDirectory())
        return entries;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile());

    std::sort (entries.begin(), entries.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
                   // Names that differ only in case are equal in the first comparison, so the
                   // exact one decides: "Bass.xml" and "bass.xml" keep a fixed order.
                   return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
               });

    return entries;
}

// The real path of a folder, so that a symlink back to a folder above is recognised.
juce::String realPath (const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName() : juce::String (path.string());
}

void collectXmlFiles (const juce::File& folder, juce::Array<juce::File>& files, juce::StringArray& path)
{
    // path holds the real paths from the start folder down to this one, not every folder visited:
    // a folder met again below itself ends the recursion, while one reached through two sibling
    // links is listed twice.
    const auto here = realPath (folder);

    if (path.contains (here))
        return;

    path.add (here);

    for (const auto& entry : sortedEntries (folder))
    {
        if (entry.isDirectory())
            collectXmlFiles (entry, files, path);
        else if (isXmlFile (entry))
            files.add (entry);
    }

    path.removeString (here);
}
} // namespace

//==============================================================================
PresetListBase::PresetListBase() = default;

PresetListBase::PresetListBase (const juce::String& t, const juce::String& f, const juce::String& e)
    : type (t)
    , extra (e)
    , folder (f)
{
}

// type must be declared before folder in the class: folder is built from it here, and members are
// initialised in declaration order. A product named "Synth" gets the folder "Synth/presets".
PresetListBase::PresetListBase (PresetProduct& owner)
    : type (owner.getPresetProductName())
    , folder (type + "/presets")
    , source (&owner.getProductPresetSource())
    , product (&owner)
{
    listeners.add (&owner.getProductPresetListener());
}

PresetListBase::~PresetListBase()
{
    // From here on an undo action or an open save dialog that holds the list weakly reads null,
    // before any member is destroyed.
    masterReference.clear();
}

//==============================================================================
void PresetListBase::addListener (PresetListListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetListBase::removeListener (PresetListListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

juce::File PresetListBase::getLastFile()
{
    // Falls back to the factory init.xml, and remembers it, while no file is set; without that
    // file the result stays empty. A last file that was set is returned even if it has been
    // deleted since.
    if (lastFile == juce::File())
    {
        const auto init = getFactoryFolder().getChildFile ("init.xml");
        if (init.existsAsFile())
            lastFile = init;
    }

    return lastFile;
}

PresetSource* PresetListBase::getPresetSource() const
{
    // An explicit source wins. Otherwise just the first listener is tried; a preset source further
    // down the list is not found.
    if (source != nullptr)
        return source;

    if (!listeners.isEmpty())
        return dynamic_cast<PresetSource*> (listeners.getFirst());

    return nullptr;
}

juce::File PresetListBase::getFactoryFolder() const
{
    return getCommonDataFolder().getChildFile (extra).getChildFile (folder);
}

juce::File PresetListBase::getUserFolder() const
{
    return getUserDataFolder().getChildFile (extra).getChildFile (folder);
}

bool PresetListBase::acceptsPresetXml (const juce::XmlElement& element) const
{
    // Any one of the three is enough: for the type "synth", a root tagged "Synth" passes even if
    // its "type" attribute says something else.
    return element.getStringAttribute ("type").equalsIgnoreCase (type) ||
           element.getStringAttribute ("typename").equalsIgnoreCase (type) ||
           element.getTagName().equalsIgnoreCase (type);
}

bool PresetListBase::isPresetFile (const juce::File& file) const
{
    auto outer = parseOuterElement (file);
    return outer != nullptr && acceptsPresetXml (*outer);
}

bool PresetListBase::hasDefault() const
{
    // Checks the type, unlike findDefaultFile(), so this can be false while loadDefault() still
    // returns a preset.
    return isPresetFile (getFactoryFolder().getChildFile ("default.xml")) ||
           isPresetFile (getUserFolder().getChildFile ("default.xml"));
}

juce::File PresetListBase::findDefaultFile() const
{
    // The type is not looked at here, as the default is whatever the folders offer first.
    const auto userDefault = getUserFolder().getChildFile ("default.xml");
    if (userDefault.existsAsFile())
        return userDefault;

    const auto factoryDefault = getFactoryFolder().getChildFile ("default.xml");
    if (factoryDefault.existsAsFile())
        return factoryDefault;

    juce::Array<juce::File> files;
    juce::StringArray path;
    // The user's files are collected first, so one of them wins over a factory file. path is empty
    // again after each call.
    collectXmlFiles (getUserFolder(), files, path);
    collectXmlFiles (getFactoryFolder(), files, path);
    return files.isEmpty() ? juce::File() : files.getFirst();
}

std::unique_ptr<Preset> PresetListBase::loadDefault()
{
    const auto file = findDefaultFile();

    if (!file.existsAsFile())
        return nullptr;

    auto preset = loadPresetFile (file);
    if (preset == nullptr || preset->failedToLoad())
        return nullptr;

    return preset;
}

void PresetListBase::loadInit()
{
    const auto init = getFactoryFolder().getChildFile ("init.xml");

    if (!init.existsAsFile())
        return;

    // Set before the file is parsed, so it stays the last file even when parsing fails.
    lastFile = init;

    // A broken init file must not become the current preset: the list's state would carry its
    // empty "tmp" element and apply it to every listener when read back.
    auto preset = loadPresetFile (init);
    if (preset != nullptr && !preset->failedToLoad())
        currentPreset = std::move (preset);
}

juce::String PresetListBase::getDisplayName() const
{
    if (currentPreset != nullptr && currentPreset->getName().isNotEmpty())
        return currentPreset->getName();

    return "(select " + type + " preset)";
}

bool PresetListBase::isUnmodified()
{
    // -1 means unknown, 1 unmodified and 0 modified. The comparison below loads a file and builds
    // a fresh state, so it runs once and its result is kept until something resets it.
    if (modifiedState != -1)
        return modifiedState != 0;

    bool unmodified = true;
    const auto file = getLastFile();

    // Without a source or an existing last file there is nothing to compare, and the list counts
    // as unmodified.
    if (auto* presetSource = getPresetSource(); presetSource != nullptr && file.existsAsFile())
    {
        auto loaded = loadPresetFile (file);
        auto fresh = presetSource->createPreset (this, XmlFlags::preset);

        if (loaded != nullptr && fresh != nullptr)
        {
            loaded->removeAttribute ("version");
            fresh->removeAttribute ("version");
            unmodified = fresh->equals (*loaded);
        }
    }

    modifiedState = unmodified ? 1 : 0;
    return unmodified;
}

//==============================================================================
void PresetListBase::setSaveChooser (SaveChooser chooser)
{
    saveChooser() = std::move (chooser);
}

Preset* PresetListBase::saveTo (const juce::File& target)
{
    auto* presetSource = getPresetSource();
    if (presetSource == nullptr)
        return nullptr;

    auto preset = presetSource->createPreset (this, XmlFlags::preset);
    if (preset == nullptr)
        return nullptr;

    // The folder scans list only this extension. "Lead" and "Lead.wav" both become "Lead.xml", and
    // the name stored in the preset is "Lead".
    const auto file = target.withFileExtension ("xml");
    preset->setFile (file);
    preset->setAttribute ("presetName", file.getFileNameWithoutExtension());

    // Asked before create(), which makes the file: a failed save then deletes only a file it made
    // itself, not one that was there before.
    const bool existed = file.exists();
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    if (!file.create().wasOk() || !preset->writeTo (file, format))
    {
        // Nothing changes: the fresh preset goes, the current preset and the last file stay.
        if (!existed)
            file.deleteFile();

        ErrorAlert::show ("could not write: " + file.getFullPathName());
        return nullptr;
    }

    // The list takes ownership here, so the pointer returned below is valid until the current
    // preset is replaced.
    setCurrentPreset (std::move (preset));
    lastFile = file;
    sendListChange();
    return currentPreset.get();
}

Preset* PresetListBase::saveWithChooser()
{
    if (getPresetSource() == nullptr)
        return nullptr;

    const auto userFolder = getUserFolder();
    userFolder.createDirectory();

    const auto start = currentPreset != nullptr && currentPreset->getFile().existsAsFile()
                           ? currentPreset->getFile()
                           : userFolder;

    // The chooser is modal: the list's owner may delete it meanwhile.
    const juce::WeakReference<PresetListBase> self (this);
    const auto chosen = saveChooser() ? saveChooser() (start) : chooseWithDialog (start);
    if (self == nullptr || chosen == juce::File())
        return nullptr;

    return saveTo (chosen);
}

std::unique_ptr<TaggedItemBase> PresetListBase::createTaggedItem()
{
    auto* saved = saveWithChooser();
    if (saved == nullptr)
        return nullptr;

    return std::make_unique<SimpleTaggedItem> (saved->getFile(), type, saved->getName());
}

bool PresetListBase::canHandleTaggedItem (TaggedItemBase& item)
{
    return item.isOfType (type);
}

void PresetListBase::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Whatever broadcaster called, the live state may have changed, so the cached comparison is
    // dropped before the list announces the change.
    modifiedState = -1;
    sendChangeMessage();
}

//==============================================================================
void PresetListBase::takeSnapshot()
{
    // Only the source set with setSource: a first listener that is a preset source is not asked.
    if (source == nullptr)
        return;

    auto snapshot = source->createPreset (this, XmlFlags::preset);
    if (snapshot == nullptr)
        return;

    snapshot->setAttribute ("time", juce::Time::getCurrentTime().toString (false, true, true, false));
    snapshots.add (snapshot.release());
    sendChangeMessage();
}

void PresetListBase::applySnapshot (int index, juce::UndoManager* undoManager)
{
    // An index out of range gives null and nothing is applied. currentPreset and lastFile stay as
    // they are: a snapshot goes to the listeners alone.
    auto* snapshot = snapshots[index];
    if (snapshot == nullptr)
        return;

    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i]; listener != nullptr && listener->wantsPresets())
            listener->applyPreset (this, snapshot, undoManager, XmlFlags::preset);
}

void PresetListBase::removeSnapshot (int index)
{
    if (!juce::isPositiveAndBelow (index, snapshots.size()))
        return;

    snapshots.remove (index);
    sendChangeMessage();
}

void PresetListBase::clearSnapshots()
{
    snapshots.clear();
    sendChangeMessage();
}

const juce::XmlElement* PresetListBase::applyPreset (std::unique_ptr<Preset> preset,
                                                     juce::UndoManager* undoManager, int applyFlags)
{
    if (preset == nullptr)
        return nullptr;

    // A file that does not parse would hand its empty "tmp" element to every listener, and a
    // listening item list would empty itself: such a preset is refused and the state stays.
    if (preset->failedToLoad())
    {
        ErrorAlert::show (preset->getLoadError());
        return nullptr;
    }

    // Kept as a raw pointer because preset is moved below. With an undo manager it then points
    // into the PresetChange held by the history, while currentPreset is a copy made from it;
    // without one it is currentPreset itself. If perform() fails, the action is deleted with its
    // preset and this pointer must not be used.
    Preset* applied = preset.get();

    if (undoManager != nullptr)
    {
        if (!undoManager->perform (new PresetChange (*this, std::move (preset))))
            return nullptr;
    }
    else
    {
        setCurrentPreset (std::move (preset));
    }

    // Set here because makeCurrent() does not touch lastFile. A preset built from an element has
    // no file, which leaves lastFile empty; readXml() sets it again after its calls.
    lastFile = applied->getFile();
    modifiedState = -1;

    // Walks backwards, so a listener that removes itself during the call does not make the loop
    // skip another.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i]; listener != nullptr && listener->wantsPresets())
            listener->applyPreset (this, applied, undoManager, applyFlags);

    sendChangeMessage();
    return applied;
}

void PresetListBase::setCurrentPreset (std::unique_ptr<Preset> preset)
{
    currentPreset = std::move (preset);
}

void PresetListBase::sendListChange()
{
    modifiedState = -1;
    sendChangeMessage();
}

//==============================================================================
juce::SparseSet<int> PresetListBase::buildMenu (juce::PopupMenu& menu, juce::StringArray& files, int firstId)
{
    juce::PopupMenu userMenu, factoryMenu;
    // The user folder is scanned first, though its sub-menu is added second, so user files take
    // the lower ids. With an empty files array, firstId 1, three user files and two factory files,
    // the ids are 1 to 3 and 4 to 5, and a file's index is its id minus firstId.
    scanFolder (userMenu, files, getUserFolder(), firstId);
    scanFolder (factoryMenu, files, getFactoryFolder(), firstId);

    menu.addSubMenu ("factory", factoryMenu, true, MenuIcons::create ("logo"));
    menu.addSubMenu ("user", userMenu, true, MenuIcons::create ("user"));

    juce::SparseSet<int> ids;
    // The end of the range is excluded: five files from firstId 1 give the range 1 to 6, which
    // holds the ids 1 to 5.
    ids.addRange ({firstId, firstId + files.size()});
    return ids;
}

void PresetListBase::scanFolder (juce::PopupMenu& menu, juce::StringArray& files, const juce::File& scanned,
                                 int firstId)
{
    juce::StringArray path;
    scanFolderOnPath (menu, files, scanned, firstId, isUnmodified() ? "checked" : "semiChecked", path);
}

void PresetListBase::scanFolderOnPath (juce::PopupMenu& menu, juce::StringArray& files,
                                       const juce::File& scanned, int firstId, const juce::String& checkIcon,
                                       juce::StringArray& path)
{
    // A symlink back to a folder on the current path would recurse for ever.
    const auto here = realPath (scanned);
    if (path.contains (here))
        return;

    path.add (here);

    for (const auto& entry : sortedEntries (scanned))
    {
        if (entry.isDirectory())
        {
            juce::PopupMenu subMenu;
            scanFolderOnPath (subMenu, files, entry, firstId, checkIcon, path);

            // A folder with no accepted preset anywhere below it gets no sub-menu.
            if (subMenu.getNumItems() > 0)
                menu.addSubMenu (entry.getFileName(), subMenu);
        }
        else if (isXmlFile (entry))
        {
            auto outer = parseOuterElement (entry);
            if (outer == nullptr || !acceptsPresetXml (*outer))
                continue;

            // The same preference as Preset::getName(), with the file name as the last resort. An
            // empty "presetName" leads straight to the file name, not to "name".
            auto text = outer->hasAttribute ("presetName") ? outer->getStringAttribute ("presetName")
                                                           : outer->getStringAttribute ("name");
            if (text.isEmpty())
                text = entry.getFileNameWithoutExtension();

            const bool isLast = currentPreset != nullptr && entry == getLastFile();
            // The id must be computed before the path is appended below: files.size() is the index
            // this entry is about to get.
            menu.addItem (files.size() + firstId, text, true, false,
                          isLast ? MenuIcons::create (checkIcon) : std::unique_ptr<juce::Drawable>());
            files.add (entry.getFullPathName());
        }
    }

    path.removeString (here);
}

std::unique_ptr<Preset> PresetListBase::showMenuAndLoad (juce::UndoManager* undoManager,
                                                         juce::Component* component)
{
    juce::PopupMenu menu;
    juce::StringArray files;
    // Ids start at 1 because PopupMenu::show() returns 0 when nothing is chosen.
    buildMenu (menu, files, 1);
    return loadMenuResult (menu.show(), files, 1, undoManager, component);
}

std::unique_ptr<Preset> PresetListBase::loadMenuResult (int result, const juce::StringArray& files,
                                                        int firstId, juce::UndoManager* undoManager,
                                                        juce::Component* component)
{
    const auto index = result - firstId;
    if (result == 0 || !juce::isPositiveAndBelow (index, files.size()))
        return nullptr;

    auto preset = loadPresetFile (juce::File (files[index]));
    sendChangeMessage();

    // Two modes: without an undo manager the loaded preset goes back to the caller unapplied, even
    // one that failed to load; with one it is applied here and the result is null in every case.
    if (undoManager == nullptr)
        return preset;

    // The alert is modal: it must not show while the processing lock stalls the audio thread.
    if (preset->failedToLoad())
    {
        ErrorAlert::show (preset->getLoadError());
        return nullptr;
    }

    undoManager->beginNewTransaction ("change preset");
    // Held until the function returns, so the listeners are changed under the lock.
    const juce::ScopedLock lock (findLock (component));
    applyPreset (std::move (preset), undoManager, XmlFlags::preset);
    return nullptr;
}

juce::StringArray PresetListBase::getPresetFiles()
{
    // Runs the menu code for its file list and drops the menu, so stepping follows the menu's
    // order and skips what the menu skips. Each call reads the folders and parses their XML files
    // again.
    juce::PopupMenu menu;
    juce::StringArray files;
    buildMenu (menu, files, 1);
    return files;
}

int PresetListBase::indexOfLastFile (const juce::StringArray& files)
{
    // Compares full paths, case included. The result is -1 when the last file is not listed, for
    // example because it was deleted or lies in another folder.
    return files.indexOf (getLastFile().getFullPathName());
}

juce::File PresetListBase::getNextFile()
{
    const auto files = getPresetFiles();
    const auto i = indexOfLastFile (files);
    // An unlisted last file gives i = -1 and so the first file; after the last entry the result is
    // an empty File.
    return i + 1 < files.size() ? juce::File (files[i + 1]) : juce::File();
}

juce::File PresetListBase::getPreviousFile()
{
    const auto files = getPresetFiles();
    const auto i = indexOfLastFile (files);
    // Both the first entry (0) and an unlisted file (-1) give an empty File.
    return i > 0 ? juce::File (files[i - 1]) : juce::File();
}

bool PresetListBase::hasNext()
{
    const auto files = getPresetFiles();
    const auto i = indexOfLastFile (files);
    // Unlike in getNextFile(), an unlisted last file counts as having no next one.
    return i != -1 && i + 1 < files.size();
}

bool PresetListBase::hasPrevious()
{
    return indexOfLastFile (getPresetFiles()) > 0;
}

const juce::XmlElement* PresetListBase::loadNext (juce::UndoManager* undoManager)
{
    if (!hasNext())
        return nullptr;

    return applyPreset (loadPresetFile (getNextFile()), undoManager, XmlFlags::preset);
}

const juce::XmlElement* PresetListBase::loadPrevious (juce::UndoManager* undoManager)
{
    if (!hasPrevious())
        return nullptr;

    return applyPreset (loadPresetFile (getPreviousFile()), undoManager, XmlFlags::preset);
}

//==============================================================================
void PresetListBase::writeXml (juce::XmlElement* element, int)
{
    if (element == nullptr)
        return;

    element->setAttribute ("type", type);
    element->setAttribute ("lastfile", getLastFile().getFullPathName());

    // Copies only: a Preset must never sit in an element tree, which would delete it as a
    // plain XmlElement.
    std::unique_ptr<Preset> fresh;
    // With a source the live state is written, not the preset as it was loaded, so edits made
    // since then are kept. When there is no source, or it creates nothing, the current preset is
    // written; with neither, only "snapshots" is added.
    if (source != nullptr)
        fresh = source->createPreset (this, XmlFlags::preset);

    if (fresh != nullptr)
    {
        fresh->setAttribute ("presetName", getDisplayName());
        element->addChildElement (new juce::XmlElement (fresh->getElement()));
    }
    else if (currentPreset != nullptr)
    {
        element->addChildElement (new juce::XmlElement (currentPreset->getElement()));
    }

    // Written even when there are none, so that reading it back clears the snapshots the list
    // holds by then.
    auto* snapshotsElement = element->createNewChildElement ("snapshots");
    for (auto* snapshot : snapshots)
        snapshotsElement->addChildElement (new juce::XmlElement (snapshot->getElement()));
}

void PresetListBase::readXml (const juce::XmlElement* element, int readFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    const juce::XmlElement* listElement = nullptr;

    if (element->getStringAttribute ("type") == type)
    {
        listElement = element;
    }
    else
    {
        // Lists written beside each other in one parent are found among the siblings; our own
        // tag is looked for as well, since that is what writeXml's callers store.
        for (auto* e = element->getNextElement(); e != nullptr; e = e->getNextElement())
        {
            const auto& tag = e->getTagName();
            if ((tag == "presetlist" || tag == getTagName()) && e->getStringAttribute ("type") == type)
            {
                listElement = e;
                break;
            }
        }
    }

    const juce::XmlElement* snapshotsParent = element;

    if (listElement != nullptr)
    {
        // The preset is the first child that is not the snapshots: a list written without a
        // preset holds only "snapshots", which must never be applied as a preset.
        const juce::XmlElement* presetElement = nullptr;
        for (auto* child : listElement->getChildIterator())
        {
            if (!child->isTextElement() && child->getTagName() != "snapshots")
            {
                presetElement = child;
                break;
            }
        }

        if (presetElement != nullptr)
            applyPreset (createPresetFromXml (*presetElement), undoManager, readFlags);

        // Must come after applyPreset(), which has just set lastFile from a preset built from an
        // element, one without a file. Text that is no absolute path gives an empty File, and
        // getLastFile() then falls back to init.xml.
        const auto path = listElement->getStringAttribute ("lastfile");
        lastFile = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        snapshotsParent = listElement;
    }
    else
    {
        // Not a list's element: it is the preset itself, and the last file stays.
        const auto keptLastFile = lastFile;
        applyPreset (createPresetFromXml (*element), undoManager, readFlags);
        lastFile = keptLastFile;
    }

    for (auto* stored : snapshotsParent->getChildIterator())
    {
        if (stored->getTagName() != "snapshots")
            continue;

        // Replaces the snapshots held so far. State without a "snapshots" child leaves them as
        // they are, and a second such child is ignored.
        snapshots.clear();
        for (auto* child : stored->getChildIterator())
            if (!child->isTextElement())
                snapshots.add (new Preset (*child));
        break;
    }

    // Reset again because lastFile changed after applyPreset() did so: a result cached in between
    // could belong to another file.
    modifiedState = -1;
    sendChangeMessage();
}

//==============================================================================
PresetListBase::PresetChange::PresetChange (PresetListBase& l, std::unique_ptr<Preset> p)
    : list (&l)
    , oldPreset (l.currentPreset != nullptr ? l.createPresetFromXml (*l.currentPreset) : nullptr)
    , newPreset (std::move (p))
{
}

bool PresetListBase::PresetChange::perform()
{
    return makeCurrent (newPreset.get());
}

// Puts back just the current preset. The listeners are not called: applyPreset() gave them the
// same undo manager, and recording their own changes is left to them.
bool PresetListBase::PresetChange::undo()
{
    return makeCurrent (oldPreset.get());
}

bool PresetListBase::PresetChange::makeCurrent (const Preset* preset)
{
    auto* l = list.get();
    if (l == nullptr)
        return false;

    // The list gets a copy, so the action keeps its own preset for later undo and redo. Null is
    // valid here: undoing the first load leaves the list without a current preset.
    l->setCurrentPreset (preset != nullptr ? l->createPresetFromXml (*preset) : nullptr);
    l->sendListChange();
    return true;
}

PresetListBase::UndoablePresetChange::UndoablePresetChange (PresetListBase& l, const juce::File& f)
    : list (&l)
    , file (f)
    , savedState (l.createXml())
{
    // Taken before perform() runs: with a source this is the live state including unsaved edits,
    // and that is what undo() brings back.
    l.writeXml (savedState.get(), XmlFlags::preset);
}

PresetListBase::UndoablePresetChange::UndoablePresetChange (PresetListBase& l, const juce::File& f,
                                                            std::unique_ptr<Preset> loaded)
    : UndoablePresetChange (l, f)
{
    // Spares the first perform() a second read of a file the caller has already loaded.
    preloaded = std::move (loaded);
}

bool PresetListBase::UndoablePresetChange::perform()
{
    auto* l = list.get();
    // A deleted list counts as success, since a failure during redo would cost the whole history.
    if (l == nullptr)
        return true;

    // preloaded is null after the move, so a redo reads the file again and takes its present
    // content.
    auto preset = preloaded != nullptr ? std::move (preloaded) : l->loadPresetFile (file);
    // No undo manager is passed: this action already covers the change through savedState, and the
    // listeners must not record it a second time.
    const bool applied = l->applyPreset (std::move (preset), nullptr, XmlFlags::preset) != nullptr;

    // Only the first perform may fail (the history then records nothing): a failing redo, of a
    // file that broke since, would make juce::UndoManager drop the whole history.
    const bool result = applied || performed;
    performed = true;
    return result;
}

bool PresetListBase::UndoablePresetChange::undo()
{
    // savedState carries the list's type, so readXml() takes it as the list's own element and
    // restores preset, last file and snapshots together.
    if (auto* l = list.get())
        l->readXml (savedState.get(), XmlFlags::preset, nullptr);

    return true;
}
