#include "AllocationCounter.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ManagedFile.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleColorableObject.h"
#include "Orbolib/core/UnodableFileChange.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ColorPickerButton.h"
#include "Orbolib/gui/ContentSizedComponent.h"
#include "Orbolib/gui/FilePropertyComp.h"
#include "Orbolib/gui/ImageComp.h"
#include "Orbolib/gui/ImageHeader.h"
#include "Orbolib/gui/LimitedRepaintComp.h"
#include "Orbolib/gui/SuspendableListenerList.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct SmallComponents : ::testing::Test
{
    // Fetching the shared look before the test body keeps any work of a first fetch out of what a
    // test measures, such as its allocations.
    SmallComponents() { BriskoLook::getInstance(); }

    // Only builds a path inside the test's folder. The file does not exist until a test writes it,
    // which is enough where only names are compared.
    juce::File tempFile (const juce::String& name)
    {
        auto f = folder.getFile().getChildFile (name);
        return f;
    }

    juce::TemporaryFile folder{"slotkit"};
    // The temporary file object supplies just a unique path, and this initializer turns it into a
    // directory. It must stay below folder, since members are initialized in the order they are
    // declared.
    bool madeFolder = folder.getFile().createDirectory().wasOk();
};

/** A receiver that takes only ".db" files and notes what it was given. */
struct Receiver : FileReciever
{
    bool acceptsFile (const juce::File& f) override { return f.hasFileExtension ("db"); }
    void receiveFile (const juce::File& f) override { file = f; }
    juce::File getFile() const override { return file; }
    juce::File file;
};

// The parent for file rows under test. getHistory() may return null, which is how the cases
// without undo are set up.
struct HistoryHolder : juce::Component, HistorySource
{
    OrboHistory* getHistory() override { return history; }
    OrboHistory* history = nullptr;
};

// Keeps each call and not just the last colour, so a listener that is told twice shows up as two
// entries.
struct Target : ColorListener
{
    void colourChanged (juce::Colour c) override { colours.push_back (c); }
    std::vector<juce::Colour> colours;
};
} // namespace

//==============================================================================
TEST_F (SmallComponents, contentSizedChildrenTakeAtLeastARowAndTheLastAddedComesFirst)
{
    struct Case
    {
        int orientation;
        std::vector<juce::Point<int>> sizes;
        std::vector<juce::Rectangle<int>> expected; // bounds in the order added
        juce::Point<int> ownSize;
    };
    // A child takes at least 24 along the axis and the box's full size across it. In the
    // horizontal case the last child, 40 wide, stands at x = 0 and the empty one follows at 40
    // with 24, a total of 64. In the vertical case the heights from the top are 24, 50 and 24,
    // which puts the first child at 24 + 50 = 74 and makes the box 98 high.
    const Case cases[] = {
        {ContentSizedComponent::horizontal, {{0, 0}, {40, 10}}, {{40, 0, 24, 30}, {0, 0, 40, 30}}, {64, 30}},
        {ContentSizedComponent::vertical,
         {{0, 0}, {10, 50}, {5, 5}},
         {{0, 74, 80, 24}, {0, 24, 80, 50}, {0, 0, 80, 24}},
         {80, 98}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.orientation);
        ContentSizedComponent box (c.orientation);
        // Only the size across the axis survives updateSize(): the 30 for the horizontal box, the
        // 80 for the vertical one. The other is replaced by the children's total.
        box.setSize (80, 30);
        std::vector<juce::Component*> children;
        for (auto s : c.sizes)
        {
            auto* child = new juce::Component();
            child->setSize (s.x, s.y);
            children.push_back (child);
            box.addItem (child);
        }
        box.updateSize();

        EXPECT_EQ (juce::Point<int> (box.getWidth(), box.getHeight()), c.ownSize);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (children[i]->getBounds(), c.expected[i]) << i;
        EXPECT_TRUE (overlappingChildren (box).isEmpty());
        EXPECT_TRUE (childrenOutsideParent (box).isEmpty());
        // Indices follow the order of adding, so the child shown first has the highest one.
        EXPECT_EQ (box.indexOfItem (children.back()), (int)children.size() - 1);
    }
}

// The box is 30 wide before and after, so a layout run only when the total changes would leave the
// child at its old height of 20.
TEST_F (SmallComponents, anUnchangedTotalLaysTheChildrenOutAgain)
{
    ContentSizedComponent box (ContentSizedComponent::horizontal);
    auto* a = new juce::Component();
    a->setSize (30, 10);
    box.setSize (30, 20);
    box.addItem (a);
    box.updateSize();
    ASSERT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, 30, 20));

    box.setSize (30, 40); // the other side changes: the total along the axis does not
    box.updateSize();
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, 30, 40));

    box.clearItems();
    // After clearing, the box is empty and looking up the former item gives -1.
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.indexOfItem (a), -1);
}

//==============================================================================
namespace
{
// Takes the place of the real popup: it notes what the menu contains and returns at once, so no
// window opens and no test waits for a choice.
struct MenuCapture : ColorPickerButton
{
    using ColorPickerButton::ColorPickerButton;
    int showMenu (juce::PopupMenu& menu) override
    {
        ++shown;
        // Walks the finished menu. Sizes and trigger flags are gathered only for items with a
        // custom component, so those two lists can be shorter than the list of IDs.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            ids.push_back (item.itemID);
            if (item.customComponent != nullptr)
            {
                int w = 0, h = 0;
                item.customComponent->getIdealSize (w, h);
                sizes.push_back ({w, h});
                triggers.push_back (item.customComponent->isTriggeredAutomatically());
            }
        }
        // 0 is the result JUCE gives for a menu that was dismissed without a choice.
        return 0;
    }
    int shown = 0;
    std::vector<int> ids;
    std::vector<juce::Point<int>> sizes;
    std::vector<bool> triggers;
};
} // namespace

TEST_F (SmallComponents, onlyARightClickOpensTheOneItemSelectorMenu)
{
    SimpleColorableObject object (juce::Colours::red);
    MenuCapture button (object);
    button.setSize (40, 24);

    const auto centre = juce::Point<float> (20, 12);
    // The handler is called directly, so the outcome is known on return and the left click can be
    // ruled out before the right one follows.
    button.mouseUp (makeMouseEvent (button, centre, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (button.shown, 0);

    button.mouseUp (makeMouseEvent (button, centre, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (button.shown, 1);
    EXPECT_EQ (button.ids, std::vector<int>{1});
    // Stops the test here if no size was recorded, because the checks below read element 0.
    ASSERT_EQ (button.sizes.size(), 1u);
    EXPECT_EQ (button.sizes[0], juce::Point<int> (300, 300));
    EXPECT_FALSE (button.triggers[0]) << "clicks inside the selector keep the menu open";
}

TEST_F (SmallComponents, aPickedColourReachesLiveTargetsOnlyAndTheSwatchFollowsTheObject)
{
    SimpleColorableObject object (juce::Colours::red);
    ColorPickerButton button (object);
    button.setSize (40, 24);
    Target live;
    auto gone = std::make_unique<Target>();
    button.addColoredObject (&live);
    // Adding the same listener again must have no effect; the single entry expected further down
    // depends on it.
    button.addColoredObject (&live);
    button.addColoredObject (gone.get());
    button.addColoredObject (&object); // picking recolours the object itself
    // This target dies while still registered. The button has to notice that by itself, since
    // nothing removes the target from its list.
    gone.reset();

    // The selector reports its change through the message queue, so the test first waits for the
    // colour and then pumps once more, which would let a second, unwanted notification show up.
    button.getSelector().setCurrentColour (juce::Colours::blue);
    ASSERT_TRUE (pumpUntil ([&] { return !live.colours.empty(); }, 5000));
    pumpMessages();
    EXPECT_EQ (live.colours, std::vector<juce::Colour>{juce::Colours::blue}) << "told once";
    EXPECT_EQ (object.getColour(), juce::Colours::blue);

    // The opposite direction: a change made on the object has to reach both the selector and the
    // painted swatch.
    object.setColour (juce::Colours::green);
    ASSERT_TRUE (
        pumpUntil ([&] { return button.getSelector().getCurrentColour() == juce::Colours::green; }, 5000));
    pumpMessages();
    EXPECT_PRED3 (isNear, colourAt (snapshot (button), {20, 12}), juce::Colours::green, 40);
}

TEST_F (SmallComponents, theColourButtonOutlivesItsObject)
{
    auto object = std::make_unique<SimpleColorableObject> (juce::Colours::red);
    // The recording subclass is used because the click below is a right click, which would
    // otherwise open a real menu.
    MenuCapture button (*object);
    button.setSize (40, 24);
    paintAndClickAfter (
        button, [&] { object.reset(); }, juce::ModifierKeys::rightButtonModifier);
    // Picking a colour after the object has gone must not reach for it. There is no value to
    // compare; getting through the pump is the check.
    button.getSelector().setCurrentColour (juce::Colours::blue);
    pumpMessages();
}

//==============================================================================
TEST_F (SmallComponents, aFileRowMakesOneUndoableStepPerAcceptedFile)
{
    struct Case
    {
        const char* chosen;
        bool withHistory;
        const char* expectedFile;
        int expectedSteps;
    };
    // A step is expected only if the file is accepted and a history is present. Without a history
    // an accepted file still reaches the receiver, but there is nothing to undo.
    const Case cases[] = {
        {"new.db", true, "new.db", 1},
        {"new.txt", true, "old.db", 0}, // refused: nothing changes, no step
        {"new.db", false, "new.db", 0}, // no history: handed over directly
        {"new.txt", false, "old.db", 0},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chosen) + (c.withHistory ? " with history" : " without"));
        // The declaration order matters: the row below is destroyed first, then the receiver, the
        // holder and last the history, so nothing outlives what it refers to.
        OrboHistory history;
        HistoryHolder holder;
        holder.history = c.withHistory ? &history : nullptr;
        Receiver receiver;
        receiver.file = tempFile ("old.db");

        FilePropertyComp row ("database", receiver, false, false, false, "*.*", {}, "choose file");
        holder.addAndMakeVisible (row);
        EXPECT_EQ (row.getChooser().getCurrentFile(), receiver.file);

        // The synchronous notification means the file has been accepted or refused by the time
        // this returns, so no pumping is needed.
        row.getChooser().setCurrentFile (tempFile (c.chosen), false, juce::sendNotificationSync);
        EXPECT_EQ (receiver.file.getFileName(), c.expectedFile);
        // A refused file does not stay on show.
        EXPECT_EQ (row.getChooser().getCurrentFile().getFileName(), c.expectedFile);
        // Turns either sign of a recorded change into 1: actions in the transaction still open, or
        // a finished transaction that can be undone.
        EXPECT_EQ (history.getNumActionsInCurrentTransaction() > 0 || history.canUndo() ? 1 : 0,
                   c.expectedSteps);

        if (c.expectedSteps > 0)
        {
            EXPECT_EQ (history.getUndoDescription(), "change file");
            // Undoing must hand the previous file back to the receiver and not merely shorten the
            // history.
            EXPECT_TRUE (history.undoLast());
            EXPECT_EQ (receiver.file.getFileName(), "old.db");
        }
    }
}

TEST_F (SmallComponents, aFileChangeWhoseReceiverIsGoneFails)
{
    auto receiver = std::make_unique<Receiver>();
    receiver->file = tempFile ("old.db");
    // Made while the receiver is alive and used both before and after its death, so the same
    // object shows both outcomes.
    UnodableFileChange change (*receiver, tempFile ("new.db"));
    ASSERT_TRUE (change.perform());
    EXPECT_EQ (receiver->file.getFileName(), "new.db");
    ASSERT_TRUE (change.undo());
    EXPECT_EQ (receiver->file.getFileName(), "old.db");

    OrboHistory history;
    HistoryHolder holder;
    holder.history = &history;
    FilePropertyComp row ("database", *receiver, false, false, false, "*.*", {}, "choose file");
    holder.addAndMakeVisible (row);

    row.setSize (200, 25);
    // The receiver is destroyed in the middle of the helper, while the row still stands for it.
    paintAndClickAfter (row, [&] { receiver.reset(); });
    // Both directions report failure once the receiver is gone, where the same calls succeeded
    // above.
    EXPECT_FALSE (change.perform());
    EXPECT_FALSE (change.undo());

    row.getChooser().setCurrentFile (tempFile ("other.db"), false, juce::sendNotificationSync);
    EXPECT_FALSE (history.canUndo()) << "with the receiver gone the row does nothing";
}

//==============================================================================
namespace
{
// Notes the tick at which each repaint is prepared. Clearing the request matters: left set, it
// would count as a new request on the component's next tick, and the idle component would not stop
// at one.
struct CountingRepaint : LimitedRepaintComp
{
    void prepareRepaint() override
    {
        ticks.push_back (getLimitedRepaintTimer().tick);
        repaintRequested = false;
    }
    std::vector<int> ticks;
};
} // namespace

TEST_F (SmallComponents, theSharedTimerRepaintsOnlyOnTheComponentsTicksAndOnlyWhenAsked)
{
    CountingRepaint every4, idle;
    every4.setRepaintInterval (4);
    auto& timer = getLimitedRepaintTimer();
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), LimitedRepaintTimer::periodMs);

    // The timer is shared and may have counted before this test, so ticks are compared with this
    // starting value.
    const int start = timer.tick;
    // The callback is invoked by hand and no messages are pumped in between, so exactly 24 ticks
    // pass without any waiting.
    for (int i = 0; i < 24; ++i)
    {
        every4.requestRepaint();
        timer.timerCallback();
    }

    ASSERT_FALSE (every4.ticks.empty());
    for (size_t i = 0; i < every4.ticks.size(); ++i)
    {
        // Repaints fall on ticks divisible by the interval, not on the fourth tick after a
        // request.
        EXPECT_EQ (every4.ticks[i] % 4, 0);
        if (i > 0)
            EXPECT_EQ (every4.ticks[i] - every4.ticks[i - 1], 4) << "at most every 4 x 41 = 164 ms";
    }
    // Any 24 ticks in a row contain exactly six multiples of 4, so the count does not depend on
    // the starting tick.
    EXPECT_EQ ((int)every4.ticks.size(), 24 / 4);

    // A component nobody asks is painted once, by its first tick, then left alone.
    ASSERT_EQ (idle.ticks.size(), 1u);
    // The tick is advanced before the components are prepared, so the first callback is seen as
    // start + 1.
    EXPECT_EQ (idle.ticks[0], start + 1);
}

TEST_F (SmallComponents, aRepaintComponentGoingAfterTheTimerDoesNotCreateItAgain)
{
    // Creating a component brings the shared timer into being, so there is one to delete on the
    // next line.
    auto late = std::make_unique<CountingRepaint>();
    delete LimitedRepaintTimer::getIfExists();
    ASSERT_EQ (LimitedRepaintTimer::getIfExists(), nullptr);

    // The component's destructor has to cope with a missing timer. If it asked for the instance in
    // a way that creates one, the check below would find a new timer.
    late.reset();
    EXPECT_EQ (LimitedRepaintTimer::getIfExists(), nullptr);

    CountingRepaint fresh; // the next component brings a new timer
    EXPECT_NE (LimitedRepaintTimer::getIfExists(), nullptr);
}

//==============================================================================
namespace
{
// Followers write their names to one shared log, which makes the order of calls across several
// followers visible.
struct Follower
{
    Follower (std::vector<int>& l, int n)
        : log (l)
        , name (n)
    {
    }
    std::vector<int>& log;
    int name;
};
} // namespace

TEST_F (SmallComponents, aSuspendedListenerListSwallowsThatManyCalls)
{
    std::vector<int> log;
    Follower a (log, 1), b (log, 2);
    SuspendableListenerList<Follower> list;
    list.add (&a);
    list.add (&b);
    // The second add of the same listener is ignored, as the log further down holds its name just
    // once.
    list.add (&a);

    const auto callAll = [&] { list.call ([] (auto&, Follower& f) { f.log.push_back (f.name); }); };
    // The count refers to whole calls and not to listeners: two calls reach nobody, and the third
    // reaches both.
    list.suspend (2);
    callAll();
    callAll();
    EXPECT_TRUE (log.empty());
    callAll();
    EXPECT_EQ (log, (std::vector<int>{2, 1})) << "each once, the last added first";

    // A listener that removes another during the call: the removed one is not called.
    log.clear();
    // Follower 2 was added last and is called first. It removes follower 1 before its turn, so the
    // list must look at its current members while it runs and not at a copy made beforehand.
    list.call (
        [&] (SuspendableListenerList<Follower>& l, Follower& f)
        {
            f.log.push_back (f.name);
            l.remove (&a);
        });
    EXPECT_EQ (log, std::vector<int>{2});
}

//==============================================================================
namespace
{
/** PNG bytes of a real image of the size, with its header's width and height then replaced. */
juce::MemoryBlock pngClaiming (juce::uint32 width, juce::uint32 height)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    auto block = out.getMemoryBlock();
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // In a PNG the width starts at byte 16 and the height at byte 20, each with its high byte
    // first; 8193 is written as 0, 0, 0x20, 1. The header's checksum is not renewed, so only a
    // claim of the true 4 x 3 leaves a file that still decodes.
    for (int i = 0; i < 4; ++i)
    {
        bytes[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
        bytes[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
    }
    return block;
}
} // namespace

TEST_F (SmallComponents, anImageFileClaimingAHugeSizeShowsTheEmptyImageAndAllocatesNothingLarge)
{
    const auto file = tempFile ("huge.png");
    ASSERT_TRUE (file.replaceWithData (pngClaiming (100000, 100000).getData(),
                                       pngClaiming (100000, 100000).getSize()));
    ManagedFile managed;

    // Declared outside the counted scope, so the view is still there for the checks that follow.
    std::unique_ptr<ImageComp> view;
    {
        // Covers both setting the file and building the view. The claimed pixels would need 100000
        // * 100000 * 4 bytes, about 40 GB, so a single allocation of 1 MiB or more would show that
        // the claim had been acted on.
        AllocationCounter counter;
        managed.setFile (file);
        view = std::make_unique<ImageComp> (managed);
        EXPECT_LT (counter.getLargest(), (std::size_t) (1 << 20));
    }
    EXPECT_FALSE (view->getImage().isValid());

    view->setSize (20, 10);
    // Without a valid image the component fills itself with the look's dark colour.
    EXPECT_PRED3 (isNear, colourAt (snapshot (*view), {10, 5}), BriskoLook::getInstance()->darkColour, 6);
}

TEST_F (SmallComponents, anImageFollowsItsFileAndIsDrawnStretched)
{
    const auto png = tempFile ("red.png");
    // Claiming the true size leaves the bytes unchanged, so this is a real, readable image.
    const auto block = pngClaiming (4, 3);
    ASSERT_TRUE (png.replaceWithData (block.getData(), block.getSize()));
    const auto text = tempFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not an image"));

    // Held by pointer, so the file can be destroyed before the view that follows it.
    auto managed = std::make_unique<ManagedFile>();
    ImageComp view (*managed);
    view.setSize (40, 30);
    EXPECT_FALSE (view.getImage().isValid());

    managed->setFile (png);
    // The view learns of the new file through the message queue, hence the wait. If the image
    // never arrives, the test stops here.
    ASSERT_TRUE (pumpUntil ([&] { return view.getImage().isValid(); }, 5000));
    EXPECT_EQ (view.getImage().getBounds(), juce::Rectangle<int> (0, 0, 4, 3));
    const auto image = snapshot (view);
    // The 4 x 3 image has to fill all 40 x 30 = 1200 pixels, with no border left.
    EXPECT_EQ (countPixelsNear (image, juce::Colours::red, image.getBounds(), 8), 40 * 30);

    // A file JUCE has no format for leaves the old image on show.
    managed->setFile (text);
    // Gives the view the chance to react, so that the old image is still there after the change
    // was handled and not merely before it.
    pumpMessages();
    EXPECT_TRUE (view.getImage().isValid());

    paintAndClickAfter (view, [&] { managed.reset(); });
}

//==============================================================================
namespace
{
// Takes the low 8 bits of each value and drops the rest. Callers therefore split larger numbers
// themselves, as in w >> 8 and w & 255.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1); // little-endian: the low byte comes first
    return block;
}

// The screen and the frame each claim a size of their own, so one can be small while the other is
// huge. Sizes are written low byte first. The extension placed before the frame has to be stepped
// over by a reader looking for the frame's size.
juce::MemoryBlock gifClaiming (int screenW, int screenH, int frameW, int frameH)
{
    return bytesOf ({'G',
                     'I',
                     'F',
                     '8',
                     '9',
                     'a',
                     screenW & 255,
                     screenW >> 8,
                     screenH & 255,
                     screenH >> 8,
                     0x80,
                     0,
                     0,
                     0,
                     0,
                     0,
                     255,
                     255,
                     255, // palette of two colours
                     '!',
                     0xf9,
                     4,
                     1,
                     0,
                     0,
                     0,
                     0, // an extension first
                     ',',
                     0,
                     0,
                     0,
                     0,
                     frameW & 255,
                     frameW >> 8,
                     frameH & 255,
                     frameH >> 8,
                     0,
                     2,
                     2,
                     0x44,
                     1,
                     0,
                     ';'});
}

// Holds a header without picture data, so a size can be read from it but no pixels. The height
// comes before the width, each with its high byte first; 65500 gives 0xff and 0xdc. The optional
// comment segment makes a reader skip something before it reaches the frame.
juce::MemoryBlock jpegClaiming (int w, int h, bool comment = true)
{
    auto block = bytesOf ({0xff, 0xd8});
    if (comment)
        block.append (bytesOf ({0xff, 0xfe, 0, 5, 'a', 'b', 'c'}).getData(), 7);
    // The number passed with the list has to equal its count of bytes, 14 here and 7 for the
    // comment; a larger one would read past the block.
    block.append (
        bytesOf ({0xff, 0xff, 0xc2, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0}).getData(),
        14);
    return block;
}
} // namespace

TEST (ImageHeader, readsTheClaimedSizeOfEveryDecodedFormatAndRefusesAboveTheLimit)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::Point<int> size; // (-1, -1): no readable header
        // Speaks of the claimed size only. The bare JPEG header counts as decodable here, although
        // decoding it gives an empty image for lack of data.
        bool decodable;
    };
    // Takes its block by value, so shortening it leaves the caller's bytes alone.
    const auto truncated = [] (juce::MemoryBlock b, size_t n)
    {
        b.setSize (n);
        return b;
    };
    // A side of 8192 is accepted and 8193 refused. A width beyond int is reported as the largest
    // int, and a zero width is read but refused. The cuts fall where the size is still incomplete:
    // 20 bytes of a PNG end before its height, and 14 bytes of the JPEG end 5 bytes into its frame
    // segment. A GIF is judged by its frame, so 60000 x 3 is reported and not the 2 x 2 screen.
    const Case cases[] = {
        {"png", pngClaiming (4, 3), {4, 3}, true},
        {"png at the limit", pngClaiming (8192, 1), {8192, 1}, true},
        {"png one above", pngClaiming (8193, 1), {8193, 1}, false},
        {"png 100000 square", pngClaiming (100000, 100000), {100000, 100000}, false},
        {"png beyond int", pngClaiming (0xffffffff, 2), {0x7fffffff, 2}, false},
        {"png of zero width", pngClaiming (0, 3), {0, 3}, false},
        {"png cut in its header", truncated (pngClaiming (4, 3), 20), {-1, -1}, false},
        {"gif", gifClaiming (2, 2, 2, 2), {2, 2}, true},
        {"gif frame larger than its screen", gifClaiming (2, 2, 60000, 3), {60000, 3}, false},
        {"gif cut before its frame", truncated (gifClaiming (2, 2, 2, 2), 24), {-1, -1}, false},
        {"jpeg", jpegClaiming (16, 8), {16, 8}, true},
        {"jpeg without segments before its frame", jpegClaiming (640, 480, false), {640, 480}, true},
        {"jpeg 65500 square", jpegClaiming (65500, 65500), {65500, 65500}, false},
        {"jpeg cut in its frame header", truncated (jpegClaiming (16, 8), 14), {-1, -1}, false},
        {"text", bytesOf ({'h', 'i'}), {-1, -1}, false},
        {"nothing", {}, {-1, -1}, false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto found = ImageHeader::readSize (c.bytes.getData(), c.bytes.getSize());
        // The negative size marks the cases in which no header can be read, which must give an
        // empty optional and not a size of zero.
        if (c.size.x < 0)
        {
            EXPECT_FALSE (found.has_value());
        }
        else
        {
            // Ends the test before the empty optional would be dereferenced.
            ASSERT_TRUE (found.has_value());
            EXPECT_EQ (juce::Point<int> (found->getWidth(), found->getHeight()), c.size);
        }

        EXPECT_EQ (ImageHeader::isDecodable (c.bytes.getData(), c.bytes.getSize()), c.decodable);
        // Decoding has to agree with the check above: bytes refused for their size give an empty
        // image.
        if (!c.decodable)
            EXPECT_FALSE (ImageHeader::decode (c.bytes.getData(), c.bytes.getSize()).isValid());
    }
}

TEST (ImageHeader, decodedImagesHaveTheirPixelsAndDamagedOnesAreEmpty)
{
    // RGB without alpha, as JPEG stores no transparency.
    juce::Image source (juce::Image::RGB, 6, 5, true);
    source.clear (source.getBounds(), juce::Colours::blue);
    juce::MemoryOutputStream jpegOut;
    juce::JPEGImageFormat().writeImageToStream (source, jpegOut);
    const auto jpeg = jpegOut.getMemoryBlock();

    auto damagedPng = pngClaiming (4, 3);
    // The signature, the chunk's length and name and its 13 bytes of content take 8 + 4 + 4 + 13 =
    // 29 bytes, so index 29 is the first byte of the checksum. Flipping one bit is certain to make
    // it wrong while the size stays readable.
    static_cast<juce::uint8*> (damagedPng.getData())[29] ^= 1; // the header's checksum

    auto cutPng = pngClaiming (4, 3);
    // The closing chunk of a PNG takes 12 bytes, so removing 20 also cuts into the chunk before
    // it.
    cutPng.setSize (cutPng.getSize() - 20);

    auto cutJpeg = jpeg;
    cutJpeg.setSize (jpeg.getSize() / 2);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::Point<int> size; // (0, 0): the empty image
        juce::Colour topLeft;
    };
    // The three damaged files claim harmless sizes, so they pass the size check and have to fail
    // in the decoder itself, which must then give the empty image and not a partly filled one.
    const Case cases[] = {
        {"png", pngClaiming (4, 3), {4, 3}, juce::Colours::red},
        {"jpeg", jpeg, {6, 5}, juce::Colours::blue},
        {"gif, its first pixel transparent", gifClaiming (2, 2, 2, 2), {2, 2}, juce::Colour()},
        {"png with a wrong checksum", damagedPng, {0, 0}, {}},
        {"png cut in its data", cutPng, {0, 0}, {}},
        {"jpeg header only", jpegClaiming (16, 8), {0, 0}, {}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = ImageHeader::decode (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), c.size);
        // An empty image has no pixel to read. The tolerance of 8 allows for the small colour
        // changes of JPEG compression.
        if (image.isValid())
            EXPECT_PRED3 (isNear, image.getPixelAt (0, 0), c.topLeft, 8);
    }

    // A cut JPEG keeps the rows that arrived or nothing, but never more than it claims.
    const auto partial = ImageHeader::decode (cutJpeg.getData(), cutJpeg.getSize());
    // Two outcomes are accepted, since how much of a cut JPEG is recovered is left to the decoder;
    // only a size other than 6 x 5 would be wrong.
    EXPECT_TRUE (!partial.isValid() || partial.getBounds() == juce::Rectangle<int> (0, 0, 6, 5));
}

TEST (ImageHeader, aGifFrameDecodesWithItsPaletteTransparencyAndInterlace)
{
    // 3 x 2, a palette of black, red, green, blue; index 0 transparent; codes of 3 bits written
    // least significant first: clear, 1, 2, 3, 1, 2, 3, end.
    const int codes[] = {4, 1, 2, 3, 1, 2, 3, 5};
    juce::MemoryBlock stream;
    int bit = 0;
    juce::uint8 current = 0;
    // Four palette colours use the codes 0 to 3, then come clear (4) and end (5), so the first
    // free table entry is 6.
    int codeSize = 3, next = 6;
    for (size_t i = 0; i < std::size (codes); ++i)
    {
        // Puts the code's bits into the current byte from the lowest upwards; bit & 7 is the place
        // within the byte, and a full byte is flushed after its eighth bit.
        for (int j = 0; j < codeSize; ++j, ++bit)
        {
            current |= (juce::uint8) (((codes[i] >> j) & 1) << (bit & 7));
            if ((bit & 7) == 7)
            {
                stream.append (&current, 1);
                current = 0;
            }
        }
        // Keeps the code width in step with the decoder's table. The first code after the clear
        // adds no entry, and each later one adds one: next goes from 6 to 7 and then to 8 at i =
        // 3, where 8 = 1 << 3 widens the codes to 4 bits. The remaining four codes, the end
        // included, are written with that width.
        if (i >= 2 && codes[i] != 5 && ++next == (1 << codeSize))
            ++codeSize;
    }
    // Four codes of 3 bits and four of 4 bits make 28 bits, so half a byte is still waiting after
    // the loop. Without this the end code would be lost.
    if ((bit & 7) != 0)
        stream.append (&current, 1);

    // With only two rows, interlacing visits row 0 and then row 1, the same as the plain order.
    // One stream and one expected picture therefore serve both runs, and only the flag differs.
    for (bool interlaced : {false, true})
    {
        SCOPED_TRACE (interlaced);
        // The list ends with the length of the data block, which has to match the stream appended
        // next: 4 bytes for the 28 bits.
        auto gif = bytesOf ({'G',
                             'I',
                             'F',
                             '8',
                             '9',
                             'a',
                             3,
                             0,
                             2,
                             0,
                             0x81,
                             0,
                             0,
                             0,
                             0,
                             0,
                             255,
                             0,
                             0,
                             0,
                             255,
                             0,
                             0,
                             0,
                             255,
                             '!',
                             0xf9,
                             4,
                             1,
                             0,
                             0,
                             0,
                             0,
                             ',',
                             0,
                             0,
                             0,
                             0,
                             3,
                             0,
                             2,
                             0,
                             interlaced ? 0x40 : 0,
                             2,
                             (int)stream.getSize()});
        gif.append (stream.getData(), stream.getSize());
        // The zero is an empty block that ends the picture data, and the semicolon closes the
        // file.
        gif.append (bytesOf ({0, ';'}).getData(), 2);

        const auto image = ImageHeader::decode (gif.getData(), gif.getSize());
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 3, 2));
        // One row stands for both, as the codes repeat 1, 2, 3. The green is spelled out because
        // juce::Colours::green is a darker one, with 128 in place of 255.
        const juce::Colour expected[] = {juce::Colours::red, juce::Colour (0, 255, 0), juce::Colours::blue};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ (image.getPixelAt (x, y), expected[x]) << x << "," << y;
    }
}
