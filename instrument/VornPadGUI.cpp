/*
 * Draws a pad's tile and turns clicks, menu results and drops into changes of this pad or the
 * selected ones. bindSliders() ties the four sliders to the parameters they drive, and each change
 * message ties them anew. A popup click runs from mouseUp() through fillPadMenu() to
 * padMenuResult(), which clears or routes pads inside an undo transaction and under the lock. The
 * pad is held weakly, so it is looked up and tested before use.
 */
#include "instrument/VornPadGUI.h"
#include "instrument/PadGrid.h"
#include "instrument/VornPad.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/MenuIcons.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

namespace
{
constexpr int margin = 12;

// The position in this array is the slider's index, in the constructor as in bindSliders(). A new
// order here moves the sliders in the row, too.
std::array<Parameter*, 4> sliderParameters (VornPad& pad)
{
    auto& values = pad.getVoiceParameters();
    return {&values.getVolume(), &values.getPan(), &values.getPitch(), &values.getPredelay()};
}
} // namespace

VornPadGUI::VornPadGUI (VornPad& p)
    : PadGUI (p)
    , vornPad (&p)
{
    const auto parameters = sliderParameters (p);
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i].reset (parameters[i]->createComponent());
        // A parameter that makes no component of its own gets a plain slider, so no entry of the
        // array stays null.
        if (sliders[i] == nullptr)
            sliders[i] = std::make_unique<ParameterSlider> (1, parameters[i], juce::String(), false);
        addAndMakeVisible (*sliders[i]);
    }
    addAndMakeVisible (overlay);

    // A drop always concerns the pad as a whole.
    removeZone (&getDropBeforeZone());
    removeZone (&getDropAfterZone());

    // The tile is drawn from a cached image, so a changed pad state shows only after a repaint.
    setBufferedToImage (true);
    bindSliders();
}

VornPadGUI::~VornPadGUI() = default;

ParameterSlider* VornPadGUI::getSlider (int index) const
{
    // Null also for a component that is no ParameterSlider; bindSliders() passes over such an
    // entry, which then keeps to this pad's parameter.
    return juce::isPositiveAndBelow (index, (int)sliders.size())
               ? dynamic_cast<ParameterSlider*> (sliders[(size_t)index].get())
               : nullptr;
}

void VornPadGUI::bindSliders()
{
    // Cleared before the pad is tested, so that sliders of a pad that is gone hold no parameters.
    for (int i = 0; i < (int)sliders.size(); ++i)
        if (auto* s = getSlider (i))
            s->clearParameters();

    auto* p = vornPad.get();
    if (p == nullptr)
        return;

    juce::Array<VornPad*> pads;
    auto* grid = getPadGrid();
    // With pads A and B selected, the volume slider on A's tile drives both, while the one on an
    // unselected C drives C alone.
    if (p->isSelected() && grid != nullptr)
    {
        auto& selection = grid->getSelection();
        for (int i = selection.getNumSelected(); --i >= 0;)
            if (auto* selected = dynamic_cast<VornPad*> (selection.getSelectedItem (i)))
                pads.add (selected);
    }
    else
    {
        pads.add (p);
    }

    for (auto* pad : pads)
    {
        const auto parameters = sliderParameters (*pad);
        for (int i = 0; i < (int)sliders.size(); ++i)
            if (auto* s = getSlider (i))
                s->addParameter (parameters[(size_t)i]);
    }
}

void VornPadGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The source is not looked at: a change of selection alters which pads the sliders must drive,
    // and binding again is harmless for other messages.
    bindSliders();
    PadGUI::changeListenerCallback (source);
}

//==============================================================================
void VornPadGUI::mouseDown (const juce::MouseEvent& e)
{
    if (auto* p = vornPad.get())
        if (auto* scene = p->getEditorScene())
            scene->makeCurrent();

    PadGUI::mouseDown (e);
}

void VornPadGUI::mouseUp (const juce::MouseEvent& e)
{
    // The plain tile ends the note its press sent, whatever the buttons or movement now.
    PadGUI::mouseUp (e);

    // The menu needs a popup click that did not move at all: a distance of one pixel already
    // counts as a drag.
    if (vornPad.get() == nullptr || !e.mods.isPopupMenu() || e.getDistanceFromDragStart() != 0 ||
        startedOnSlider (e))
        return;

    juce::PopupMenu menu;
    fillPadMenu (menu);

    // A rebuild of the grid can delete the tile while its menu is open.
    juce::Component::SafePointer<VornPadGUI> self (this);
    const int result = runMenu (menu);
    if (self != nullptr)
        padMenuResult (result);
}

void VornPadGUI::fillPadMenu (juce::PopupMenu& menu)
{
    auto* p = vornPad.get();
    if (p == nullptr)
        return;

    menu.addItem (learnId, "learn pad key", true, p->isListening(), MenuIcons::create ("keyboard"));
    menu.addItem (clearId, "clear selected pads", true, false, MenuIcons::create ("clear"));

    juce::PopupMenu output;
    // The bus entries are numbered from outputBaseId up, clear of learnId and clearId, so one
    // result tells which part of the menu was chosen.
    p->getBus().getTarget().fillMenu (output, outputBaseId);
    menu.addSubMenu ("output", output, true, MenuIcons::create ("jack"));
}

void VornPadGUI::padMenuResult (int result)
{
    auto* p = vornPad.get();
    if (p == nullptr || result <= 0)
        return;

    auto* grid = getPadGrid();
    juce::Array<VornPad*> selected;
    if (grid != nullptr)
        for (auto* pad : grid->getSelectedPads())
            if (auto* v = dynamic_cast<VornPad*> (pad))
                selected.add (v);

    if (result == learnId)
    {
        // Learning concerns the clicked pad alone, whatever is selected, and leaves no undo step.
        p->setListening (!p->isListening());
        p->sendChangeMessage();
        return;
    }

    if (result == clearId)
    {
        auto* history = beginTransaction ("clear selected pads", this);
        // One lock is held across the loop, so no other holder of it meets a half-cleared
        // selection. A JUCE critical section may be entered again by the same thread, so clear()
        // can lock inside it. The clicked pad is cleared only if it is selected.
        const juce::ScopedLock sl (findLock (this));
        for (int i = selected.size(); --i >= 0;)
            selected.getUnchecked (i)->clear (history);
        return;
    }

    if (result < outputBaseId)
        return;

    auto* history = beginTransaction ("change bus for selected pads", this);
    const juce::ScopedLock sl (findLock (this));
    auto& target = p->getBus().getTarget();
    // The choice counts from the base, so a result of 1003 is choice 3. It is applied to the
    // clicked pad first, selected or not; the bus that pad then has is read back and given to the
    // other selected pads.
    target.applyMenuChoice (result - outputBaseId, history);
    auto* bus = target.getItem();
    for (auto* other : selected)
        if (other != p)
            other->getBus().getTarget().setItem (bus, history);
}

//==============================================================================
bool VornPadGUI::refusesDrop (TallmarkTreeItemDragAndDropComponent&)
{
    // Only a tile without a pad refuses here; whether the payload suits the pad is asked in
    // payloadDropped().
    return vornPad.get() == nullptr;
}

void VornPadGUI::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* p = vornPad.get();
    if (p == nullptr)
        return;

    // Target and history are set before the pad is asked, as itemDropped() receives only the
    // position and the payload.
    payload.setTargetComponent (this);
    payload.setHistory (findHistory (this));
    if (p->isInterestedInDrag (&payload))
        p->itemDropped (x, y, &payload);
}

//==============================================================================
void VornPadGUI::resized()
{
    PadGUI::resized();

    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;
    // Four squares of side r with equal gaps between the margins. With w = 200 and r = 20 the step
    // is 20 + (200 - 80 - 24) / 3 = 52, so the sliders start at 12, 64, 116 and 168, and the last
    // ends at 188, one margin from the edge.
    const int step = r + (w - 4 * r - 2 * margin) / 3;

    for (int i = 0; i < (int)sliders.size(); ++i)
        sliders[(size_t)i]->setBounds (margin + i * step, h - (r + margin), r, r);

    overlay.setBounds (getLocalBounds());
}

void VornPadGUI::paint (juce::Graphics& g)
{
    const auto& look = *BriskoLook::getInstance();
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // An opaque component must cover its whole area; otherwise the rounded corners let the parent
    // show through.
    if (isOpaque())
        g.fillAll (look.lightColour);
    else
        BriskoLook::fillRoundedBox (g, look.lightColour, 0.0f, 0.0f, w, h, 5.0f);

    auto* p = vornPad.get();
    if (p == nullptr)
    {
        hideChildrenIfItemGone();
        return;
    }

    // An empty pad draws the rest faintly (a colour set later would undo a plain opacity).
    const bool faint = p->getLayers().size() == 0;
    if (faint)
        g.beginTransparencyLayer (0.33f);

    if (p->isSelected())
    {
        // Children are painted after their parent, so the label's text appears on top of this
        // fill.
        const auto label = getNameLabel().getBounds().toFloat();
        g.setColour (look.accentColour);
        g.fillRoundedRectangle (label, BriskoLook::getCornerRadius());
        BriskoLook::fillRoundedBox (g, look.accentColour.withAlpha (0.2f), 0.0f, 0.0f, w, h, 5.0f);
    }

    if (p->isListening())
    {
        g.setColour (look.textColour);
        g.drawText ("learn...", getLocalBounds(), juce::Justification::centred, true);
    }

    // Must match the begin above; the flag is const, so the two calls cannot come apart.
    if (faint)
        g.endTransparencyLayer();
}
