#pragma once

#include "TestHelpers.h"

#include "Orbolib/core/AudioItemClient.h"
#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/core/TypedAudioItemList.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

#include <functional>
#include <memory>

// An item that records its audio hooks; it keeps AudioItem's XML face ("audioitem").
class TestAudioItem : public AudioItem
{
public:
    explicit TestAudioItem (const juce::String& itemName = {}) { setName (itemName); }

    void prepare (int blockSize, double sampleRate) override
    {
        AudioItem::prepare (blockSize, sampleRate);
        ++prepareCalls;
        preparedBlockSize = blockSize;
        preparedRate = sampleRate;

        if (onPrepare)
            onPrepare();
    }

    void releaseResources() override { ++releaseCalls; }

    int prepareCalls = 0;
    int releaseCalls = 0;
    int preparedBlockSize = -1;
    double preparedRate = -1.0;
    std::function<void()> onPrepare;
};

// An item of another kind, with a face of its own.
class OtherAudioItem : public AudioItem
{
    ORBO_XMLABLE (OtherAudioItem)

public:
    void prepare (int, double) override {}
    void releaseResources() override {}
};

// A list of TestAudioItems; its menus answer what the test sets instead of running a modal loop.
class TestAudioItemList : public TypedAudioItemList<TestAudioItem>
{
    ORBO_XMLABLE (TestAudioItemList)

public:
    TestAudioItem* createNewItem (const juce::XmlElement* element) override
    {
        if (!makesItems || (element != nullptr && !element->hasTagName ("audioitem")))
            return nullptr;

        return new TestAudioItem ("new");
    }

    void updateActive (AudioItem* item, bool remove) override
    {
        ++updateActiveCalls;
        TypedAudioItemList<TestAudioItem>::updateActive (item, remove);
    }

    int showMenu (juce::PopupMenu&) override
    {
        ++menusShown;
        return menuAnswer;
    }

    using AudioItemList::setMinimumItemCount;

    bool makesItems = true;
    int menuAnswer = 0;
    int menusShown = 0;
    int updateActiveCalls = 0;
};

// A drag as its source fills the editor's payload; the model reads the real payload, which fill()
// loads with these fields (so a test may keep two drags and use them in turn).
struct TestPayload
{
    DragPayload* fill()
    {
        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->setHistory (history);
        payload->setDragModifiers (modifiers);
        for (auto* t : tagged)
            payload->addDraggable (t);
        if (item != nullptr)
            payload->addDraggable (item);
        return payload;
    }

    void addTagged (const juce::File& file, const juce::String& type)
    {
        tagged.add (new SimpleTaggedItem (file, type, file.getFileNameWithoutExtension()));
    }

    OrboHistory* history = nullptr;
    AudioItem* item = nullptr;
    juce::OwnedArray<TaggedItemBase> tagged;
    juce::ModifierKeys modifiers;
};

/** Appends a new item to the list without an undo manager. */
inline TestAudioItem* addAudioItem (AudioItemList& list, const juce::String& itemName)
{
    auto* item = new TestAudioItem (itemName);
    item->moveToList (&list, -1, nullptr);
    return item;
}

/** The names of the items in an array, in order, separated by spaces. */
template <class T> juce::String namesIn (const juce::Array<T*>& items)
{
    juce::StringArray names;
    for (auto* item : items)
        names.add (item->getName());
    return names.joinIntoString (" ");
}

/** A temporary XML file that is deleted with the object. */
struct TempXmlFile
{
    explicit TempXmlFile (const juce::String& text)
        : file (".xml")
    {
        file.getFile().replaceWithText (text);
    }
    juce::File getFile() const { return file.getFile(); }
    juce::TemporaryFile file;
};

/** A document nested deeper than the guarded reader allows. */
inline juce::String deeplyNestedXml (int levels = 300)
{
    return nestedXmlText ("audioitem", levels);
}
