/*
 * Tests the rows and editors shown for modulation sources and MIDI connections: their layout, the
 * model objects they edit, and their behaviour once those objects are deleted. Views are built on
 * real models and driven by mouse gestures, button clicks or hooks that answer a menu, and the
 * checks then read the model or the context editor's scene. Clicks that open an editor put an
 * object on top of that scene, and the context editor follows by change message. Several tests
 * hold the model in a unique_ptr and delete it before the view, as a view must keep painting and
 * ignore clicks after that.
 */
#include "gui/SliderTestPanel.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/ContextEditor.h"
#include "Orbolib/gui/WidgetKit.h"
#include "Orbolib/modulation/ClassicMidiModulationSources.h"
#include "Orbolib/modulation/ControllerModulationSourceEditor.h"
#include "Orbolib/modulation/EnvelopeFollowerModulationSource.h"
#include "Orbolib/modulation/EnvelopeFollowerModulationSourceInlineUI.h"
#include "Orbolib/modulation/LFO.h"
#include "Orbolib/modulation/LFOGUI.h"
#include "Orbolib/modulation/LFOInlineGUI.h"
#include "Orbolib/modulation/MapEditorII.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiModulationConnectionGUI.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An editor on the desktop that is also where the context editor's manager is found.
struct ContextHost : EditorPanel, ContextEditorManager::Source
{
    // The widget kit is installed here, so tests that use this host need not do it themselves. The
    // scene must be current before a click can put anything on it.
    ContextHost()
        : EditorPanel ({80, 80, 500, 400})
    {
        WidgetKit::install();
        manager.setCurrentScene (&scene);
    }

    ContextEditorManager* getContextEditorManager() override { return &manager; }

    /** What the context editor shows, once its change messages have arrived. */
    juce::Component* shownEditor()
    {
        // The context editor changes its content by message, so without pumping the previous
        // editor, or none, would be returned.
        pumpMessages();
        return contextEditor.getEditor();
    }

    // Declared before the scene and the context editor, which both take it in their constructors.
    // They are thus built after the manager and destroyed before it.
    ContextEditorManager manager;
    ContextEditorManagerScene scene{manager};
    ContextEditor contextEditor{manager};
};

// Widths of the three sliders of a source row, left to right.
std::vector<int> sliderWidths (juce::Component& a, juce::Component& b, juce::Component& c)
{
    return {a.getWidth(), b.getWidth(), c.getWidth()};
}

// A MIDI source set with a parameter connected to a controller source.
struct MidiRig
{
    MidiRig()
    {
        // The context is filled with list and hub first and then handed to the target. A parameter
        // without a modulation list makes no connections.
        context.setModulationList (&list);
        context.addSourceList (&hub);
        target->setFrom (context);
    }
    ~MidiRig()
    {
        // Connections go while the hub's sources and the list still exist; only then is the
        // context detached and the members destroyed in reverse order.
        target->removeAllConnections (nullptr);
        context.detachFrom (context);
    }

    MidiModulationConnection* connect (ModulationSource* s)
    {
        // Null either when no connection was made or when it is of another type, so callers check
        // the result before using it.
        return dynamic_cast<MidiModulationConnection*> (target->createConnection (s, 0, nullptr));
    }

    ModulationList list;
    MidiRemoteHub hub;
    ModulationInfo context;
    // Declared last and so destroyed first, before the context, hub and list it was set up from.
    std::unique_ptr<SimpleParameter> target = std::make_unique<SimpleParameter> ("cutoff", 0.0, 1.0, 0.5);
};
} // namespace

TEST (SourceRows, threeSlidersShareWhatIconMuteNameAndDeleteLeave)
{
    WidgetKit::install();
    LFO lfo;
    LFOInlineGUI lfoRow (lfo);
    EnvelopeFollowerModulationSource follower;
    EnvelopeFollowerModulationSourceInlineUI followerRow (follower);

    // Both rows go through the same checks, as they share one layout and differ only in their
    // sliders.
    struct Case
    {
        ModulationSourceGUI& row;
        juce::Component *first, *second, *third;
    } cases[] = {
        {lfoRow, &lfoRow.tempoSlider, &lfoRow.freqSlider, &lfoRow.phaseSlider},
        {followerRow, &followerRow.attackSlider, &followerRow.releaseSlider, &followerRow.gainSlider}};

    for (auto& c : cases)
    {
        c.row.setBounds (0, 0, 400, 24);
        // Icon, mute, name and delete take 24 + 24 + 60 + 24 = 132 of 400 pixels. The remaining
        // 268 do not divide by three, so two sliders get 89 and the last one 90, which leaves no
        // gap before the delete button.
        EXPECT_EQ (sliderWidths (*c.first, *c.second, *c.third), (std::vector<int>{89, 89, 90}));
        EXPECT_EQ (c.first->getX(), 24 + 24 + 60);
        EXPECT_EQ (c.third->getRight(), 400 - 24);
        EXPECT_EQ (c.row.getDeleteButton().getBounds(), juce::Rectangle<int> (376, 0, 24, 24));
        EXPECT_EQ (c.row.getNameLabel().getBounds(), juce::Rectangle<int> (48, 0, 60, 24));
        // These rows have no solo, and its empty bounds show that it takes no space from the
        // sliders.
        EXPECT_TRUE (c.row.getSoloButton().getBounds().isEmpty());
        EXPECT_TRUE (overlappingChildren (c.row).isEmpty());
        EXPECT_TRUE (childrenOutsideParent (c.row).isEmpty());
    }

    // The sliders edit the source's parameters.
    EXPECT_EQ (lfoRow.phaseSlider.getMainParameter(), &lfo.getPhase());
    EXPECT_EQ (lfoRow.tempoSlider.getMainParameter(), &lfo.getTempo());
    EXPECT_EQ (followerRow.gainSlider.getMainParameter(), &follower.getGain());

    // The model hands out these rows.
    std::unique_ptr<juce::Component> fromLfo (lfo.createGUI()), fromFollower (follower.createGUI());
    // The raw pointers returned by createGUI() belong to the caller, hence the unique_ptr around
    // them.
    EXPECT_NE (dynamic_cast<LFOInlineGUI*> (fromLfo.get()), nullptr);
    EXPECT_NE (dynamic_cast<EnvelopeFollowerModulationSourceInlineUI*> (fromFollower.get()), nullptr);
}

TEST (LfoEditor, slidersShareTheTopRowTheShapeTakesTheMiddleAndTheLoopViewTheBottom)
{
    WidgetKit::install();
    LFO lfo;
    std::unique_ptr<juce::Component> made (lfo.createEditor());
    auto* editor = dynamic_cast<LFOGUI*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    // The editor already has its size, and JUCE calls resized() only when the size changes, so the
    // layout is run directly here.
    editor->resized();

    EXPECT_EQ (editor->getTempoSlider().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (editor->getFreqSlider().getBounds(), juce::Rectangle<int> (100, 0, 100, 24));
    // The middle takes what is left between the 24 pixels of sliders and the 20 of the loop view:
    // 200 - 44 = 156.
    EXPECT_EQ (editor->getMapEditor().getBounds(), juce::Rectangle<int> (0, 24, 200, 156));
    EXPECT_EQ (editor->getLoopView().getBounds(), juce::Rectangle<int> (0, 180, 200, 20));
    // The view works on the phase's own loop object, so moving its marker edits the LFO without
    // any copying back.
    EXPECT_EQ (editor->getLoopView().getLoop(), lfo.getPhase().getLoop());
    EXPECT_EQ (editor->getLoopView().getMarkerHandles().size(), 1);
    EXPECT_TRUE (overlappingChildren (*editor).isEmpty());
}

TEST (LfoEditor, draggingThePhaseMarkerChangesThePhase)
{
    ContextHost host;
    LFO lfo;
    LFOGUI editor (lfo);
    host.addAndMakeVisible (editor);
    // About 400 pixels stand for one full cycle, so a drag of 100 moves the phase by a quarter.
    editor.setBounds (0, 0, 401, 200);
    auto& handle = *editor.getLoopView().getMarkerHandles().getFirst();
    ASSERT_EQ (lfo.getPhase().getPosition(), 0.0);

    DesktopGesture gesture (host);
    gesture.press (handle, {2, 10});
    gesture.dragBy (100, 0);
    gesture.release();

    // The tolerance of 0.01 is roughly four pixels of this width. Position and phase value must
    // both follow, since one marker drives them.
    EXPECT_NEAR (lfo.getPhase().getPosition(), 0.25, 0.01);
    EXPECT_NEAR (lfo.getPhaseValue(), 0.25f, 0.01f);
}

// The shape editor reaches the LFO through a forwarder the view owns: after the LFO's deletion
// the same click finds nothing to call.
TEST (LfoEditor, aClickInTheShapeShowsTheLfoAndIsHarmlessOnceTheLfoIsGone)
{
    ContextHost host;
    // On the heap so that the test can delete the LFO while the editor still exists.
    auto lfo = std::make_unique<LFO>();
    LFOGUI editor (*lfo);
    host.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 200, 200);
    auto& shape = editor.getMapEditor();
    const juce::Point<int> inside (shape.getWidth() / 2, shape.getHeight() - 20);

    DesktopGesture gesture (host);
    gesture.click (shape, inside);
    // The click travels from the shape through the view and puts the LFO on top of the host's
    // scene.
    EXPECT_TRUE (host.scene.isTop (lfo.get()));
    // A second editor for the same LFO, made for the context editor and separate from the one that
    // was clicked.
    auto* shown = dynamic_cast<LFOGUI*> (host.shownEditor());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getLFO(), lfo.get());

    lfo.reset();
    // Deleting the LFO also takes it off the scene, so nothing there refers to it any more.
    EXPECT_EQ (host.scene.size(), 0);
    gesture.click (shape, inside);
    gesture.click (editor.getLoopView(), {100, 10});
    // The view's reference has become null by itself, which is what the click handlers depend on.
    EXPECT_EQ (editor.getLFO(), nullptr);
    // Painting must work without a model too, so the editor is drawn once more.
    snapshot (editor);
}

TEST (LfoEditor, bothViewsOfADeletedLfoPaintAndIgnoreClicks)
{
    ContextHost host;
    auto lfo = std::make_unique<LFO>();
    LFOGUI editor (*lfo);
    LFOInlineGUI row (*lfo);
    host.addAndMakeVisible (editor);
    host.addAndMakeVisible (row);
    editor.setBounds (0, 0, 200, 200);
    row.setBounds (0, 210, 400, 24);

    // Both views lose their model before the first paint and click, so the callbacks passed below
    // have nothing left to do.
    lfo.reset();
    paintAndClickAfter (editor, [] {});
    paintAndClickAfter (row, [] {});
    for (auto* child : editor.getChildren())
        EXPECT_FALSE (child->isVisible());
    DesktopGesture gesture (host);
    // Sliders are clicked directly as well, because they were attached to parameters that went
    // away with the LFO.
    gesture.click (row.freqSlider, {10, 10});
    gesture.click (editor.getFreqSlider(), {10, 10});
}

TEST (ControllerEditor, theMenuShowsAndSetsTheModeWithoutUndo)
{
    WidgetKit::install();
    MidiRig rig;
    auto* source = rig.hub.getMidiSourceSet().getOrCreateController (74);
    std::unique_ptr<juce::Component> made (source->createEditor());
    auto* editor = dynamic_cast<ControllerModulationSourceEditor*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (editor->getModeButton().getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getModeButton().getButtonText(), "absolute controller");

    auto menu = editor->createModeMenu();
    auto entries = menuEntries (menu);
    // Entry ids are the mode plus 1, since a JUCE popup menu returns 0 when it is dismissed: mode
    // 0 has id 1 and mode 1 has id 2.
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_EQ (entries[0].text, "absolute controller");
    EXPECT_TRUE (entries[0].ticked);
    EXPECT_EQ (entries[1].id, 2);
    EXPECT_EQ (entries[1].text, "encoder controller");
    EXPECT_FALSE (entries[1].ticked);

    // Dismissing changes nothing; choosing 2 through the button switches to encoder at once.
    {
        // The hook answers in place of the user. triggerClick() only posts the click, so messages
        // must be pumped while this hook is still in scope.
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> dismissed (
            ControllerModulationSourceEditor::menuHook, [] (juce::PopupMenu&) { return 0; });
        editor->getModeButton().triggerClick();
        pumpMessages();
    }
    EXPECT_EQ (source->getMode(), 0);

    // Gives the editor a parent with an undo history, so that the check below can show that
    // choosing a mode records nothing there.
    EditorPanel panel;
    panel.addAndMakeVisible (editor);
    {
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> encoder (
            ControllerModulationSourceEditor::menuHook, [] (juce::PopupMenu&) { return 2; });
        editor->getModeButton().triggerClick();
        pumpMessages();
    }
    EXPECT_EQ (editor->getModeButton().getButtonText(), "encoder controller");
    EXPECT_EQ (source->getMode(), 1);
    EXPECT_FALSE (panel.history.canUndo());
    juce::XmlElement saved ("s");
    source->writeXml (&saved, 0);
    // The default of -1 lets a missing attribute be told from a stored mode.
    EXPECT_EQ (saved.getIntAttribute ("encodermode", -1), 1);
    EXPECT_TRUE (menuEntryWithId (editor->createModeMenu(), 2).ticked);

    // A stored mode outside 0 and 1 reads as encoder and ticks nothing.
    saved.setAttribute ("encodermode", 5);
    source->readXml (&saved, 0, nullptr);
    // Tells the editor at once, without a message loop. The cast selects the ModulationSource side
    // of the object for the call.
    static_cast<ModulationSource*> (source)->sendSynchronousChangeMessage();
    EXPECT_EQ (editor->getModeButton().getButtonText(), "encoder controller");
    for (auto& e : menuEntries (editor->createModeMenu()))
        EXPECT_FALSE (e.ticked) << e.text;
}

TEST (ControllerEditor, aDeletedSourceLeavesAnEditorThatDoesNothing)
{
    WidgetKit::install();
    auto source = std::make_unique<ControllerModulationSource> (1, nullptr);
    ControllerModulationSourceEditor editor (*source);
    editor.setSize (100, 100);
    // The source is deleted inside the callback, so the editor goes through the change from a live
    // to a missing model.
    paintAndClickAfter (editor, [&] { source.reset(); });
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
        ControllerModulationSourceEditor::menuHook, [] (juce::PopupMenu&) { return 2; });
    // The button can still be triggered from code while hidden. The hook would choose encoder, so
    // the unchanged text below shows that the click had no effect.
    editor.getModeButton().triggerClick();
    pumpMessages();
    // Applies the choice directly, as happens when a menu is answered after its source has gone.
    editor.applyModeMenuResult (2);
    EXPECT_EQ (editor.getModeButton().getButtonText(), "absolute controller");
    EXPECT_FALSE (editor.getModeButton().isVisible());
}

TEST (MidiEditors, aMidiSourcesEditorIsItsMapsEditor)
{
    WidgetKit::install();
    MidiRig rig;
    auto* velocity = rig.hub.getMidiSourceSet().getVelocity();
    std::unique_ptr<juce::Component> made (velocity->createEditor());
    auto* editor = dynamic_cast<MapEditorII*> (made.get());
    ASSERT_NE (editor, nullptr);
    // Compared by address: the editor works on the source's own map and not on a copy.
    EXPECT_EQ (editor->getMapEditor().getMap(), &velocity->getValueMap());
}

TEST (MidiEditors, theConnectionRowShowsMapWherePWasAndMapShowsTheOwnMap)
{
    ContextHost host;
    MidiRig rig;
    // The connection is made through the target, as only that gives it the modulation list and
    // both ends.
    auto* c = rig.connect (rig.hub.getMidiSourceSet().getOrCreateController (1));
    ASSERT_NE (c, nullptr);
    std::unique_ptr<juce::Component> made (c->createGUI());
    auto* row = dynamic_cast<MidiModulationConnectionGUI*> (made.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getHeight(), 24);

    host.addAndMakeVisible (row);
    row->setBounds (0, 0, 400, row->getHeight());
    EXPECT_FALSE (row->polyButton.isVisible());
    EXPECT_TRUE (row->mapButton.isVisible());
    // The map button takes over the place of the hidden poly button. The overlap check below still
    // finds nothing, so it does not count hidden children.
    EXPECT_EQ (row->mapButton.getBounds(), row->polyButton.getBounds());
    EXPECT_FALSE (row->mapButton.getBounds().isEmpty());
    EXPECT_TRUE (overlappingChildren (*row).isEmpty());

    DesktopGesture gesture (host);
    gesture.click (row->mapButton, {12, 12});
    // The connection's own map is put on the scene, not the connection, so the context editor
    // opens a map editor for it.
    EXPECT_TRUE (host.scene.isTop (&c->getOwnMap()));
    auto* mapEditor = dynamic_cast<MapEditorII*> (host.shownEditor());
    ASSERT_NE (mapEditor, nullptr);
    EXPECT_EQ (mapEditor->getMapEditor().getMap(), &c->getOwnMap());

    // A change of the connection (a refresh of the row) keeps "P" hidden.
    static_cast<ModulationConnection*> (c)->sendSynchronousChangeMessage();
    // A refresh sets up the row's buttons again, and that must not bring back the poly button on
    // top of the map button.
    EXPECT_FALSE (row->polyButton.isVisible());
}

TEST (MidiEditors, rowsOfDeletedConnectionsAndSourcesPaintAndIgnoreClicks)
{
    ContextHost host;
    MidiRig rig;
    auto* c = rig.connect (rig.hub.getMidiSourceSet().getOrCreateController (1));
    ASSERT_NE (c, nullptr);
    // Built directly instead of through createGUI(), so the row lives on the stack and outlasts
    // the connection.
    MidiModulationConnectionGUI row (c);
    host.addAndMakeVisible (row);
    row.setBounds (0, 0, 400, 24);

    EnvelopeFollowerModulationSource* followerPtr = nullptr;
    auto follower = std::make_unique<EnvelopeFollowerModulationSource>();
    followerPtr = follower.get();
    EnvelopeFollowerModulationSourceInlineUI followerRow (*followerPtr);
    host.addAndMakeVisible (followerRow);
    followerRow.setBounds (0, 30, 400, 24);

    // Removing without a history deletes the connection for good, and the row is left with nothing
    // to show.
    paintAndClickAfter (row, [&] { rig.target->removeAllConnections (nullptr); });
    // The map button would normally put the connection's map on the scene, so the size of 0 below
    // shows that the click stopped in the row.
    row.mapButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (host.scene.size(), 0);

    paintAndClickAfter (followerRow, [&] { follower.reset(); });
    // The row's reference turns null on deletion, and the slider click that follows must find no
    // parameter to edit.
    EXPECT_EQ (followerRow.getFollower(), nullptr);
    DesktopGesture gesture (host);
    gesture.click (followerRow.gainSlider, {10, 10});
}
