/*
 * Drives the layer editor, its sampler settings row, the classic parameters row and the pad editor
 * with real layouts, clicks and menus, and compares bounds, colours, selection and undo steps with
 * fixed values. Most tests put a layer on the first pad, show an editor for it in the fixture's
 * panel and pump messages until the editor has caught up with the change. Menus are answered
 * through static hooks, so no popup waits for a user. Some tests free the layer, sound or pad
 * under a living editor, by emptying the undo history or dropping the frame and then sweeping the
 * deferred deletions.
 */
#include "PadViewFixtures.h"
#include "fx/ChainTestTypes.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include "instrument/ClassicParametersEditor.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SamplerSoundSourceProviderUI.h"
#include "instrument/SoundSetupLayerEditor.h"
#include "instrument/VornPadEditor.h"
#include "instrument/VornVoiceGroupChooser.h"

#include "Orbolib/audiodata/AudioPartGUI.h"
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/fx/MultiFxChainUI.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/ModulationSourceListGUI.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/UIStateSource.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace padViewFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

/** A layer editor 300 wide in the panel, over a layer of the first pad. */
class LayerEditorTest : public PanelEditorTest<SoundSetupLayerEditor>
{
protected:
    VornPad& pad() { return *grid().getVornPad (0, 0); }

    // Each call adds one more layer to the same pad, so layers pile up within a test; without a
    // sound the layer gets a null one.
    SoundSetup& makeLayer (bool withSound, const juce::String& name = "kick")
    {
        auto& l = addLayer (pad(), withSound ? addSound (4800) : nullptr);
        l.setName (name);
        return l;
    }

    // Sets only the width and keeps the height the editor chose for itself. The editor is owned by
    // the fixture, so the returned reference ends with the next call or with a reset of the
    // member.
    SoundSetupLayerEditor& show (SoundSetup& l)
    {
        editor = std::make_unique<SoundSetupLayerEditor> (l);
        panel->addAndMakeVisible (*editor);
        editor->setBounds (10, 10, 300, editor->getHeight());
        return *editor;
    }

    // The layer must already be in a list, since the selection belongs to that list and not to the
    // layer.
    static void select (SoundSetup& l) { l.getList()->getSelection().selectOnly (&l); }
};

/** The row of the item somewhere inside the component, or null. */
AudioItemComp* rowOf (juce::Component& inside, AudioItem& item)
{
    // Depth first: a child is tested before its own children are searched, and items are matched
    // by address, so two effects of the same type are told apart.
    for (auto* child : inside.getChildren())
    {
        if (auto* row = dynamic_cast<AudioItemComp*> (child); row != nullptr && row->getAudioItem() == &item)
            return row;
        if (auto* found = rowOf (*child, item))
            return found;
    }
    return nullptr;
}

// Half the brightness of (82, 81, 80), so roughly (41, 40, 40), laid on at three quarters opacity.
const juce::Colour veil = juce::Colour (82, 81, 80).withMultipliedBrightness (0.5f).withAlpha (0.75f);
} // namespace

// Pins the editor's whole vertical layout, first collapsed, then expanded, then with an emptied
// chain row, so a change to one gap or height shows up here as a sum that no longer fits.
TEST_F (LayerEditorTest, UnselectedItIsSixtyHighAndVeiledSelectedItShowsItsRowsWithoutGapsForEmptyChains)
{
    auto& l = makeLayer (false);
    // The collapsed height holds only for an unselected layer, so the selection is cleared before
    // the editor is built.
    pad().getLayers().getSelection().deselectAll();
    auto& e = show (l);

    EXPECT_EQ (e.getHeight(), 60);
    for (juce::Component* hidden :
         std::initializer_list<juce::Component*>{&e.getVoiceChainEditor(), &e.getLayerChainEditor(),
                                                 &e.getSourcesList(), &e.getConnectionsList()})
        EXPECT_FALSE (hidden->isVisible());
    ASSERT_NE (e.getSamplerSettingsEditor(), nullptr);
    // The sampler row takes the lower 36 of the 60 pixels, under a 24 pixel strip.
    EXPECT_EQ (e.getSamplerSettingsEditor()->getBounds(), juce::Rectangle<int> (0, 24, 300, 36));

    // The soundless sampler row between its squares and the lock, under the veil.
    const auto& look = *BriskoLook::getInstance();
    const auto row = look.darkColour.interpolatedWith (look.lightColour, 0.5f);
    const auto image = snapshot (e);
    // Point (200, 42) lies 18 pixels down the 36 pixel row, at its middle. Mixing in three
    // quarters of the opaque veil equals drawing it at 0.75 alpha: a channel of 100 under a veil
    // of 40 comes out at 55. The tolerance of 8 absorbs rounding.
    EXPECT_TRUE (isNear (colourAt (image, {200, 42}), row.interpolatedWith (veil.withAlpha (1.0f), 0.75f), 8))
        << colourAt (image, {200, 42}).toString();

    select (l);
    // The expansion may come with a later message, so it is awaited; a timeout is not checked here
    // because the expectations below then fail.
    pumpUntil ([&] { return e.getHeight() > 60; }, 2000);
    for (juce::Component* shown :
         std::initializer_list<juce::Component*>{&e.getVoiceChainEditor(), &e.getLayerChainEditor(),
                                                 &e.getSourcesList(), &e.getConnectionsList()})
        EXPECT_TRUE (shown->isVisible());

    const int hSources = e.getSourcesList().getHeight();
    const int hConnections = e.getConnectionsList().getHeight();
    const int hVoice = e.getVoiceChainEditor().getHeight();
    const int hLayer = e.getLayerChainEditor().getHeight();
    // With both chains showing, the 25 is the gap of 5 above the voice chain plus 20 below the
    // bottom row of 24, and each chain that has a height adds a gap of 5 after itself.
    EXPECT_EQ (e.getHeight(), 60 + hSources + hConnections + hVoice + hLayer + 24 + 25 +
                                  (hVoice > 0 ? 5 : 0) + (hLayer > 0 ? 5 : 0));
    EXPECT_EQ (e.getVoiceChainEditor().getY(), 60 + hSources + hConnections + 5);
    // The 280 pixels between the margins are split in thirds of 93, rounded down: the chooser
    // takes two less the gap, 181 wide from 10 to 191, and the output button one, from 196 to 289.
    EXPECT_EQ (e.getVoiceGroupChooser().getBounds(),
               juce::Rectangle<int> (10, e.getLayerChainEditor().getBottom() + 5, 2 * (280 / 3) - 5, 24));
    EXPECT_EQ (e.getOutputButton().getBounds(),
               juce::Rectangle<int> (e.getVoiceGroupChooser().getRight() + 5, e.getVoiceGroupChooser().getY(),
                                     93, 24));

    // A chain row of no height leaves no gap after it (a row that keeps the height it is given).
    e.getVoiceChainEditor().setMaxHeight (0);
    // No messages are pumped after this, so the editor has to lay itself out again within the
    // resize call for the next two expectations to hold.
    e.getVoiceChainEditor().setSize (280, 0);
    EXPECT_EQ (e.getLayerChainEditor().getY(), e.getVoiceChainEditor().getY());
    EXPECT_EQ (e.getHeight(), 60 + hSources + hConnections + hLayer + 24 + 25 + (hLayer > 0 ? 5 : 0));

    // Selected: no veil over the sampler row.
    EXPECT_TRUE (isNear (colourAt (snapshot (e), {200, 42}), row, 8));
}

// Follows a change of height from a chain inside the editor up to the editor's own height and down
// to the rows below the chain.
TEST_F (LayerEditorTest, AnEffectAddedToTheVoiceChainGrowsTheEditor)
{
    ensureTestEffects();
    auto& l = makeLayer (true);
    select (l);
    auto& e = show (l);
    // The condition is never true, so this simply runs messages for 100 ms and lets the layout
    // settle before the heights are measured.
    pumpUntil ([] { return false; }, 100);
    const int before = e.getHeight();
    const int chainBefore = e.getVoiceChainEditor().getHeight();

    auto* element = makeElement ("TestCurve");
    ASSERT_NE (element, nullptr);
    {
        // The effect joins the chain under the callback lock, and the inner scope gives the lock
        // back before messages are pumped.
        const juce::ScopedLock sl (frame->getCallbackLock());
        element->moveToList (&l.getVoiceFX(), -1, nullptr);
    }
    pumpUntil ([&] { return e.getVoiceChainEditor().getHeight() > chainBefore; }, 2000);

    const int grown = e.getVoiceChainEditor().getHeight() - chainBefore;
    EXPECT_GT (grown, 0);
    // The editor grows by exactly what the chain grew. That needs a chain that had some height
    // before: starting from 0, the gap of 5 after it would be added too.
    EXPECT_EQ (e.getHeight(), before + grown);
    EXPECT_EQ (e.getLayerChainEditor().getY(), e.getVoiceChainEditor().getBottom() + 5);
}

// Counts menus by kind for one right click per case, so that a click which is handled by a row and
// again by its parent shows up as one menu too many.
TEST_F (LayerEditorTest, OnePopupClickOpensOneMenuTheWaveformsOnItsWaveformTheLayersElsewhereNoneOnASlider)
{
    struct Case
    {
        // Names the case in failure messages and also picks the click target below, so a renamed
        // case needs its branch renamed as well; a name without a branch clicks the name label.
        const char* where;
        bool withSound;
        int layerMenus;
        int waveformMenus;
        int otherRowMenus; // the menu of a row inside the editor (an effect in a chain)
    };
    const Case cases[] = {
        {"name", true, 1, 0, 0},
        {"waveform", true, 0, 1, 0},
        {"soundless row", false, 1, 0, 0},
        {"predelay slider", true, 0, 0, 0},
        {"effect in the voice chain", true, 0, 0, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Held as a juce::String so that the comparisons below compare text, not the addresses of
        // two literals.
        const juce::String where (c.where);
        auto& l = makeLayer (c.withSound);
        CurveElement* effect = nullptr;
        if (where == "effect in the voice chain")
        {
            effect = makeElement ("TestCurve");
            ASSERT_NE (effect, nullptr);
            {
                const juce::ScopedLock sl (frame->getCallbackLock());
                effect->moveToList (&l.getVoiceFX(), -1, nullptr);
            }
            // Only this case selects the layer: the voice chain is hidden while the layer is
            // unselected, and its effect row could not be clicked.
            select (l);
        }
        auto& e = show (l);

        std::vector<std::vector<MenuEntry>> layerMenus;
        int otherRowMenus = 0;
        int waveformMenus = 0;
        // The layer editor and the effect rows share this one hook, so the menu's entries tell
        // them apart: a menu with a "duplicate layer" entry is the layer's, and any other counts
        // as another row's. Returning 0 answers as if the menu had been dismissed, so nothing is
        // changed by the click.
        ScopedHookAnswer<MenuHook> rows (AudioItemComp::menuHook,
                                         [&] (juce::PopupMenu& m)
                                         {
                                             const auto entries = menuEntries (m);
                                             const bool layerMenu =
                                                 std::any_of (entries.begin(), entries.end(), [] (auto& entry)
                                                              { return entry.text == "duplicate layer"; });
                                             if (layerMenu)
                                                 layerMenus.push_back (entries);
                                             else
                                                 ++otherRowMenus;
                                             return 0;
                                         });
        ScopedHookAnswer<MenuHook> waves (AudioPartGUI::menuHook,
                                          [&] (juce::PopupMenu&)
                                          {
                                              ++waveformMenus;
                                              return 0;
                                          });
        // Answered but not counted: the slider case asks only that neither the layer nor the
        // waveform nor another row opens a menu as well.
        ScopedHookAnswer<MenuHook> sliders (ParameterSlider::menuHook, [] (juce::PopupMenu&) { return 0; });

        auto* settings = dynamic_cast<SamplerSoundSourceProviderUI*> (e.getSamplerSettingsEditor());
        ASSERT_NE (settings, nullptr);
        juce::Component* target = &e.getNameLabel();
        juce::Point<int> at = target->getLocalBounds().getCentre();
        if (where == "waveform")
        {
            ASSERT_NE (settings->getWaveform(), nullptr);
            target = settings->getWaveform();
            at = target->getLocalBounds().getCentre();
        }
        else if (where == "soundless row")
        {
            // Without a sound there is no waveform to take the click, so the middle of the
            // settings row itself is clicked and the layer's menu is expected.
            EXPECT_EQ (settings->getWaveform(), nullptr);
            target = settings;
            at = {settings->getWidth() / 2, settings->getHeight() / 2};
        }
        else if (where == "predelay slider")
        {
            target = e.getPredelaySlider();
            at = target->getLocalBounds().getCentre();
        }
        else if (effect != nullptr)
        {
            AudioItemComp* effectRow = nullptr;
            // The condition also stores the row it finds, so the pointer is ready once the wait
            // ends and still null if it timed out.
            pumpUntil ([&] { return (effectRow = rowOf (e.getVoiceChainEditor(), *effect)) != nullptr; }, 2000);
            ASSERT_NE (effectRow, nullptr);
            target = &effectRow->getNameLabel();
            at = target->getLocalBounds().getCentre();
        }

        DesktopGesture gesture (*panel);
        gesture.click (*target, at, right);

        EXPECT_EQ ((int)layerMenus.size(), c.layerMenus);
        EXPECT_EQ (waveformMenus, c.waveformMenus);
        EXPECT_EQ (otherRowMenus, c.otherRowMenus);
        if (!layerMenus.empty())
        {
            // The layer's menu holds this single entry; a further entry added to it fails here.
            ASSERT_EQ (layerMenus[0].size(), 1u);
            EXPECT_EQ (layerMenus[0][0].id, SoundSetupLayerEditor::duplicateLayerId);
            EXPECT_EQ (layerMenus[0][0].text, "duplicate layer");
        }
        // Takes the editor away while this round's hooks are still in place; the layer stays in
        // the pad for the following rounds.
        editor.reset();
    }
}

// The clicks land on the waveform, a child deep inside the editor, and must still reach the
// selection of the layer list.
TEST_F (LayerEditorTest, AClickOnTheSamplerSettingsSelectsTheLayerAloneAndShiftAddsIt)
{
    auto& first = makeLayer (true, "kick");
    auto& second = makeLayer (true, "snare");
    // The other layer starts as the selected one, so the shift click has something to add to and
    // the plain click something to deselect.
    select (first);
    auto& e = show (second);
    auto* settings = dynamic_cast<SamplerSoundSourceProviderUI*> (e.getSamplerSettingsEditor());
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (settings->getWaveform(), nullptr);

    DesktopGesture gesture (*panel);
    // Shift comes first: it leaves both layers selected, from which the plain click below has to
    // get back to one.
    gesture.click (*settings->getWaveform(), {10, 10}, left | shift);
    auto& selection = pad().getLayers().getSelection();
    EXPECT_TRUE (selection.isSelected (&first));
    EXPECT_TRUE (selection.isSelected (&second));

    gesture.click (*settings->getWaveform(), {10, 10});
    EXPECT_FALSE (selection.isSelected (&first));
    EXPECT_TRUE (selection.isSelected (&second));
    pumpUntil ([&] { return e.getHeight() > 60; }, 2000);
    EXPECT_TRUE (e.getVoiceChainEditor().isVisible()) << "selected, it expands";
}

// The copy must land at index 2, behind "snare", and not next to its original at index 0.
TEST_F (LayerEditorTest, DuplicateLayerAppendsACopyAtTheEndInOneStep)
{
    auto& first = makeLayer (true, "kick");
    makeLayer (true, "snare");
    auto& e = show (first);
    auto& layers = pad().getLayers();
    ASSERT_EQ (layers.size(), 2);

    e.layerMenuResult (SoundSetupLayerEditor::duplicateLayerId);

    ASSERT_EQ (layers.size(), 3);
    EXPECT_EQ (layers.getItem (2)->getName(), "kick copy");
    EXPECT_EQ (panel->history.getUndoDescription(), "duplicate layer");
    // One undo step takes the copy away again, and the two layers made during setup stay, as they
    // are not part of this history.
    EXPECT_EQ (panel->undoAll(), 1);
    EXPECT_EQ (layers.size(), 2);

    // 0 is what a JUCE popup menu returns when it is closed without a choice.
    e.layerMenuResult (0);
    EXPECT_EQ (layers.size(), 2) << "a dismissed menu changes nothing";
}

TEST_F (LayerEditorTest, AnEditorWhoseLayerIsGoneDrawsAndClicksNothing)
{
    auto& l = makeLayer (true);
    select (l);
    auto& e = show (l);

    // Any menu with entries is answered with "duplicate layer", so an editor that still offered
    // its menu would be told to copy a layer that no longer exists; the empty list checked below
    // shows that no copy was made.
    ScopedHookAnswer<MenuHook> rows (
        AudioItemComp::menuHook, [] (juce::PopupMenu& m)
        { return m.getNumItems() > 0 ? SoundSetupLayerEditor::duplicateLayerId : 0; });
    paintAndClickAfter (
        e,
        [&]
        {
            // Three steps are needed to free the layer: the removal goes through the history,
            // which could still bring it back, clearing the history gives that up, and the sweep
            // carries out the deferred deletion.
            l.removeToTrash (&panel->history);
            panel->history.clearHistory();
            DeferredDeleter::getInstance()->sweep();
        },
        right);
    EXPECT_EQ (e.getLayer(), nullptr);
    EXPECT_EQ (pad().getLayers().size(), 0);
    // The layer was selected when it went, yet without a layer the editor falls back to the
    // collapsed height.
    e.updateHeight();
    EXPECT_EQ (e.getHeight(), 60);
}

// The settings row stands alone here, without a layer editor around it, and has to outlast the
// sound it draws.
TEST_F (LayerEditorTest, ASoundFreedUnderALiveSettingsRowGetsNoMouseEvent)
{
    auto& l = makeLayer (true);
    auto* settings = dynamic_cast<SamplerSoundSourceProvider*> (&l.getProvider());
    ASSERT_NE (settings, nullptr);
    auto* sound = settings->getSound();
    ASSERT_NE (sound, nullptr);

    SamplerSoundSourceProviderUI row (*settings);
    panel->addAndMakeVisible (row);
    row.setBounds (10, 10, 300, 36);
    ASSERT_NE (row.getWaveform(), nullptr);
    // In a row of 300 by 36 the last control is a square at the right end, 300 - 36 = 264, and the
    // waveform fills what lies between 4 * 36 = 144 and 264, which is 120 wide.
    EXPECT_EQ (row.getControl (4)->getBounds(), juce::Rectangle<int> (264, 0, 36, 36));
    EXPECT_EQ (row.getWaveform()->getBounds(), juce::Rectangle<int> (144, 0, 120, 36));

    // The history lets the sound go; the row keeps its waveform.
    sound->removeToTrash (&panel->history);
    panel->history.clearHistory();
    // From here on the waveform component refers to a sound that has been let go, so hovering,
    // clicking, the right click and the drawing below all have to manage without it.
    DeferredDeleter::getInstance()->sweep();

    ScopedHookAnswer<MenuHook> waves (AudioPartGUI::menuHook, [] (juce::PopupMenu&) { return 0; });
    DesktopGesture gesture (*panel);
    auto* waveform = row.getWaveform();
    ASSERT_NE (waveform, nullptr);
    gesture.moveTo (*waveform, {10, 10});
    gesture.click (*waveform, {20, 10});
    gesture.click (*waveform, {20, 10}, right);
    snapshot (row);
}

// Swaps the provider's sound under a living row, first for another sound and then for none, and
// expects the row to follow both times.
TEST_F (LayerEditorTest, TheSettingsRowFollowsItsProvidersSoundAndWithoutOneShowsNoWaveform)
{
    auto& l = makeLayer (true);
    auto* settings = dynamic_cast<SamplerSoundSourceProvider*> (&l.getProvider());
    ASSERT_NE (settings, nullptr);
    auto* other = addSound (2400);

    SamplerSoundSourceProviderUI row (*settings);
    panel->addAndMakeVisible (row);
    row.setBounds (10, 10, 300, 36);

    // The null pointer is cast because both entries of the braced list need the same type for the
    // loop to deduce it.
    for (auto* sound : {other, static_cast<BriskoSound*> (nullptr)})
    {
        SCOPED_TRACE (sound != nullptr ? "another sound" : "none");
        {
            const juce::ScopedLock sl (frame->getCallbackLock());
            settings->getSoundClient().setItem (sound, nullptr);
        }
        pumpUntil ([&]
                   {
                       // Comparing the slot matters for the second sound: the old waveform is not
                       // null either, so its mere presence would end the wait too early.
                       auto* shown = row.getWaveform();
                       return sound != nullptr ? shown != nullptr && shown->getSlot() == &sound->getSample()
                                               : shown == nullptr;
                   },
                   2000);

        if (sound != nullptr)
        {
            ASSERT_NE (row.getWaveform(), nullptr);
            EXPECT_EQ (row.getWaveform()->getSlot(), &sound->getSample());
            EXPECT_EQ (row.getWaveform()->getBounds(), juce::Rectangle<int> (144, 0, 120, 36));
        }
        else
        {
            EXPECT_EQ (row.getWaveform(), nullptr);
        }
        // The five controls stay visible in both rounds; only the waveform depends on there being
        // a sound.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (row.getControl (i) != nullptr && row.getControl (i)->isVisible()) << i;
    }
}

TEST (ClassicParametersEditorLayout, FourEqualSharesAndAHiddenDelayKeepsTheOthers)
{
    // Declared before the editor, so that it is destroyed after the editor that refers to it.
    VoiceParameterSet parameters;
    ClassicParametersEditor e (parameters);
    e.setSize (200, 24);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (e.getSlider (i).getBounds(), juce::Rectangle<int> (50 * i, 0, 50, 24)) << i;

    e.getSlider (3).setVisible (false);
    // The width differs by one because JUCE calls resized only when the size really changes. 201 /
    // 4 is still 50 when rounded down, whereas sharing among the three visible sliders would give
    // 67.
    e.setSize (201, 24);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (e.getSlider (i).getBounds(), juce::Rectangle<int> (50 * i, 0, 50, 24)) << i;
}

//==============================================================================
namespace
{
class PadEditorTest : public LayerEditorTest
{
protected:
    // The editor window's part: it keeps the UI-state records.
    struct StateHolder : public juce::Component, public UIStateSource
    {
        // The same element is returned for every name and index, so what a test writes into the
        // holder is what an editor inside it can find. The holder keeps ownership and has to
        // outlive those editors.
        juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
        juce::XmlElement uiState{"uistate"};
    };
};
} // namespace

TEST_F (PadEditorTest, TheHeaderSharesTheWidthAndAddedLayersJoinTheSameEditor)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> preset, chooser;
    };
    // After the 75 pixel name label, 400 pixels split into 200 and 200; of 401, the preset bar
    // keeps 200 and the chooser takes the odd pixel.
    const Case cases[] = {
        {475, {75, 0, 200, 28}, {275, 0, 200, 28}},
        {476, {75, 0, 200, 28}, {275, 0, 201, 28}},
    };

    VornPadEditor e (pad());
    panel->addAndMakeVisible (e);
    for (const auto& c : cases)
    {
        e.setBounds (0, 0, c.width, 400);
        EXPECT_EQ (e.getPadNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 75, 28)) << c.width;
        EXPECT_EQ (e.getPresetBar().getBounds(), c.preset) << c.width;
        EXPECT_EQ (e.getVoiceGroupChooser().getBounds(), c.chooser) << c.width;
        EXPECT_EQ (e.getStrecher().getBounds(), juce::Rectangle<int> (0, 28, c.width, 372)) << c.width;
    }
    EXPECT_EQ (e.getVoiceGroupChooser().getId(), "pad-voice-group");
    EXPECT_EQ (e.getPadChainEditor().getTitleButton().getButtonText(), "padFX");
    // The pad editor has these two components but gives them no room in its layout.
    EXPECT_TRUE (e.getVoiceParametersEditor().getBounds().isEmpty());
    EXPECT_TRUE (e.getOutputButton().getBounds().isEmpty());

    const auto editorsIn = [&]
    {
        juce::Array<SoundSetupLayerEditor*> found;
        if (auto* list = e.getLayerList().getListComp())
            for (auto* child : list->getChildren())
                if (auto* row = dynamic_cast<SoundSetupLayerEditor*> (child))
                    found.add (row);
        return found;
    };
    const int before = editorsIn().size();
    juce::Component::SafePointer<VornPadEditor> same (&e);

    auto& l = makeLayer (true);
    // The new row may arrive with a later message; the assertion after the wait guards the access
    // to the last row.
    pumpUntil ([&] { return editorsIn().size() == before + 1; }, 2000);
    ASSERT_EQ (editorsIn().size(), before + 1);
    EXPECT_EQ (editorsIn().getLast()->getLayer(), &l);
    EXPECT_EQ (same.getComponent(), &e);
}

TEST_F (PadEditorTest, ARestoredLayerRowBeyondItsMaximumActsAsTheMaximum)
{
    // Builds a fresh holder and editor for each call, so no height carries over from one call to
    // the next. The holder is declared first and therefore outlives the editor. A value of 0
    // stands for no saved record at all.
    const auto layerRowHeight = [&] (double restored)
    {
        StateHolder holder;
        panel->addAndMakeVisible (holder);
        holder.setBounds (0, 0, 420, 428);
        if (restored != 0.0)
        {
            // The record is written before the editor joins the holder, and it is looked up by
            // this exact spelling.
            auto* record = getUIStateElement (holder, "PadEdtior", 0);
            auto* row = record->createNewChildElement ("row");
            row->setAttribute ("index", 0);
            // Negative sizes are shares of the available height, as in JUCE's stretchable layouts:
            // -0.5 asks for half of it.
            row->setAttribute ("size", restored);
        }
        VornPadEditor e (pad());
        holder.addAndMakeVisible (e);
        e.setBounds (holder.getLocalBounds());
        EXPECT_TRUE (e.getStrecher().isStateRestored() || restored == 0.0);
        return e.getLayerList().getHeight();
    };

    const int fresh = layerRowHeight (0.0);
    // The header takes 28 of the 428 pixels, which leaves 400; the layer row's share of 0.8 is
    // 320. The saved 0.95 would be 380 and is held to the same height, while 0.5 gives about 200.
    EXPECT_NEAR (fresh, 0.8 * 400, 8);
    EXPECT_EQ (layerRowHeight (-0.95), fresh);
    // A restored size within the bounds counts: the restore above was not simply ignored.
    EXPECT_LT (layerRowHeight (-0.5), fresh - 20);
}

TEST_F (PadEditorTest, AnEditorWhosePadIsGoneDrawsAndClicksNothing)
{
    makeLayer (true);
    auto e = std::make_unique<VornPadEditor> (pad());
    panel->addAndMakeVisible (*e);
    e->setBounds (0, 0, 420, 400);

    ScopedHookAnswer<MenuHook> rows (AudioItemComp::menuHook, [] (juce::PopupMenu&) { return 0; });
    // Here the whole instrument goes, not just one item: the view and the frame are destroyed
    // while the editor stays in the panel, is drawn and is clicked.
    paintAndClickAfter (*e,
                        [this]
                        {
                            view.reset();
                            frame.reset();
                            product = nullptr;
                            DeferredDeleter::getInstance()->sweep();
                        });
    EXPECT_EQ (e->getPad(), nullptr);
    // Destroyed explicitly as a last step, since the editor's destructor also has to cope with a
    // pad that no longer exists.
    e.reset();
}
