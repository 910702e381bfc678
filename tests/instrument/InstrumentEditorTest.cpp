/*
 * Drives the editor that the module creates and checks its layout, the editors it shows for a
 * selected pad or layer, its modal slot, and its behaviour once the instrument is gone. The editor
 * takes the place of the fixture's own view in the panel. The tests change the model first and
 * then look at the editor. A new pad mode shows at once, but selections, added layers and button
 * clicks need the message loop, so those tests pump it under a time limit before they check.
 */
#include "PadViewFixtures.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include "instrument/BriskoSoundGUI.h"
#include "instrument/MultiSamplerEditor.h"
#include "instrument/PadGridSettings.h"
#include "instrument/SoundSetupLayerEditor.h"
#include "instrument/VornPadEditor.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/ContextEditor.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"

#include <gtest/gtest.h>

using namespace padViewFixtures;

namespace
{
class InstrumentEditorTest : public PadViewTest
{
protected:
    void SetUp() override
    {
        PadViewTest::SetUp();
        view.reset();
        editor.reset (dynamic_cast<MultiSamplerEditor*> (module().createEditor()));
        ASSERT_NE (editor, nullptr);
        panel->addAndMakeVisible (*editor);
    }

    void TearDown() override
    {
        editor.reset();
        PadViewTest::TearDown();
    }

    void setPadMode (int mode)
    {
        juce::XmlElement state ("samplerinstrument");
        state.setAttribute ("padmode", mode);
        module().readXml (&state, 0, nullptr);
        // Sent synchronously, the change reaches the editor before this returns, so the caller can
        // compare bounds straight away without pumping messages.
        module().sendSynchronousChangeMessage();
    }

    std::unique_ptr<MultiSamplerEditor> editor;
};
} // namespace

TEST_F (InstrumentEditorTest, ThePadEditorKeepsItsWidthAndMovesLeftWithoutTheGrid)
{
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (editor->getBusRow().getAddButton().getButtonText(), "+ bus");

    struct Case
    {
        int padMode;
        bool gridShown;
        juce::Rectangle<int> padEditor, grid;
    };
    // For 900 x 556 the bus row takes the lower 200, which leaves 356. The pad editor is 420 wide,
    // so the left column gets 900 - 420 = 480. The context editor there ends at 24 + 180 = 204,
    // and the grid fills the remaining 356 - 204 = 152.
    const Case cases[] = {
        {1, true, {480, 0, 420, 356}, {0, 204, 480, 152}},
        {0, false, {0, 0, 420, 356}, {}},
    };

    editor->setBounds (0, 0, 900, 556);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.padMode);
        setPadMode (c.padMode);
        EXPECT_EQ (editor->getPadGridView().isVisible(), c.gridShown);
        EXPECT_EQ (editor->getPadEditor().getBounds(), c.padEditor);
        if (c.gridShown)
            EXPECT_EQ (editor->getPadGridView().getBounds(), c.grid);
        ASSERT_NE (editor->getContextEditor(), nullptr);
        EXPECT_EQ (editor->getContextEditor()->getBounds(), juce::Rectangle<int> (0, 24, 480, 180));
        EXPECT_EQ (editor->getBusRow().getBounds(), juce::Rectangle<int> (0, 356, 900, 200));
    }

    // Narrower than the pad editor: the left column has no area.
    setPadMode (1);
    editor->setBounds (0, 0, 300, 556);
    EXPECT_TRUE (editor->getContextEditor()->getBounds().isEmpty());
    EXPECT_TRUE (editor->getPadGridView().getBounds().isEmpty());
    // 300 - 420 would put the pad editor at x = -120; it is held at 0 instead and keeps its 420,
    // so it reaches beyond the editor's right edge.
    EXPECT_EQ (editor->getPadEditor().getBounds(), juce::Rectangle<int> (0, 0, 420, 356));
}

TEST_F (InstrumentEditorTest, TheSelectedPadsEditorIsShownOnTheRight)
{
    editor->setBounds (0, 0, 900, 556);
    auto* pad = grid().getVornPad (1, 0);
    grid().getSelection().selectOnly (pad);
    pumpUntil ([&] { return editor->getPadEditor().getShownItem() == pad; }, 2000);

    auto* padEditor = dynamic_cast<VornPadEditor*> (editor->getPadEditor().getEditorComponent());
    ASSERT_NE (padEditor, nullptr);
    EXPECT_EQ (padEditor->getPad(), pad);

    // A layer added to the shown pad joins its layer list; the pad editor stays the same object.
    const auto layerEditors = [&]
    {
        int found = 0;
        if (auto* list = padEditor->getLayerList().getListComp())
            for (auto* child : list->getChildren())
                found += dynamic_cast<SoundSetupLayerEditor*> (child) != nullptr ? 1 : 0;
        return found;
    };
    const int before = layerEditors();
    juce::Component::SafePointer<VornPadEditor> same (padEditor);
    addLayer (*pad, addSound (4800));
    // same is tested before layerEditors(), which dereferences padEditor: had the pad editor been
    // replaced, the wait would run out instead of reading a deleted object.
    pumpUntil ([&] { return same != nullptr && layerEditors() == before + 1; }, 2000);
    ASSERT_NE (same.getComponent(), nullptr);
    EXPECT_EQ (editor->getPadEditor().getEditorComponent(), padEditor);
    EXPECT_EQ (layerEditors(), before + 1);
}

TEST_F (InstrumentEditorTest, AChildsDialogOpensInTheModalSlotAndOkResizesTheGrid)
{
    editor->setBounds (0, 0, 900, 556);
    grid().setGridSize (3, 2);

    ASSERT_TRUE (PadGridSettings::showFor (grid(), editor->getBusRow()));
    EXPECT_EQ (editor->getSlotOwner(), &grid());

    PadGridSettings* dialog = nullptr;
    // Visible children of the editor are tried first, then the children one level deeper, so the
    // dialog is found whether or not it sits inside a holder.
    for (auto* c : editor->getChildren())
        if (c->isVisible())
            if (auto* found = dynamic_cast<PadGridSettings*> (c))
                dialog = found;
    if (dialog == nullptr)
        for (auto* c : editor->getChildren())
            for (auto* inner : c->getChildren())
                if (auto* found = dynamic_cast<PadGridSettings*> (inner))
                    dialog = found;
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ ((int)dialog->getColumns().getValue(), 3);
    EXPECT_EQ ((int)dialog->getRows().getValue(), 2);
    EXPECT_EQ (dialog->getPanel().getBounds(), juce::Rectangle<int> (0, 0, dialog->getWidth(), 96));
    const int quarter = dialog->getWidth() / 4;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dialog->getButton (i).getBounds(), juce::Rectangle<int> (i * quarter, 96, quarter, 24))
            << i;
    EXPECT_EQ (dialog->getButton (3).getButtonText(), "ok");

    dialog->getButton (0).triggerClick(); // the map buttons do nothing
    // triggerClick() only posts the click. A condition that is never true keeps the message loop
    // running for the full 50, so the click has been handled when the columns are compared.
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (grid().getNumColumns(), 3);

    dialog->getColumns() = 5;
    dialog->getRows() = 7;
    // The click on ok ends in the dialog's deletion, so after it only this SafePointer may be
    // asked about the dialog; the raw pointer dangles.
    juce::Component::SafePointer<PadGridSettings> watched (dialog);
    dialog->getButton (3).triggerClick();
    pumpUntil ([&] { return watched == nullptr; }, 2000);

    EXPECT_EQ (grid().getNumColumns(), 5);
    EXPECT_EQ (grid().getNumRowsValue(), 7);
    EXPECT_EQ (watched.getComponent(), nullptr) << "ok closes the slot";
}

TEST_F (InstrumentEditorTest, AnEditorWhoseInstrumentIsGoneDrawsAndClicksNothing)
{
    editor->setBounds (0, 0, 900, 556);
    paintAndClickAfter (*editor,
                        [this]
                        {
                            // product points to an object that goes with the frame, so it is
                            // cleared too. The sweep carries out deferred deletions before the
                            // editor, which outlives the instrument here, is painted and clicked.
                            frame.reset();
                            product = nullptr;
                            DeferredDeleter::getInstance()->sweep();
                        });
}

TEST_F (InstrumentEditorTest, ASelectedLayerShowsItsSoundsEditorInTheContextEditor)
{
    // The editor window's part: it leads the views to the instrument's context editors.
    struct Window : juce::Component, ContextEditorManager::Source
    {
        explicit Window (SamplerInstrument& i)
            : instrument (i)
        {
        }
        ContextEditorManager* getContextEditorManager() override
        {
            return instrument.getContextEditorManager();
        }
        SamplerInstrument& instrument;
    } window (module());
    panel->addAndMakeVisible (window);
    window.setBounds (0, 0, 900, 556);
    // A component has one parent at a time, so this takes the editor out of the panel and puts it
    // below the window.
    window.addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 900, 556);
    auto* pad = grid().getVornPad (0, 0);
    auto* sound = addSound (4800);
    auto& layer = addLayer (*pad, sound);
    grid().getSelection().selectOnly (pad);
    pumpUntil ([&] { return editor->getPadEditor().getShownItem() == pad; }, 2000);

    pad->getLayers().getSelection().selectOnly (&layer);
    ASSERT_NE (editor->getContextEditor(), nullptr);
    pumpUntil ([&]
               { return dynamic_cast<BriskoSoundGUI*> (editor->getContextEditor()->getEditor()) != nullptr; },
               2000);

    auto* shown = dynamic_cast<BriskoSoundGUI*> (editor->getContextEditor()->getEditor());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getCurrentSound(), sound);
    // window is a local that dies at the end of the test, while the editor lives until TearDown,
    // so the editor returns to the panel first.
    panel->addAndMakeVisible (*editor);
}
