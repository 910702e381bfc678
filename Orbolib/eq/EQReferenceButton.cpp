/*
 * Gives a reference row's icon button its colours and its click behaviour. A flag fixed at
 * construction decides whether it works on the owner's analyser or curve selection. Changes of the
 * reference or of that selection lead to updateColours, while mouseUp either switches the
 * selection or shows the menu and hands the chosen id to applyMenu. Reference and owner are held
 * weakly and tested before use.
 */
#include "EQReferenceButton.h"

#include "EQScenes.h"
#include "EQScenesChildren.h"
#include "EQScenesInstanceReference.h"

#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ListComp.h"

namespace
{
juce::SelectedItemSet<ListItem*>& selectionOf (EQScenes& owner, bool analyser)
{
    auto& children = owner.getReferences();
    return analyser ? children.getAnalyserSelection() : children.getCurveSelection();
}
} // namespace

EQReferenceButton::EQReferenceButton (const juce::String& icon, EQScenesInstanceReference* r,
                                      bool forAnalyser)
    : IconButton (icon)
    , reference (r)
    , owner (r != nullptr ? r->getOwner() : nullptr)
    , analyser (forAnalyser)
{
    setTooltip ({});

    if (r != nullptr)
        static_cast<juce::ChangeBroadcaster*> (r)->addChangeListener (this);
    if (auto* o = owner.get())
        selectionOf (*o, analyser).addChangeListener (this);

    updateColours();
}

EQReferenceButton::~EQReferenceButton()
{
    // The owner's selection is left even when the reference went first (purged, trash cleared):
    // it would call this button after it is gone.
    if (auto* o = owner.get())
        selectionOf (*o, analyser).removeChangeListener (this);
    if (auto* r = reference.get())
        static_cast<juce::ChangeBroadcaster*> (r)->removeChangeListener (this);
    reference = nullptr;
}

EQScenesInstanceReference* EQReferenceButton::getReference() const
{
    return reference.get();
}

juce::SelectedItemSet<ListItem*>* EQReferenceButton::getOwnerSelection() const
{
    auto* o = owner.get();
    // Null also when just the reference is gone, although the owner's selection may still exist.
    if (reference.get() == nullptr || o == nullptr)
        return nullptr;

    return &selectionOf (*o, analyser);
}

int EQReferenceButton::getFlag() const
{
    auto* r = reference.get();
    if (r == nullptr)
        return 0;

    return analyser ? r->getShowAnalyser() : r->getShowCurve();
}

juce::Colour EQReferenceButton::normalColour() const
{
    const auto& look = *BriskoLook::getInstance();
    const auto accent = look.accentColour;
    const auto halfAccent = accent.interpolatedWith (juce::Colours::white, 0.5f);

    auto* selection = getOwnerSelection();
    // Being selected outweighs the flag: a selected reference gets the full accent whatever its
    // flag says.
    if (selection != nullptr && selection->isSelected (reference.get()))
        return accent;

    const int flag = getFlag();
    // The analyser button has no colour for a flag of 2: it shows white there, where the curve
    // button shows the accent.
    if (analyser)
        return flag == 1 ? halfAccent : juce::Colours::white;

    switch (flag)
    {
        case 1:
            return halfAccent;
        case 2:
            return accent;
        default:
            return juce::Colours::white;
    }
}

void EQReferenceButton::updateColours()
{
    // Without a reference there is no state to show, so the last colours stay.
    if (reference.get() == nullptr)
        return;

    const auto normal = normalColour();
    // Hovering darkens the analyser button to 80 % of its brightness but fades the curve button to
    // 80 % of its opacity.
    const auto over = analyser ? normal.withMultipliedBrightness (0.8f) : normal.withMultipliedAlpha (0.8f);
    setColours (normal, over, juce::Colours::black);
    repaint();
}

void EQReferenceButton::buttonStateChanged (juce::Button*)
{
    // The kit's button would put its toggle colours back on every hover.
    updateColours();
}

void EQReferenceButton::addFollowItem (juce::PopupMenu& menu) const
{
    menu.addItem (followSelectionId, "follow selection", true, getFlag() == 1);
}

void EQReferenceButton::applyMenu (int chosenId)
{
    // Any id other than followSelectionId leaves the flag untouched.
    auto* r = reference.get();
    if (r == nullptr || chosenId != followSelectionId)
        return;

    const int flag = getFlag() == 1 ? 0 : 1;
    if (analyser)
        r->setShowAnalyser (flag);
    else
        r->setShowCurve (flag);
}

void EQReferenceButton::mouseUp (const juce::MouseEvent& e)
{
    // Both the base class's handling and the menu may lead to this button being deleted, so it is
    // watched from before the first of them and tested after each.
    juce::Component::SafePointer<EQReferenceButton> self (this);
    IconButton::mouseUp (e);
    if (self == nullptr)
        return;

    auto* r = reference.get();
    auto* selection = getOwnerSelection();
    if (r == nullptr || selection == nullptr)
        return;

    // Where the button is released does not matter: a press dragged off it still acts.
    if (e.mods.isLeftButtonDown() && findParentComponentOfClass<ListComp>() != nullptr)
    {
        // No colours are set here: the selection's change message calls back into updateColours.
        if (selection->isSelected (r))
            selection->deselect (r);
        else
            selection->addToSelection (r);
        return;
    }

    EQComponentMenu built;
    buildMenu (built);
    const int chosen = built.show (*this, findParentComponentOfClass<OrboFrameGUI>());

    if (self != nullptr)
        applyMenu (chosen);
}
