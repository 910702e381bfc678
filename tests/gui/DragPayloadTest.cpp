/*
 * Tests the payload that carries dragged objects, files and tagged items between components. There
 * is one payload per process, and starting a new drag empties and reuses it, so a test begins by
 * fetching a fresh one. Draggables are referred to without being owned and vanish from the answers
 * when deleted, while owned tagged items are copied into the payload. The last group of tests
 * starts drags with real mouse events and looks at the drag image, the source and the state after
 * a drop.
 */
#include "DragTestWindow.h"
#include "core/AudioItemTestTypes.h"

#include "Orbolib/core/TaggedItemHandler.h"

#include <gtest/gtest.h>

namespace
{
// A browser entry that counts the previews it was asked to stop, also through its copies.
class PreviewEntry : public SimpleTaggedItem
{
public:
    // The counter is held by reference and must outlive the entry and its copies.
    PreviewEntry (const juce::File& f, const juce::String& type, int& stopsCounter)
        : SimpleTaggedItem (f, type, f.getFileName())
        , stops (stopsCounter)
    {
    }

    void stopPreview() override { ++stops; }
    std::unique_ptr<TaggedItemBase> createCopy() override
    {
        // The copy gets the same counter, so a stop that reaches the payload's own copy is seen by
        // the test.
        return std::make_unique<PreviewEntry> (getFile(), getType(), stops);
    }

    int& stops;
};

// A handler that takes one type and remembers what it was offered.
struct TypeHandler : TaggedItemHandler
{
    explicit TypeHandler (juce::String t)
        : type (std::move (t))
    {
    }
    bool canHandleTaggedItem (TaggedItemBase& item) override
    {
        // Recorded before the type is checked, so refused items appear as well and the order of
        // the offers can be verified.
        offered.add (item.getFile().getFileName());
        return item.isOfType (type);
    }
    juce::String type;
    juce::StringArray offered;
};

// Returns the same object on later calls. A reference from an earlier call stays valid, but its
// contents are emptied.
TallmarkTreeItemDragAndDropComponent& freshPayload()
{
    return *TallmarkTreeItemDragAndDropComponent::beginNewDrag();
}

juce::File missingFile (const juce::String& name)
{
    // The folder in between does not exist either, so the path cannot match a leftover file.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("no such dir")
        .getChildFile (name);
}
} // namespace

TEST (DragPayload, firstAudioItemIsTheOneAddedLast)
{
    TestAudioItem first ("first"), second ("second");
    auto& payload = freshPayload();
    payload.addDraggable (&first);
    payload.addDraggable (&second);

    EXPECT_EQ (payload.getFirstAudioItem(), &second);
    // The cast is needed because the source comes back as another type; the addresses are compared
    // as AudioItem pointers.
    EXPECT_EQ (dynamic_cast<AudioItem*> (payload.getFirstTaggedItemSource()), &second);
}

TEST (DragPayload, deletedObjectsAreAnsweredByNoQuery)
{
    auto& payload = freshPayload();
    auto kept = std::make_unique<TestAudioItem> ("kept");
    auto deletedItem = std::make_unique<TestAudioItem> ("deleted");
    // A real, readable file: the empty answers below must come from the deleted entry and not from
    // a missing file.
    TempXmlFile presetFile ("<audioitem/>");
    auto deletedEntry = std::make_unique<SimpleTaggedItem> (presetFile.getFile(), "audioitem", "preset");

    payload.addDraggable (kept.get());
    // Added after the kept item, so it would be the first audio item if it were still alive.
    payload.addDraggable (deletedItem.get());
    payload.addDraggable (deletedEntry.get());
    deletedItem.reset();
    deletedEntry.reset();

    EXPECT_EQ (payload.getFirstAudioItem(), kept.get());
    EXPECT_EQ (dynamic_cast<AudioItem*> (payload.getFirstTaggedItemSource()), kept.get());
    EXPECT_TRUE (payload.getTaggedItems().isEmpty());
    EXPECT_FALSE (payload.containsTaggedItemOfType ("audioitem"));
    EXPECT_EQ (payload.getTaggedItemXml ("audioitem"), nullptr);
    EXPECT_EQ (payload.getTaggedItemText ("audioitem"), juce::String());
    TypeHandler handler ("audioitem");
    EXPECT_FALSE (payload.isAnyTaggedItemAccepted (handler));
    EXPECT_TRUE (payload.convertTaggedItems (handler).isEmpty());
    // No tagged item is left to notify, and the call has to cope with that.
    payload.notifyLastTaggedItem();
    EXPECT_EQ (payload.getNumDraggedObjects(), 1);

    // The image paints only the live object.
    payload.setSize (72, 24);
    EXPECT_FALSE (paintedBounds (TallmarkTreeItemDragAndDropComponent::createDragImage (payload)).isEmpty());

    // With the last object gone the image must come out blank, although the payload's size is
    // still 72 by 24.
    kept.reset();
    EXPECT_EQ (payload.getFirstAudioItem(), nullptr);
    EXPECT_TRUE (paintedBounds (TallmarkTreeItemDragAndDropComponent::createDragImage (payload)).isEmpty());
}

TEST (DragPayload, browserEntriesAddTheirFileOnlyWhenItExists)
{
    // The temporary file deletes itself at the end of the test, so it has to stay in scope for the
    // whole loop.
    juce::TemporaryFile existing (".wav");
    existing.getFile().replaceWithText ("RIFF");

    struct Case
    {
        const char* name;
        juce::File file;
        int pathsAdded;
    };
    const Case cases[] = {
        {"existing file", existing.getFile(), 1},
        {"missing file", missingFile ("gone.wav"), 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& payload = freshPayload();
        SimpleTaggedItem entry (c.file, "sample", "entry");
        payload.addOwnedTaggedItem (entry);

        // Stops the test on a wrong count, since the next check reads element 0.
        ASSERT_EQ (payload.getFiles().size(), c.pathsAdded);
        if (c.pathsAdded > 0)
            EXPECT_EQ (payload.getFiles()[0], c.file.getFullPathName());
        EXPECT_EQ (payload.getChainElementDescriptions().size(), 0);

        // Still dragged, as a copy the payload owns.
        const auto tagged = payload.getTaggedItems();
        ASSERT_EQ (tagged.size(), 1);
        // A different address proves that the payload holds a copy, and the file check below that
        // the copy is faithful.
        EXPECT_NE (tagged[0], &entry);
        EXPECT_EQ (tagged[0]->getFile(), c.file);
    }
}

TEST (DragPayload, taggedItemXmlGoesThroughTheGuardedReader)
{
    // Nested deeply enough that a reader which recurses without a limit could exhaust the stack.
    // The expected answer is no element.
    TempXmlFile deep (nestedXmlText ("a", 100000));
    TempXmlFile first ("<audioitem name=\"first\"/>");
    TempXmlFile second ("<audioitem name=\"second\"/>");
    TempXmlFile broken ("<audioitem");

    struct Case
    {
        const char* name;
        // Must not be empty, because the text check below uses the front element.
        std::vector<juce::File> filesOfType;
        juce::String expectedName; // empty: no element
    };
    const Case cases[] = {
        {"nested 100000 deep", {deep.getFile()}, {}},
        {"not well formed", {broken.getFile()}, {}},
        {"missing", {missingFile ("gone.xml")}, {}},
        {"the earliest added of the type", {first.getFile(), second.getFile()}, "first"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& payload = freshPayload();
        juce::OwnedArray<SimpleTaggedItem> entries;
        // A well-formed entry of another type goes in first. If the type were ignored, this one
        // would be returned and the expected names would not match.
        entries.add (new SimpleTaggedItem (second.getFile(), "other", "other type"));
        for (auto& f : c.filesOfType)
            entries.add (new SimpleTaggedItem (f, "audioitem", "entry"));
        for (auto* e : entries)
            payload.addDraggable (e);

        auto element = payload.getTaggedItemXml ("audioitem");
        if (c.expectedName.isEmpty())
        {
            EXPECT_EQ (element, nullptr);
        }
        else
        {
            ASSERT_NE (element, nullptr);
            EXPECT_EQ (element->getStringAttribute ("name"), c.expectedName);
        }
        // The text is the path of the earliest entry of the type, and it is given even when that
        // file is missing or cannot be parsed.
        EXPECT_EQ (payload.getTaggedItemText ("audioitem"), c.filesOfType.front().getFullPathName());
        EXPECT_EQ (payload.getTaggedItemXml ("none"), nullptr);
        EXPECT_EQ (payload.getTaggedItemText ("none"), juce::String());
    }
}

TEST (DragPayload, taggedItemQueriesFollowTheirOrders)
{
    int stops = 0;
    juce::TemporaryFile ownedFile (".xml");
    ownedFile.getFile().replaceWithText ("<x/>");
    PreviewEntry a (juce::File ("/tmp/a.xml"), "preset", stops);
    PreviewEntry b (juce::File ("/tmp/b.xml"), "sample", stops);
    PreviewEntry owned (ownedFile.getFile(), "sample", stops);

    auto& payload = freshPayload();
    payload.addFile ("/tmp/plain.wav");
    payload.addDraggable (&a);
    payload.addDraggable (&b);
    payload.addOwnedTaggedItem (owned);

    TypeHandler handler ("sample");
    // Conversion runs from the first item added to the last. The handler takes just "sample", yet
    // a.xml of type "preset" stays in the result.
    EXPECT_EQ (namesIn (payload.convertTaggedItems (handler)),
               "a.xml b.xml " + ownedFile.getFile().getFileName());
    EXPECT_EQ (handler.offered.joinIntoString (" "), "a.xml b.xml " + ownedFile.getFile().getFileName());
    // This query runs the other way, with the last item added in front.
    EXPECT_EQ (namesIn (payload.getTaggedItems()), ownedFile.getFile().getFileName() + " b.xml a.xml");
    EXPECT_TRUE (payload.isAnyTaggedItemAccepted (handler));
    EXPECT_TRUE (payload.containsTaggedItemOfType ("preset"));
    // Types are compared with regard to case.
    EXPECT_FALSE (payload.containsTaggedItemOfType ("Preset"));

    // Plain files, the owned entry's existing file, then the owned entries' texts.
    const juce::StringArray expected{"/tmp/plain.wav", ownedFile.getFile().getFullPathName(),
                                     ownedFile.getFile().getFullPathName()};
    // The owned entry's path appears twice: once as an existing file and once as the entry's text.
    // The plain draggables a and b add nothing here.
    EXPECT_EQ (payload.getFilesAndItemTexts(), expected);

    payload.notifyLastTaggedItem();
    // All three entries and the owned copy share the counter, so 1 means that a single one was
    // told to stop.
    EXPECT_EQ (stops, 1);
}

TEST (DragPayload, clearKeepsHistoryAndModifiersAndEmptiesTheRest)
{
    OrboHistory history;
    TestAudioItem item ("item");
    auto& payload = freshPayload();
    payload.setHistory (&history);
    payload.setDragModifiers (juce::ModifierKeys::rightButtonModifier);
    payload.addDraggable (&item);
    payload.addFile ("/tmp/x.wav");

    auto& again = freshPayload();
    // The same object comes back, so the values below show what clearing keeps and what it drops.
    EXPECT_EQ (&again, &payload);
    EXPECT_EQ (again.getHistory(), &history);
    EXPECT_TRUE (again.getDragModifiers().isRightButtonDown());
    EXPECT_EQ (again.getFirstAudioItem(), nullptr);
    EXPECT_TRUE (again.getFiles().isEmpty());
}

TEST (DragPayload, startDragNeedsAContainer)
{
    // Has no parent, so there is no drag container above it to run the drag. A null source is
    // refused in the same way.
    juce::Component loose;
    auto& payload = freshPayload();
    EXPECT_FALSE (payload.startDrag (&loose));
    EXPECT_FALSE (payload.startDrag (nullptr));
}

// Through real mouse events on the desktop.
class DragPayloadOnDesktop : public ::testing::Test
{
protected:
    // Both the source row and the drop target sit in a panel inside the drag window, so a drag can
    // travel from one to the other.
    void SetUp() override
    {
        window.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 400, 300);
        panel.addAndMakeVisible (row);
        row.setBounds (10, 10, 100, 24);
        panel.addAndMakeVisible (target);
        target.setBounds (10, 200, 200, 40);
    }

    void TearDown() override
    {
        // The mouse button goes up first and then the running drags are ended, while the row, the
        // target and the window still exist.
        gesture.release();
        window.finishDrags();
    }

    DragTestWindow window;
    HistoryPanel panel;
    DragSourceRow row;
    ForwardingDropTarget target;
    // Declared last and initialised with the window, so it is destroyed before the components it
    // acts on.
    DesktopGesture gesture{window};
};

TEST_F (DragPayloadOnDesktop, twoFilesAndOneItemGiveAThreeSquareImageWithTheIconFirst)
{
    TestAudioItem item ("item");
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p)
    {
        p.addFile ("/tmp/one.wav");
        p.addFile ("/tmp/two.wav");
        p.addDraggable (&item);
    };

    gesture.press (row, {20, 12});
    // The movement turns the press into a drag; the press alone does not start one.
    gesture.dragBy (10, 0);
    ASSERT_EQ (row.dragsStarted, 1);

    auto& payload = *TallmarkTreeItemDragAndDropComponent::getInstance();
    // Three dragged things at 24 pixels a square: 3 * 24 = 72.
    EXPECT_EQ (payload.getWidth(), 72);
    EXPECT_EQ (payload.getHeight(), 24);

    const auto image = TallmarkTreeItemDragAndDropComponent::createDragImage (payload);
    const auto painted = paintedBounds (image);
    EXPECT_FALSE (painted.isEmpty());
    // The item's icon takes the first square although it was added after the files, and the other
    // two squares stay blank.
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 24, 24).contains (painted)) << painted.toString();

    // The icon is filled in the text colour.
    int opaqueWhite = 0;
    // Half-transparent edge pixels are skipped. An opaque pixel of another colour costs 1000, more
    // than the 24 * 24 = 576 a fully white square could earn, so a single wrong one makes the sum
    // negative.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
                opaqueWhite += isNear (image.getPixelAt (x, y), juce::Colours::white) ? 1 : -1000;
    EXPECT_GT (opaqueWhite, 0);
}

TEST_F (DragPayloadOnDesktop, aSecondStartDragAnswersFalseAndKeepsTheFirstSource)
{
    TestAudioItem item ("item");
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addDraggable (&item); };

    gesture.press (row, {20, 12});
    gesture.dragBy (10, 0);
    gesture.dragBy (10, 0); // the row asks again on every drag event
    EXPECT_EQ (row.dragsStarted, 1);

    juce::Component other;
    // Placed in the same panel as the row, so that the refusal comes from the drag in progress and
    // not from a missing container.
    panel.addAndMakeVisible (other);
    auto& payload = *TallmarkTreeItemDragAndDropComponent::getInstance();
    EXPECT_FALSE (payload.startDrag (&other));
    EXPECT_EQ (payload.getSourceComponent(), &row);
}

TEST_F (DragPayloadOnDesktop, afterADropThePayloadAnswersUntilTheNextDrag)
{
    TestAudioItem item ("item");
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addDraggable (&item); };

    gesture.press (row, {20, 12});
    gesture.dragTo (target, {50, 20});
    gesture.release();
    // Without a drop that really arrived, the checks that follow would prove nothing.
    ASSERT_EQ (target.drops, 1);
    window.finishDrags();

    auto& payload = *TallmarkTreeItemDragAndDropComponent::getInstance();
    // The payload is not cleared when the drag ends, so a receiver can still query it afterwards.
    EXPECT_EQ (payload.getFirstAudioItem(), &item);

    // Clears the same object that the reference above points to.
    TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    EXPECT_EQ (payload.getFirstAudioItem(), nullptr);
}
