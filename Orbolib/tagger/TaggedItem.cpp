#include "TaggedItem.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "SQLLiteTransaction.h"
#include "Sortelle.h"
#include "TagGrit.h"
#include "TaggedItemType.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/FindelFileList.h"

#include <sqlite3.h>

namespace
{
void showWriteError (Sortelle* sortelle, const juce::String& error)
{
    // Without the model there is no database to name, and nothing the user could retry.
    if (sortelle != nullptr)
        sortelle->reportWriteError (error);
}

// Only SQLITE_ROW and SQLITE_DONE of a one-row read say whether a row exists: anything else is a
// read that failed (busy past the wait, I/O).
bool rowRead (int step)
{
    return step == SQLITE_ROW || step == SQLITE_DONE;
}
} // namespace

//==============================================================================
/**
    The receiver of a missing-file record: a copy of the item, so that a file found after a new
    search deleted the item is still stored under its id; the item, while it lives, takes the
    stored file as well.
*/
class TaggedItem::MissingFileReceiver : public FileReciever
{
public:
    explicit MissingFileReceiver (TaggedItem& item)
        : copy (item.clone())
        , original (&item)
    {
    }

    void receiveFile (const juce::File& found) override
    {
        auto* live = original.get();
        if (!copy->relocateTo (found) || live == nullptr)
            return;

        live->id = copy->id;
        live->setFileAndType (found, live->SimpleTaggedItem::getType());
    }

    /** Whether it stands for this row of this model. */
    bool standsFor (const TaggedItem& item) const
    {
        return copy->id == item.id && copy->getSortelle() == item.getSortelle();
    }

private:
    std::unique_ptr<TaggedItem> copy;
    juce::WeakReference<TaggedItem> original;
};

namespace
{
// The receiver is built before the record, which holds it weakly.
struct ReceiverHolder
{
    std::unique_ptr<FileReciever> receiver;
};

class MissingFileRecord : private ReceiverHolder, public FindelFile
{
public:
    explicit MissingFileRecord (std::unique_ptr<FileReciever> r)
        : ReceiverHolder{std::move (r)}
        , FindelFile (ReceiverHolder::receiver.get())
    {
    }
};
} // namespace

//==============================================================================
TaggedItem::TaggedItem (const juce::WeakReference<Sortelle>& model, int itemId, const juce::String& itemType,
                        double itemQuality)
    : SimpleTaggedItem ({}, itemType, {})
    , id (itemId)
    , quality (itemQuality)
    , sortelle (model)
{
}

TaggedItem::TaggedItem (TaggedItem& other)
    : FileReciever()
    , SimpleTaggedItem ({}, {}, {})
    , UISource()
{
    copyFrom (other);
}

TaggedItem::~TaggedItem()
{
    masterReference.clear();
}

void TaggedItem::copyFrom (TaggedItem& other)
{
    if (&other == this)
        return;

    // The other's file first: reading it loads the other, whose loaded flag then holds.
    const auto otherFile = other.getFile();
    loaded = other.loaded;
    sortelle = other.sortelle;
    id = other.id;
    setTagIds (other.getTagIds());
    setFileAndType (otherFile, other.SimpleTaggedItem::getType());
    setName (other.getName());
    quality = other.quality;
}

std::unique_ptr<TaggedItem> TaggedItem::clone()
{
    return std::make_unique<TaggedItem> (*this);
}

bool TaggedItem::load()
{
    auto* s = getSortelle();
    if (s == nullptr)
        return false;

    juce::String storedPath, storedName, storedType;
    const int step =
        SQLLiteDB::readOneRow (s->getDatabase().getFile(), "SELECT path,name,type FROM data WHERE id=?", {id},
                               [&] (sqlite3_stmt* row)
                               {
                                   storedPath = SQLLiteDB::columnText (row, 0);
                                   storedName = SQLLiteDB::columnText (row, 1);
                                   storedType = SQLLiteDB::columnText (row, 2);
                               });

    // A busy or failing read must not pass for a missing row, or a later store would write the
    // empty path over it.
    if (!rowRead (step))
        return false;

    // An empty or relative path names no file (JUCE would take it relative to nothing).
    setFileAndType (juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath) : juce::File(), storedType);
    setName (storedName);
    loaded = true;
    return true;
}

bool TaggedItem::store (juce::String* error)
{
    auto fail = [error] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    auto* s = getSortelle();
    if (s == nullptr)
        return fail ("no database");

    // A name and path never read must not be written over the row.
    if (!loaded && !load())
        return fail ("cannot read the item");

    const auto itemFile = SimpleTaggedItem::getFile();
    if (itemFile == juce::File())
        return fail ("no file");

    auto& db = s->getDatabase();
    const auto path = itemFile.getFullPathName();

    if (!relocated && itemFile.existsAsFile())
    {
        int found = 0;
        const int step =
            SQLLiteDB::readOneRow (db.getFile(), "SELECT id FROM data WHERE path=?", {path},
                                   [&found] (sqlite3_stmt* row) { found = sqlite3_column_int (row, 0); });

        // A lookup that failed says nothing of the row: the id stays and nothing is written.
        if (!rowRead (step))
            return fail (sqlite3_errstr (step));

        id = juce::jmax (0, found);
    }

    bool ran = false;

    if (id <= 0)
    {
        id = 0;

        // Held across the insert and the id read: a queued run on the same connection between
        // them would leave its own id.
        const juce::ScopedLock sl (db.getLock());
        ran = db.runQuery ("INSERT INTO data (path,type,name,date) VALUES (?,?,?,current_timestamp)", true,
                           {path, typeForFile (itemFile), getName()});

        // Only an insert that ran gives an id; after a failed one the last id is an older row's.
        if (ran && db.getLastInsertId() > 0)
            id = db.getLastInsertId();
        else
            ran = false;
    }
    else
    {
        ran = db.runQuery ("UPDATE data SET path=?,name=? WHERE id=?", true, {path, getName(), id});
    }

    if (!ran && error != nullptr)
        *error = db.getLastError();

    s->getResults().refreshSearch (s->getTagGrid().getSelectedTagIds());
    relocated = false;
    return ran;
}

void TaggedItem::setQuality (double newQuality)
{
    quality = newQuality;
    sendChangeMessage();
}

juce::Array<int> TaggedItem::getTagIds() const
{
    const juce::ScopedLock sl (tagLock);
    return tagIds;
}

bool TaggedItem::hasTag (int tagId) const
{
    const juce::ScopedLock sl (tagLock);
    return tagIds.contains (tagId);
}

void TaggedItem::addTagId (int tagId)
{
    const juce::ScopedLock sl (tagLock);
    tagIds.add (tagId);
}

void TaggedItem::addTagIds (const juce::Array<int>& ids)
{
    const juce::ScopedLock sl (tagLock);
    tagIds.addArray (ids);
}

void TaggedItem::removeTagId (int tagId)
{
    const juce::ScopedLock sl (tagLock);
    tagIds.removeAllInstancesOf (tagId);
}

void TaggedItem::setTagIds (const juce::Array<int>& ids)
{
    const juce::ScopedLock sl (tagLock);
    tagIds = ids;
}

juce::String TaggedItem::getIconName() const
{
    // The stored type only: an icon is no reason to read the row.
    const auto storedType = const_cast<TaggedItem*> (this)->SimpleTaggedItem::getType();

    if (auto* s = getSortelle())
        if (auto* entry = s->findType (storedType))
            return entry->getDescriptor().getIconId();

    return "star";
}

void TaggedItem::ensureLoaded()
{
    if (!loaded)
        load();
}

void TaggedItem::stopPreview()
{
    if (auto* s = getSortelle())
        s->getPreviewPlayer().stop();
}

juce::String TaggedItem::getType()
{
    // A row whose type is empty stays so: it is read once, not at every call.
    if (SimpleTaggedItem::getType().isEmpty() && !loaded)
        load();

    return SimpleTaggedItem::getType();
}

juce::File TaggedItem::getFile()
{
    ensureLoaded();
    return SimpleTaggedItem::getFile();
}

std::unique_ptr<TaggedItemBase> TaggedItem::createCopy()
{
    return clone();
}

bool TaggedItem::checkFile()
{
    ensureLoaded();

    const auto stored = SimpleTaggedItem::getFile();
    if (id <= 0 || stored == juce::File() || stored.existsAsFile())
        return true;

    auto* list = FindelFileList::getInstance();

    // One record per row: a result that stays current is opened again at every change message.
    for (int i = 0; i < list->getNumRecords(); ++i)
        if (auto* receiver = dynamic_cast<MissingFileReceiver*> (list->getRecord (i)->getReceiver()))
            if (receiver->standsFor (*this))
                return true;

    auto* record = new MissingFileRecord (std::make_unique<MissingFileReceiver> (*this));
    record->setFile (stored);
    list->add (record);
    return true;
}

namespace
{
// The handler of the copy's type, when it exists and takes the copy.
TaggedItemHandler* findHandler (TaggedItem& copy)
{
    auto* s = copy.getSortelle();
    if (s == nullptr)
        return nullptr;

    auto* entry = s->findType (copy.getType());
    if (entry == nullptr)
        return nullptr;

    auto* handler = entry->getHandler();
    if (handler == nullptr || !handler->canHandleTaggedItem (copy))
        return nullptr;

    return handler;
}
} // namespace

void TaggedItem::open()
{
    checkFile();
    auto copy = clone();

    if (auto* handler = findHandler (*copy))
        handler->taggedItemHandled (*copy);
}

juce::Component* TaggedItem::createPreviewComponent()
{
    checkFile();
    auto copy = clone();

    if (auto* handler = findHandler (*copy))
        return handler->createUI();

    return nullptr;
}

void TaggedItem::receiveFile (const juce::File& found)
{
    relocateTo (found);
}

bool TaggedItem::relocateTo (const juce::File& found)
{
    // The row's name is written with the path: it must be the row's, not an empty one.
    ensureLoaded();

    if (!loaded)
    {
        showWriteError (getSortelle(), "cannot read the item");
        return false;
    }

    const auto previous = SimpleTaggedItem::getFile();
    setFileAndType (found, SimpleTaggedItem::getType());
    relocated = true;

    juce::String error;
    if (store (&error))
        return true;

    // Memory keeps the row's path: a later store would look the new path up, find no row and
    // insert one, leaving the row's id.
    setFileAndType (previous, SimpleTaggedItem::getType());
    relocated = false;
    showWriteError (getSortelle(), error);
    return false;
}

juce::String TaggedItem::typeForFile (const juce::File& candidate)
{
    auto* formats = AudioFormatManagerEx::getInstance();

    for (int i = 0; i < formats->getNumKnownFormats(); ++i)
        if (auto* format = formats->getKnownFormat (i); format->canHandleFile (candidate))
            return format->getFormatName();

    return {};
}

void TaggedItem::setFileAndType (const juce::File& newFile, const juce::String& newType)
{
    setFile (newFile);
    setType (newType);
}

//==============================================================================
TaggedItem::UndoableDeleteAction::UndoableDeleteAction (const juce::Array<int>& ids, Sortelle& model)
    : sortelle (&model)
    , fileIds (ids)
{
}

bool TaggedItem::UndoableDeleteAction::perform()
{
    return setDeleted (1);
}

bool TaggedItem::UndoableDeleteAction::undo()
{
    return setDeleted (0);
}

bool TaggedItem::UndoableDeleteAction::setDeleted (int deleted)
{
    auto* s = sortelle.get();
    if (s == nullptr)
        return true;

    auto transaction = s->getDatabase().createTransaction (deleted != 0 ? "UPDATE data SET deleted=1 WHERE id=?"
                                                                        : "UPDATE data SET deleted=0 WHERE id=?");
    bool allRan = true;
    bool anyRan = false;
    juce::String error;

    for (auto fileId : fileIds)
    {
        if (transaction->execute ({fileId}))
            anyRan = true;
        else if (allRan)
        {
            allRan = false;
            error = transaction->getError();
        }
    }

    const bool committed = transaction->commit();
    if (!committed)
        error = transaction->getError();

    transaction.reset();

    s->getResults().restartSearch();
    s->getTagGrid().triggerCountUpdate (1);

    if (!allRan || !committed)
        showWriteError (s, error);

    // Kept while anything was written, so that undo can take it back.
    return committed && (anyRan || fileIds.isEmpty());
}

//==============================================================================
TaggedItem::UndoableChangeAction::UndoableChangeAction (TaggedItem& target, TaggedItem& state)
    : item (&target)
{
    target.ensureLoaded();
    oldState = target.clone();
    newState = state.clone();
}

bool TaggedItem::UndoableChangeAction::perform()
{
    return apply (*newState);
}

bool TaggedItem::UndoableChangeAction::undo()
{
    return apply (*oldState);
}

bool TaggedItem::UndoableChangeAction::apply (TaggedItem& state)
{
    juce::String error;

    if (!state.store (&error))
    {
        showWriteError (state.getSortelle(), error);
        return false;
    }

    if (auto* live = item.get())
    {
        // The states are a path and a name: tags given since the action was made stay.
        const auto tags = live->getTagIds();
        live->copyFrom (state);
        live->setTagIds (tags);
    }
    else if (auto* s = state.getSortelle())
        s->getResults().restartSearch();

    return true;
}
