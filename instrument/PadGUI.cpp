/*
 * Draws the tile of one pad and turns mouse presses on it into notes and selections. A left press
 * queues a note-on with the hub and remembers note, hub and lock, so that the mouse-up, another
 * press or the destructor can queue the matching note-off. Shift-presses bypass the base class's
 * click handling and select a rectangle of pads instead. The pad is held weakly, so code that
 * needs it fetches the pointer and checks it for null first.
 */
#include "instrument/PadGUI.h"
#include "instrument/PadGrid.h"

#include "Orbolib/core/LockSource.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

namespace
{
constexpr int margin = 12;
} // namespace

PadGUI::PadGUI (Pad& p)
    : AudioItemComp (p)
    , pad (&p)
    , light (std::make_unique<ActivityLight> (&p))
{
    // A pad belongs to its grid for life: the tile has no delete button.
    getDeleteButton().setVisible (false);
    addAndMakeVisible (*light);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PadGUI::~PadGUI()
{
    releaseHeldNote();
}

PadGrid* PadGUI::getPadGrid() const
{
    // The pad knows its grid only as a PadGridHost; a host that is not a PadGrid gives null here,
    // just as a missing pad does.
    auto* p = pad.get();
    return p != nullptr ? dynamic_cast<PadGrid*> (p->getGrid()) : nullptr;
}

//==============================================================================
void PadGUI::playNote (const juce::MouseEvent& e)
{
    auto* p = pad.get();
    auto* grid = getPadGrid();
    // The width is the divisor of the velocity below, so a tile that has no size yet plays
    // nothing.
    if (p == nullptr || grid == nullptr || getWidth() <= 0)
        return;

    const int note = p->getNoteNumber();
    auto* hub = dynamic_cast<MidiRemoteHub*> (grid->getHub());
    if (!juce::isPositiveAndBelow (note, 128) || hub == nullptr)
        return;

    // A press that still holds a note (a second button) ends it first: one note per tile.
    releaseHeldNote();

    auto& lock = findLock (this);
    {
        const juce::ScopedLock sl (lock);
        // The velocity grows from left to right: a press at x = 50 on a tile 200 wide gives 0.25,
        // which JUCE turns into velocity 32.
        hub->getStats().addPendingEvent (
            juce::MidiMessage::noteOn (1, note, e.position.x / (float)getWidth()));
    }

    heldNote = note;
    heldHub = hub;
    heldLock = &lock;
}

bool PadGUI::releaseHeldNote()
{
    // The held state is cleared before anything is checked or sent, so a second call, such as the
    // destructor's after a mouse-up, finds -1 and sends nothing.
    const int note = std::exchange (heldNote, -1);
    auto* hub = heldHub.get();
    auto* lock = std::exchange (heldLock, nullptr);
    heldHub = nullptr;

    if (note < 0 || hub == nullptr || lock == nullptr)
        return false;

    const juce::ScopedLock sl (*lock);
    hub->getStats().addPendingEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8)0));
    return true;
}

void PadGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* p = pad.get();
    if (p == nullptr)
        return;

    // Presses that began on a child component do not play. This runs before the shift test, so a
    // shift-press on the tile sounds the note as well.
    if (e.originalComponent == this && e.mods.isLeftButtonDown())
        playNote (e);

    if (!e.mods.isShiftDown())
    {
        AudioItemCompLight::mouseDown (e);
        return;
    }

    deferredSelect = false;
    selectRectangleTo (*p);
}

void PadGUI::selectRectangleTo (Pad& clicked)
{
    auto* grid = getPadGrid();
    if (grid == nullptr)
        return;

    // The anchor is the last entry of the selection. With the anchor at column 1, row 3 and a
    // click at column 3, row 2, the loops cover columns 1..3 and rows 2..3, six pads; whatever was
    // selected outside them stays selected.
    auto& selection = grid->getSelection();
    const int n = selection.getNumSelected();
    auto* from = n > 0 ? dynamic_cast<Pad*> (selection.getSelectedItem (n - 1)) : nullptr;
    if (from == nullptr)
        return;

    const int c0 = juce::jmin (from->getColumn(), clicked.getColumn());
    const int c1 = juce::jmax (from->getColumn(), clicked.getColumn());
    const int r0 = juce::jmin (from->getRow(), clicked.getRow());
    const int r1 = juce::jmax (from->getRow(), clicked.getRow());

    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (auto* cell = grid->getPad (c, r))
                if (!selection.isSelected (static_cast<ListItem*> (cell)))
                    selection.addToSelection (static_cast<ListItem*> (cell));
}

void PadGUI::mouseUp (const juce::MouseEvent& e)
{
    // Comes before the pad check, so the note ends even if the pad has gone since the press.
    releaseHeldNote();

    if (pad.get() == nullptr)
        return;

    // A shift-click did its rectangle at the press; the row's own shift range (list order) would
    // add pads outside it.
    if (!e.mods.isShiftDown())
        AudioItemCompLight::mouseUp (e);

    if (auto* grid = getPadGrid())
        grid->getSelection().sendChangeMessage();
}

//==============================================================================
void PadGUI::resized()
{
    AudioItemComp::resized();

    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;

    getMuteButton().setBounds (margin, margin, r, r);
    getNameLabel().setBounds (r + 2 * margin, margin, juce::jmax (0, w - 2 * r - 2 * margin), r);
    getNameLabel().setJustificationType (juce::Justification::centred);
    getSoloButton().setBounds (w - r - margin, margin, r, r);

    const int top = margin + r + 10;
    // The light leaves equal bands above and below: with height 200 and row height 20, top is 42
    // and the light 200 - 64 - 20 = 116 high, ending 42 above the lower edge.
    int lightHeight = h - 2 * (margin + r) - 20;
    if (lightHeight <= 4)
        lightHeight = 5;
    light->setBounds (10, top, juce::jmax (0, w - 20), lightHeight);
}

void PadGUI::paint (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    g.fillAll (look.lightColour);
    BriskoLook::drawBevelBox (g, look.lightColour, 0.0f, 0.0f, w, h, -10.0f, 5.0f);

    // The background is already painted at this point, so a tile whose pad has gone shows an empty
    // box.
    auto* p = pad.get();
    if (p == nullptr)
    {
        hideChildrenIfItemGone();
        return;
    }

    AudioItemComp::paint (g);

    g.setColour (look.textColour);
    g.setFont (g.getCurrentFont().boldened().withHeight ((float)(getHeight() / 2)));
    g.drawFittedText (juce::String (p->getNoteNumber()), getLocalBounds(), juce::Justification::centred, 2,
                      0.0f);
}
