/*
 * Drives the browser panel with simulated mouse and key input and checks its layout, its painting
 * and what reaches the browser behind it. The fixture shows a SortelleGUI on a panel 700 pixels
 * high, finds a control by its id and clicks its centre. Where an effect arrives by message or
 * through a search, a test calls pumpMessages or waitForSearch before it looks at the outcome. The
 * height constants repeat the panel's layout by hand, so a change to its row, bar or preview
 * height must be made here too.
 */
#include "BrowserViewFixtures.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/UIControllButton.h"
#include "Orbolib/gui/UIStateSource.h"
#include "Orbolib/tagger/FileList.h"
#include "Orbolib/tagger/ResultArea.h"
#include "Orbolib/tagger/SearchArea.h"
#include "Orbolib/tagger/SortelleGUI.h"
#include "Orbolib/tagger/TagGritGUI.h"
#include "Orbolib/tagger/TypeFilterListGUI.h"

namespace
{
// With the heights below, the result area is left 700 - 432 - 72 - 2 * 6 = 184 pixels, from y =
// 438 to y = 622, and the preview slot starts at y = 628.
constexpr int panelHeight = 700;
// Three rows of the search line and type filter plus the default 15 tag rows.
constexpr int searchHeight = 3 * 24 + 15 * 24;
constexpr int previewHeight = 72;
constexpr int barHeight = 6;

// One bright pixel is enough to raise the result, so thin text is measured by its strokes and not
// averaged away by the background. An image without pixels gives 0.
float brightestIn (const juce::Image& image)
{
    float brightest = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());
    return brightest;
}
} // namespace

class SortelleGUITest : public BrowserViewTest
{
protected:
    // The default width of 288 is twelve squares of 24 pixels. Tests get a plain reference, which
    // dangles once panel.deleteAllChildren has run.
    SortelleGUI& showPanel (int width = 288)
    {
        return show (new SortelleGUI (*browser), {0, 0, width, panelHeight});
    }

    juce::Component& child (SortelleGUI& gui, const juce::String& id)
    {
        auto* found = findById (gui, id);
        // ASSERT_NE would need a void function, so this is an EXPECT. A missing id is reported by
        // name and the panel itself is returned in its place, which keeps the reference valid
        // while the test goes on.
        EXPECT_NE (found, nullptr) << id;
        return found != nullptr ? *found : gui;
    }

    void clickCentre (juce::Component& c) { mouse().click (c, c.getLocalBounds().getCentre()); }
};

TEST_F (SortelleGUITest, theSearchLineSplitsTwelveRowsAsLaidDown)
{
    // The squares are shared out as 1 + 3 + 1 + 5 + 1 + 1, so the search box runs from 24 to 96
    // and the quality filter from 120 to 240. At this width each share is a whole number of pixels
    // and the bounds can be compared exactly.
    auto& gui = showPanel (12 * 24);
    auto& search = *gui.getSearchArea();
    ASSERT_EQ (search.getBounds(), juce::Rectangle<int> (0, 0, 288, searchHeight));

    struct Case
    {
        const char* id;
        int left, right;
    };
    for (const auto& c :
         {Case{"Refresh", 0, 24}, Case{"SearchBox", 24, 96}, Case{"ClearSearch", 96, 120},
          Case{"QualityFilter", 120, 240}, Case{"Unrated", 240, 264}, Case{"Random", 264, 288}})
    {
        const auto bounds = child (gui, c.id).getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.left, 0, c.right - c.left, 24)) << c.id;
    }

    EXPECT_EQ (search.getTypeFilter().getBounds(), juce::Rectangle<int> (0, 24, 288, 48));
    EXPECT_EQ (search.getTagGrid().getBounds(), juce::Rectangle<int> (0, 72, 288, 15 * 24));
    EXPECT_TRUE (childrenOutsideParent (search).isEmpty());
    EXPECT_TRUE (overlappingChildren (search).isEmpty());
}

TEST_F (SortelleGUITest, aNewPanelKnowsItsWidthBeforeAnyLayout)
{
    // The second item type adds a second square of 48 pixels, hence 96. The panel is neither shown
    // nor given bounds, so the minimum may not depend on a layout having run.
    browser->addType (std::make_unique<FixedItemTypeDescriptor> ("AIFF file", "aiff"), nullptr);
    SortelleGUI gui (*browser);
    EXPECT_EQ (gui.getMinimumWidth(), 2 * 48);
}

TEST_F (SortelleGUITest, theRowsStackWithInertBarsAndTheEmptySlotShowsTheVeiledBase)
{
    auto& gui = showPanel();
    auto* slot = gui.getPreviewSlot();
    ASSERT_NE (slot, nullptr);

    EXPECT_EQ (gui.getResultArea()->getBounds(),
               juce::Rectangle<int> (0, searchHeight + barHeight, 288,
                                     panelHeight - searchHeight - previewHeight - 2 * barHeight));
    EXPECT_EQ (slot->getBounds(), juce::Rectangle<int> (0, panelHeight - previewHeight, 288, previewHeight));
    ASSERT_EQ (gui.getNumBars(), 2);
    // Both bars are disabled yet still take their 6 pixels in the stack.
    EXPECT_FALSE (gui.getBar (0)->isEnabled());
    EXPECT_FALSE (gui.getBar (1)->isEnabled());
    EXPECT_EQ (gui.getMinimumWidth(), 48); // one item type, one square of the filter's height

    const auto* look = BriskoLook::getInstance();
    // The expected colour is mixed by hand: a dark layer at 0.75 alpha lets a quarter of the base
    // colour through. The empty slot must show this and not the plain base.
    const auto veiled = look->baseColour.overlaidWith (look->darkColour.withAlpha (0.75f));
    EXPECT_TRUE (isNear (colourAt (snapshot (gui), slot->getBounds().getCentre()), veiled));
}

TEST_F (SortelleGUITest, aPanelOpenedOnASearchShowsTheHintAndTypedTextIsWhite)
{
    // The search text is set before the panel exists. Opening the panel neither copies it into the
    // box nor clears it, so an empty box can stand beside the active search "kick" until the first
    // edit.
    browser->getSearchText().setName ("kick");
    auto& gui = showPanel();
    auto& box = gui.getSearchArea()->getSearchBox();

    EXPECT_TRUE (box.isEmpty());
    EXPECT_EQ (browser->getSearchText().getName(), "kick");

    // The hint is light grey, never the white of typed text.
    const float hint = brightestIn (snapshot (box));
    EXPECT_GT (hint, 0.4f);
    EXPECT_LT (hint, 0.8f);

    // Passing false sends no change notification, so "snare" is painted but does not become the
    // search text.
    box.setText ("snare", false);
    EXPECT_GT (brightestIn (snapshot (box)), 0.9f);
    EXPECT_EQ (browser->getSearchText().getName(), "kick");
}

TEST_F (SortelleGUITest, everyEditSetsTheSearchTextAndClearEmptiesItOnce)
{
    addSampleRow ("kick.wav");
    addSampleRow ("snare.wav");
    search();
    auto& gui = showPanel();
    auto& box = gui.getSearchArea()->getSearchBox();
    // The counter is attached after the first search and after the panel is built, so it counts
    // the edits alone. Each take gives the changes since the one before: 2 for the two letters
    // with nothing added by Return, 1 for the first clear, 0 for a clear of an empty box.
    ChangeCounter changes (browser->getSearchText());

    mouse().key (box, juce::KeyPress ('k', {}, 'k'));
    pumpMessages();
    EXPECT_EQ (browser->getSearchText().getName(), "k");
    mouse().key (box, juce::KeyPress ('i', {}, 'i'));
    pumpMessages();
    EXPECT_EQ (browser->getSearchText().getName(), "ki");
    mouse().key (box, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (changes.take(), 2);

    // "ki" occurs in kick.wav and not in snare.wav, which leaves one row.
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 1);

    auto& clear = child (gui, "ClearSearch");
    clickCentre (clear);
    pumpMessages();
    EXPECT_TRUE (box.isEmpty());
    EXPECT_EQ (browser->getSearchText().getName(), "");
    EXPECT_EQ (changes.take(), 1);

    clickCentre (clear);
    pumpMessages();
    EXPECT_EQ (changes.take(), 0);
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 2);
}

TEST_F (SortelleGUITest, theRefreshButtonSearchesAgain)
{
    auto& gui = showPanel();
    // The row is added behind the open panel, so the list stays at 0 until something searches. The
    // button has to search although the search text is unchanged.
    addSampleRow ("late.wav");
    EXPECT_EQ (results().getNumRows(), 0);

    clickCentre (child (gui, "Refresh"));
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 1);
}

TEST_F (SortelleGUITest, aReleaseOnTheRatingSliderRecountsTheTags)
{
    auto& gui = showPanel();
    // Messages left over from opening the panel are handled before the counter is attached.
    // Otherwise a recount they cause could be put down to the first click.
    pumpMessages();
    ChangeCounter recounts (browser->getTagGrid().getCurrentCounts());
    auto& area = *gui.getResultArea();

    clickCentre (area.getAutoListenToggle());
    EXPECT_EQ (recounts.take(), 0);

    // A click in the middle both moves the value above 0 and recounts on release. A recount for
    // the value change on top of the one for the release would make this 2.
    clickCentre (area.getRatingSlider());
    EXPECT_EQ (recounts.take(), 1);
    EXPECT_GT (browser->getQualityParameter().getValue(), 0.0);
}

TEST_F (SortelleGUITest, hidingThePreviewGivesTheResultAreaTheSlotAndItsBar)
{
    auto& gui = showPanel();
    auto* slot = gui.getPreviewSlot();
    auto& results = *gui.getResultArea();
    const int before = results.getHeight();
    auto& toggle = results.getPreviewToggle();

    clickCentre (toggle);
    EXPECT_FALSE (slot->isVisible());
    // The slot and the bar above it go together: 184 + 72 + 6 = 262 pixels, which takes the result
    // area down to the panel's bottom edge.
    EXPECT_EQ (results.getHeight(), before + previewHeight + barHeight);
    EXPECT_EQ (results.getBottom(), panelHeight);

    clickCentre (toggle);
    EXPECT_TRUE (slot->isVisible());
    EXPECT_EQ (results.getHeight(), before);
}

TEST_F (SortelleGUITest, aHiddenPreviewStaysHiddenWhenThePanelIsBuiltAgain)
{
    struct Editor : juce::Component, UIStateSource
    {
        // The state element belongs to the editor and is only lent out, so it outlives the first
        // panel and is there for the second to read.
        juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
        juce::XmlElement uiState{"uistate"};
    };
    auto& editor = show (new Editor(), panel.getLocalBounds());

    auto open = [this, &editor]
    {
        // A JUCE parent does not own its children, so the unique_ptr can delete the panel while
        // the editor stays. The Component destructor takes it out of its parent.
        auto* gui = new SortelleGUI (*browser);
        editor.addAndMakeVisible (gui);
        gui->setBounds (0, 0, 288, panelHeight);
        return std::unique_ptr<SortelleGUI> (gui);
    };

    auto first = open();
    clickCentre (first->getResultArea()->getPreviewToggle());
    ASSERT_FALSE (first->getPreviewSlot()->isVisible());
    const int tall = first->getResultArea()->getHeight();
    first.reset();

    auto again = open();
    EXPECT_FALSE (again->getPreviewSlot()->isVisible());
    EXPECT_EQ (again->getResultArea()->getHeight(), tall);
}

TEST_F (SortelleGUITest, thePreviewChangesWithTheCurrentItemNotWithEveryArrivingRow)
{
    addSampleRow ("kick.wav");
    addSampleRow ("snare.wav");
    search();
    auto& gui = showPanel();
    auto* slot = gui.getPreviewSlot();
    EXPECT_EQ (slot->getNumChildComponents(), 0);

    results().clickRow (0, {});
    pumpMessages();
    ASSERT_EQ (previewHandler.made, 1);
    // A SafePointer turns null when its component is deleted. That is how the test later tells a
    // destroyed preview from one merely taken out of the slot.
    juce::Component::SafePointer<juce::Component> first (previewHandler.last.getComponent());
    EXPECT_EQ (slot->getChildComponent (0), first.getComponent());
    EXPECT_EQ (first->getBounds(), slot->getLocalBounds());

    // Every row of a refresh sends a change message; a preview pad pressed meanwhile must stay.
    results().refreshSearch (results().getSearchTagIds());
    waitForSearch();
    EXPECT_EQ (previewHandler.made, 1);
    EXPECT_EQ (slot->getChildComponent (0), first.getComponent());

    results().clickRow (1, {});
    pumpMessages();
    EXPECT_EQ (previewHandler.made, 2);
    EXPECT_EQ (first.getComponent(), nullptr);
    juce::Component::SafePointer<juce::Component> second (previewHandler.last.getComponent());

    // The current result goes: the slot keeps what it shows.
    search();
    EXPECT_EQ (results().getCurrentItem(), nullptr);
    EXPECT_EQ (slot->getChildComponent (0), second.getComponent());

    // A new item counts as another, wherever it was made.
    results().clickRow (1, {});
    pumpMessages();
    EXPECT_EQ (previewHandler.made, 3);
    EXPECT_EQ (slot->getNumChildComponents(), 1);
}

TEST_F (SortelleGUITest, theAddChooserHandsItsPathsInOrderUntaggedAndACancelAddsNothing)
{
    const auto a = makeSample ("a.wav");
    const auto b = makeSample ("b.wav");
    browser->getTagGrid().getSelectedTags().addToSelection (2);
    waitForSearch();

    juce::Array<juce::File> answer{b, a};
    juce::StringArray asked;
    // The lambda holds answer by reference, so the assignments further down change what the next
    // click is given. An empty array plays the part of a cancelled dialog.
    ScopedHookAnswer<ResultArea::AddFilesChooser> chooser (
        ResultArea::addFilesChooser,
        [&] (const juce::String& title, const juce::File& start, const juce::String& wildcard)
        {
            asked.add (title + "|" + start.getFullPathName() + "|" + wildcard);
            return answer;
        });

    auto& gui = showPanel();
    clickCentre (gui.getResultArea()->getAddButton());

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    EXPECT_EQ (asked, juce::StringArray ("add files|" + home + "|" +
                                         AudioFormatManagerEx::getInstance()->getWildcardForAllFormats()));
    // Stored in the order chosen.
    EXPECT_EQ (storedNames().joinIntoString (","), "b.wav,a.wav");
    // No tags given: the grid's selection is linked.
    EXPECT_EQ (SideConnection (defaultDb()).rows ("SELECT DISTINCT tag FROM tags_files"),
               juce::StringArray ("2"));

    answer.clear();
    clickCentre (gui.getResultArea()->getAddButton());
    EXPECT_EQ (asked.size(), 2);
    EXPECT_EQ (storedNames().size(), 2);

    // A chosen folder brings the audio files under it.
    const auto folder = makeSample ("kit/deep/c.wav").getParentDirectory().getParentDirectory();
    answer = {folder};
    clickCentre (gui.getResultArea()->getAddButton());
    EXPECT_EQ (storedNames().joinIntoString (","), "b.wav,a.wav,c.wav");
}

TEST_F (SortelleGUITest, filesChosenWhileThePanelClosesAreStillAdded)
{
    const auto a = makeSample ("a.wav");
    auto& gui = showPanel();
    // After the click gui is a dangling reference, so the test asks this pointer instead. The add
    // has to reach the database without touching the panel or its result area, both deleted inside
    // the chooser.
    juce::Component::SafePointer<SortelleGUI> shown (&gui);

    // The native chooser runs a modal loop, in which the editor may close.
    ScopedHookAnswer<ResultArea::AddFilesChooser> chooser (
        ResultArea::addFilesChooser, [&] (const juce::String&, const juce::File&, const juce::String&)
        {
            panel.deleteAllChildren();
            return juce::Array<juce::File>{a};
        });

    clickCentre (gui.getResultArea()->getAddButton());
    EXPECT_EQ (shown.getComponent(), nullptr);
    EXPECT_EQ (storedNames(), juce::StringArray ("a.wav"));
}

TEST_F (SortelleGUITest, aPanelOutlivingItsBrowserPaintsAndIgnoresEveryGesture)
{
    addSampleRow ("kick.wav");
    search();
    ScopedHookAnswer<ResultArea::AddFilesChooser> chooser (
        ResultArea::addFilesChooser, [this] (const juce::String&, const juce::File&, const juce::String&)
        { return juce::Array<juce::File>{makeSample ("late.wav")}; });

    auto& gui = showPanel();
    results().clickRow (0, {});
    pumpMessages();

    // The browser goes while the panel still has a current item and a preview. The chooser hook
    // returns a real file, so the AddItems click below would have something to add if it got that
    // far.
    paintAndClickAfter (gui, [this] { browser.reset(); });

    for (auto* id : {"Refresh", "ClearSearch", "AddItems", "QualityFilter", "Random"})
        clickCentre (child (gui, id));
    mouse().key (gui.getSearchArea()->getSearchBox(), juce::KeyPress ('x', {}, 'x'));
    pumpMessages();
    // The callback is run by hand with a null source, so it may use neither the source nor the
    // browser that is gone.
    gui.changeListenerCallback (nullptr);
    snapshot (gui);
    EXPECT_EQ (gui.getMinimumWidth(), 48);

    panel.deleteAllChildren();
}
