/*
 * Drives the voice group views with simulated gestures, pixel checks and menu hooks: the chooser
 * that links a pad to a group, the meter that shows and drags the voice limit, and the row that
 * combines name, meter and fade. Views catch up with the model later, through messages or a
 * polling timer, so the tests pump messages before they look. The last test removes the group and
 * the link from under live views.
 */
#include "PadViewFixtures.h"
#include "VoiceGroupFakes.h"

#include "instrument/VoiceGroupList.h"
#include "instrument/VoiceGroupListItemGUI.h"
#include "instrument/VornVoiceGroupChooser.h"

#include <gtest/gtest.h>

using namespace padViewFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

/** A group of its own with three fake voices sounding on slots 1..3, limit 64. */
struct SoundingGroup
{
    SoundingGroup()
    {
        group->setVoiceLimit (64, false);
        group->prepare (512, 44100.0);
        source.ensurePoolSize();
        for (int slot = 1; slot <= 3; ++slot)
        {
            group->startVoiceOnNoteSlot (slot, nullptr, source);
            voices.add (fake (group->getVoiceOnSlot (slot)));
        }
    }

    // The group may already have been reset by a test, so it is checked first. The members are
    // then destroyed in reverse order, the group before the source.
    ~SoundingGroup()
    {
        if (group != nullptr)
            for (int slot = 1; slot <= 3; ++slot)
                group->releaseNoteSlot (slot);
    }

    void render() { group->renderVoiceGroup (64, 0, noTransport(), true); }

    FakeSource source{8}; // outlives the group, which hands its voices back
    std::unique_ptr<VoiceGroup> group = std::make_unique<VoiceGroup>();
    juce::Array<FakeVoice*> voices;
};

class VoiceGroupViewTest : public PadViewTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because it creates the view that is hidden here.
        // Hiding it leaves the panel to the components that the tests add.
        PadViewTest::SetUp();
        view->setVisible (false);
    }

    VoiceGroups& groups() { return resources().getVoiceGroups(); }
};
} // namespace

TEST_F (VoiceGroupViewTest, AChooserWithoutAGroupShowsItsIdDimmedAndNewMakesLinksAndUndoesAGroup)
{
    auto* pad = grid().getVornPad (0, 0);
    auto& link = pad->getVoiceGroupLink();
    // The link is emptied before the chooser is built, so the chooser starts without a row.
    link.setItem (nullptr, nullptr);

    VornVoiceGroupChooser chooser (link, "pad-voice-group");
    panel->addAndMakeVisible (chooser);
    chooser.setBounds (10, 10, 240, 30);
    EXPECT_EQ (chooser.getRow(), nullptr);
    EXPECT_EQ (chooser.getLinkButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));

    // The id, at half the white, right of the button; nothing at full white.
    const auto& look = *BriskoLook::getInstance();
    const auto image = snapshot (chooser);
    const juce::Rectangle<int> textArea (30, 0, 210, 30);
    // The dimmed text lies halfway between the base colour and white. The text area starts at 30,
    // where the square button ends, and is 240 - 30 = 210 wide.
    EXPECT_GT (
        countPixelsNear (image, look.baseColour.interpolatedWith (juce::Colours::white, 0.5f), textArea, 12),
        0);
    EXPECT_EQ (countPixelsNear (image, juce::Colours::white, textArea, 30), 0);

    std::vector<std::vector<MenuEntry>> menus;
    const auto answer = [&] (const juce::String& text)
    {
        // The text is captured by value because the hook outlives the call that made it, while
        // menus is captured by reference so that the entries reach the test.
        return [&menus, text] (juce::PopupMenu& m)
        {
            menus.push_back (menuEntries (m));
            for (auto& e : menus.back())
                if (e.text == text)
                    return e.id;
            // A text that no entry has gives 0, which a JUCE menu uses for nothing chosen.
            return 0;
        };
    };

    const int groupsBefore = groups().size();
    {
        ScopedHookAnswer<MenuHook> hook (VornVoiceGroupChooser::menuHook, answer ("new"));
        DesktopGesture gesture (*panel);
        gesture.click (chooser.getLinkButton(), {15, 15});
    }
    ASSERT_EQ (menus.size(), 1u);
    std::vector<juce::String> texts;
    for (auto& e : menus[0])
        if (!e.isSeparator)
        {
            texts.push_back (e.text);
            EXPECT_EQ (e.ticked, e.text == "none") << e.text;
        }
    // The menu lists one entry per group, then "none" and "new". With no group linked, "none" is
    // the one ticked.
    ASSERT_EQ ((int)texts.size(), groupsBefore + 2);
    EXPECT_EQ (texts[texts.size() - 2], "none");
    EXPECT_EQ (texts.back(), "new");

    ASSERT_EQ (groups().size(), groupsBefore + 1);
    auto* made = groups().getTypedItems().getLast();
    EXPECT_EQ (link.getTypedItem(), made);
    // The row for the new group appears only once messages have run, although the link itself
    // changes at once.
    pumpMessages();
    EXPECT_NE (dynamic_cast<VoiceGroupListItemGUI*> (chooser.getRow()), nullptr);
    EXPECT_EQ (panel->history.getUndoDescription(), "change voicegroup");

    // The linked group is ticked in the next menu.
    {
        ScopedHookAnswer<MenuHook> hook (VornVoiceGroupChooser::menuHook, answer (""));
        DesktopGesture gesture (*panel);
        gesture.click (chooser.getLinkButton(), {15, 15});
    }
    ASSERT_EQ (menus.size(), 2u);
    // Group entries use their index plus one as id, since 0 is taken by a dismissed menu. Only the
    // entry of the linked group may be ticked.
    for (auto& e : menus[1])
        if (!e.isSeparator)
            EXPECT_EQ (e.ticked, e.id == groups().indexOf (made) + 1) << e.text;

    // Making the group and linking it form a single undo step, so one undo has to take back both.
    ASSERT_TRUE (panel->history.undo());
    EXPECT_EQ (groups().size(), groupsBefore);
    EXPECT_EQ (link.getTypedItem(), nullptr);
    pumpMessages();
    EXPECT_EQ (chooser.getRow(), nullptr);
}

TEST_F (VoiceGroupViewTest, TheMeterReadsCountAndLimitAndFollowsTheVoicesAtItsNextTick)
{
    SoundingGroup sounding;
    VoiceRead meter (*sounding.group);
    panel->addAndMakeVisible (meter);
    meter.setBounds (10, 10, 30, 30);
    EXPECT_EQ (meter.getName(), "voiceread");

    // The text is refreshed by polling, so the test waits up to a second instead of reading it
    // right after construction.
    EXPECT_TRUE (pumpUntil ([&] { return meter.getShownText() == "3/64"; }, 1000)) << meter.getShownText();
    const auto& look = *BriskoLook::getInstance();
    const auto area = meter.getLocalBounds().reduced (6);
    // If each pixel inside the margin had the base colour, no text would have been drawn.
    EXPECT_LT (countPixelsNear (snapshot (meter), look.baseColour, area), area.getWidth() * area.getHeight());

    for (int slot = 1; slot <= 3; ++slot)
        sounding.group->releaseNoteSlot (slot);
    // The released voices leave the count in this render; without it the meter would stay at 3.
    sounding.render();
    ASSERT_EQ (sounding.group->getActiveVoiceCount(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return meter.getShownText() == "0/64"; }, 1000)) << meter.getShownText();
}

TEST_F (VoiceGroupViewTest,
        DraggingTheMeterSetsTheLimitWithinOneTo128WithoutAnUndoStepAndADoubleClickChokesAll)
{
    SoundingGroup sounding;
    VoiceRead meter (*sounding.group);
    panel->addAndMakeVisible (meter);
    meter.setBounds (100, 200, 30, 30);

    DesktopGesture gesture (*panel);
    gesture.press (meter, {15, 15});
    // Dragging up raises the limit. The distance is meant to run past the top of the range from
    // 64, and the drag down below is twice as long because it has to cross the whole range. Both
    // the limit in use and the stored number have to follow.
    gesture.dragBy (0, -800, 16);
    gesture.release();
    EXPECT_EQ (sounding.group->getVoiceLimit(), 128);
    EXPECT_EQ (sounding.group->getNumVoices(), 128);

    gesture.press (meter, {15, 15});
    gesture.dragBy (0, 1600, 16);
    gesture.release();
    EXPECT_EQ (sounding.group->getVoiceLimit(), 1);
    EXPECT_EQ (sounding.group->getNumVoices(), 1);
    EXPECT_FALSE (panel->history.canUndo());

    gesture.doubleClick (meter, {15, 15});
    for (auto* v : sounding.voices)
    {
        // Exactly one choke each also shows that dragging the limit down to 1 choked nothing,
        // since a lowered limit waits for the next start. Nothing has been rendered, so the voices
        // are still fading.
        EXPECT_EQ (v->chokes, 1);
        EXPECT_TRUE (v->isFading());
    }
}

TEST_F (VoiceGroupViewTest, TheRowPutsMeterAndFadeBetweenNameAndDelete)
{
    auto& group = *groups().getTypedItems().getFirst();
    // createComponent hands over ownership, so the result goes into a unique_ptr before the cast.
    std::unique_ptr<juce::Component> made (group.createComponent());
    auto* row = dynamic_cast<VoiceGroupListItemGUI*> (made.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getHeight(), 30);

    panel->addAndMakeVisible (*row);
    row->setBounds (0, 0, 300, 30);
    const auto& label = row->getNameLabel();
    // In a row 300 wide, five squares of 30 leave 150 for the name. It starts at 60 and ends at
    // 210, the meter takes 210 to 240 and the fade slider 240 to 270, which leaves the last square
    // for delete.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (60, 0, 300 - 5 * 30, 30));
    EXPECT_EQ (row->getMeter().getBounds(), juce::Rectangle<int> (label.getRight(), 0, 30, 30));
    EXPECT_EQ (row->getFadeSlider().getBounds(),
               juce::Rectangle<int> (row->getMeter().getRight(), 0, 30, 30));
    EXPECT_TRUE (overlappingChildren (*row).isEmpty()) << overlappingChildren (*row).joinIntoString (" ");
    EXPECT_TRUE (childrenOutsideParent (*row).isEmpty());
    // Compares addresses: the slider has to edit the group's own choke time, not a copy.
    EXPECT_EQ (row->getFadeSlider().getMainParameter(), &group.getChokeTime());
}

TEST_F (VoiceGroupViewTest, ViewsWhoseGroupOrLinkIsGoneDrawAndClickNothing)
{
    SoundingGroup sounding;
    auto row = std::make_unique<VoiceGroupListItemGUI> (*sounding.group);
    VoiceRead meter (*sounding.group);
    // Held by pointer so that the link can be destroyed while the chooser still exists.
    auto link = std::make_unique<AudioItemClientTyped<VoiceGroup>> (groups(), nullptr);
    link->setItem (groups().getTypedItems().getFirst(), nullptr);
    VornVoiceGroupChooser chooser (*link, "layer-voice-group");
    for (juce::Component* c :
         {static_cast<juce::Component*> (row.get()), static_cast<juce::Component*> (&meter),
          static_cast<juce::Component*> (&chooser)})
    {
        panel->addAndMakeVisible (*c);
        c->setSize (200, 30);
    }

    paintAndClickAfter (*row,
                        [&]
                        {
                            // The voices are released and rendered to their end before the group
                            // is destroyed, so none is playing when it goes.
                            for (int slot = 1; slot <= 3; ++slot)
                                sounding.group->releaseNoteSlot (slot);
                            sounding.render();
                            sounding.group.reset();
                        });
    // Waits two polling intervals so that the meter's timer runs with the group already gone.
    paintAndClickAfter (meter, [] { pumpMessages (2 * VoiceRead::pollMs); });
    // On a live group this would choke its voices; here it has to do nothing.
    HandlerGesture (meter).doubleClick ({10, 10});

    paintAndClickAfter (chooser, [&] { link.reset(); });
    // Answers with the id of the first group, so the click would make a link if the chooser still
    // had one.
    ScopedHookAnswer<MenuHook> hook (VornVoiceGroupChooser::menuHook, [] (juce::PopupMenu&) { return 1; });
    chooser.buttonClicked (&chooser.getLinkButton());
    // Delivers a menu result directly, as when a menu is answered after its link has gone.
    chooser.linkMenuResult (1);
    snapshot (chooser);
}
