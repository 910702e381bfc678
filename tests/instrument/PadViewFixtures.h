#pragma once

#include "InstrumentFixtures.h"
#include "gui/DragTestWindow.h"
#include "gui/SliderTestPanel.h"

#include "instrument/PadGridGUI.h"
#include "instrument/VornPadGUI.h"

#include "Orbolib/core/ListListener.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/WidgetKit.h"

#include <thread>
#include <vector>

namespace padViewFixtures
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

/** The editor as the instrument sees it: the frame's callback lock as its processing lock, a
    history, and the drag container. */
class InstrumentPanel : public EditorPanel, public AudioDragAndDropContainer
{
public:
    /** Without the frame's lock the panel's own lock is the processing lock: a test then tells
        the lock the views take from the one the model takes itself. */
    explicit InstrumentPanel (juce::CriticalSection* frameLock)
        : EditorPanel ({60, 60, 640, 480})
        , processingLock (frameLock != nullptr ? *frameLock : lock)
    {
    }

    juce::CriticalSection& getLock() override { return processingLock; }

    /** Whether another thread finds the processing lock taken now. */
    bool isProcessingLockHeldElsewhere() { return ::isLockHeldElsewhere (processingLock); }

    void finishDrags()
    {
        pumpUntil ([this] { return !isDragAndDropActive(); }, 3000);
    }

    juce::CriticalSection& processingLock;
};

/** Whether another thread found the panel's processing lock taken each time an item arrived in
    or left the list. */
struct ListLockProbe : public ListListener
{
    ListLockProbe (InstrumentPanel& p, AudioItemList& l)
        : panel (p)
        , list (l)
    {
        list.addListListener (this);
    }
    ~ListLockProbe() override { list.removeListListener (this); }

    void itemAdded (List*, ListItem*) override { heldAtEachArrival.push_back (panel.isProcessingLockHeldElsewhere()); }
    void itemRemoved (List*, ListItem*) override { heldAtEachRemoval.push_back (panel.isProcessingLockHeldElsewhere()); }

    InstrumentPanel& panel;
    AudioItemList& list;
    std::vector<bool> heldAtEachArrival, heldAtEachRemoval;
};

/** One note message the tiles queued. */
struct QueuedNote
{
    bool on = false; // a note-on message, whatever its velocity
    int note = -1;
    int velocity = 0;
    int channel = 0;
};

/**
    The instrument's grid shown by its view in an editor panel on the desktop; the pads have the
    notes 36 and up in column order.
*/
class PadViewTest : public instrumentFixtures::InstrumentTest
{
protected:
    /** The product has a preset list (kits drop through it). */
    PadViewTest()
        : InstrumentTest (true)
    {
    }

    void SetUp() override
    {
        WidgetKit::install();
        prepare (256);
        auto pads = grid().getVornPads();
        for (int i = 0; i < pads.size(); ++i)
            pads[i]->setNoteNumber (36 + i);

        panel = std::make_unique<InstrumentPanel> (usesFrameLock ? &frame->getCallbackLock() : nullptr);
        showGrid();
    }

    bool usesFrameLock = true;

    void TearDown() override
    {
        view.reset();
        panel.reset();
        InstrumentTest::TearDown();
    }

    void showGrid()
    {
        view = std::make_unique<PadGridGUI> (grid());
        panel->addAndMakeVisible (*view);
        view->setBounds (panel->getLocalBounds());
    }

    /** Sets the size and delivers the grid's change message to the view. */
    void resizeGrid (int columns, int rows)
    {
        grid().setGridSize (columns, rows);
        pumpUntil ([&] { return view->getNumColumns() == columns && view->getNumRows() == rows; }, 2000);
    }

    VornPadGUI* tile (int column, int row) const
    {
        return dynamic_cast<VornPadGUI*> (view->getTile (column, row));
    }

    /** The notes the tiles queued since the last call, taken as the render takes them. */
    std::vector<QueuedNote> takeQueued()
    {
        juce::MidiBuffer taken;
        {
            const juce::ScopedLock sl (frame->getCallbackLock());
            resources().getMidiSources().takePendingMidi (taken, 256);
        }

        std::vector<QueuedNote> notes;
        for (const auto meta : taken)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOnOrOff())
                notes.push_back ({m.isNoteOn (true), m.getNoteNumber(), m.getVelocity(), m.getChannel()});
        }
        return notes;
    }

    static int countOffs (const std::vector<QueuedNote>& notes, int note)
    {
        int n = 0;
        for (auto& q : notes)
            n += !q.on && q.note == note ? 1 : 0;
        return n;
    }

    std::unique_ptr<InstrumentPanel> panel;
    std::unique_ptr<PadGridGUI> view;
};
/** An editor of its own in the panel, the grid view hidden behind it; the editor goes first. */
template <typename Editor>
class PanelEditorTest : public PadViewTest
{
protected:
    void SetUp() override
    {
        PadViewTest::SetUp();
        view->setVisible (false);
    }

    void TearDown() override
    {
        editor.reset();
        PadViewTest::TearDown();
    }

    std::unique_ptr<Editor> editor;
};

} // namespace padViewFixtures
