#include "FindelFileList.h"
#include "FindelFileComponent.h"
#include "FindelFileDialog.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/LayoutSlotProvider.h"

#include <set>

namespace
{
juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

FindelFileList* instance = nullptr;

const char* const pathFileName = "path.xml";
} // namespace

FindelFileList::FindelFileList()
{
    readPaths();
}

FindelFileList::~FindelFileList()
{
    // A dialog still shown at shutdown must not ask a freed list for its rows.
    if (auto* shown = dynamic_cast<FindelFileDialog*> (dialog.getComponent()))
        shown->getListBox().setModel (nullptr);

    writePaths();
    clear();

    const juce::ScopedLock sl (instanceLock());

    if (instance == this)
        instance = nullptr;
}

FindelFileList* FindelFileList::getInstance()
{
    const juce::ScopedLock sl (instanceLock());

    if (instance == nullptr)
        instance = new FindelFileList();

    return instance;
}

void FindelFileList::add (FindelFile* record)
{
    if (record == nullptr)
        return;

    records.add (record);
    sendChangeMessage();
}

void FindelFileList::clear()
{
    const juce::ScopedLock sl (records.getLock());

    for (int i = records.size(); --i >= 0;)
        records.remove (i, true);
}

int FindelFileList::getNumRecords() const
{
    return records.size();
}

FindelFile* FindelFileList::getRecord (int index) const
{
    return records[index];
}

juce::File FindelFileList::getUserPathFile()
{
    return getUserDataFolder().getChildFile (pathFileName);
}

void FindelFileList::readPaths()
{
    // The common folder is not writable on Linux, so the user's copy wins when there is one.
    auto file = getUserPathFile();

    if (!file.existsAsFile())
        file = getCommonDataFolder().getChildFile (pathFileName);

    if (!file.existsAsFile())
        return;

    const auto root = GuardedReader::parseXml (file);

    if (root == nullptr)
        return;

    for (auto* child : root->getChildIterator())
    {
        const auto path = child->getStringAttribute ("path");

        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            searchPath.add (juce::File (path));
    }
}

void FindelFileList::writePaths() const
{
    juce::XmlElement root ("paths");

    for (int i = 0; i < searchPath.getNumPaths(); ++i)
        root.createNewChildElement ("path")->setAttribute ("path", searchPath[i].getFullPathName());

    const auto file = getUserPathFile();

    // Losing the folders is not worth an alert at shutdown; the next run starts without them.
    if (!file.getParentDirectory().createDirectory())
        return;

    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    root.writeTo (file, format);
}

void FindelFileList::search (bool includeSubfolders)
{
    for (int r = 0; r < records.size(); ++r)
    {
        auto* record = records[r];
        const auto name = record->getFile().getFileName();

        if (name.isEmpty())
            continue;

        // Each folder is walked here: findChildFiles matches names by wildcard (so "a[1].wav" or
        // a differently cased name could match) and follows every link, also in circles.
        std::set<juce::String> found;

        for (int i = 0; i < searchPath.getNumPaths() && found.size() < 2; ++i)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (searchPath[i], includeSubfolders, "*",
                                                                    juce::File::findFilesAndDirectories,
                                                                    juce::File::FollowSymlinks::noCycles))
            {
                if (entry.getFile().getFileName() == name)
                    found.insert (entry.getFile().getFullPathName());

                if (found.size() >= 2)
                    break;
            }
        }

        if (found.size() == 1)
            if (const juce::File match (*found.begin()); record->canAccept (match))
                record->setFile (match);
    }
}

void FindelFileList::applyAll()
{
    // A receiver may file a new record while it takes its file; that one stays on the list.
    juce::OwnedArray<FindelFile> applied;
    {
        const juce::ScopedLock sl (records.getLock());

        while (!records.isEmpty())
            applied.insert (0, records.removeAndReturn (records.size() - 1));
    }

    for (int i = applied.size(); --i >= 0;)
        applied[i]->apply();

    for (int i = applied.size(); --i >= 0;)
        applied.remove (i, true);
}

void FindelFileList::showDialog (LayoutSlotProvider* provider)
{
    // Every waveform editor asks, and a second request for the same owner would close the slot.
    if (provider == nullptr || isEmpty() || dialog != nullptr)
        return;

    auto* shown = new FindelFileDialog (*this, searchPath);
    shown->setSize (400, 600);
    dialog = shown;
    provider->showInSlot (shown, this, {}, {});
}

juce::Component* FindelFileList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    delete existing;

    if (auto* record = getRecord (row))
        return new FindelFileComponent (*record);

    return nullptr;
}
