/*
 * Paints the label and runs its menu on release, leaving content and effect to the subclass
 * through buildMenu and applyMenu.
 */
#include "InstanceChooserLabel.h"

#include "Orbolib/gui/BriskoLook.h"

std::function<int (juce::PopupMenu&)> InstanceChooserLabel::menuHook;

InstanceChooserLabel::InstanceChooserLabel()
{
    setJustificationType (juce::Justification::centred);
}

void InstanceChooserLabel::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
    juce::Label::paint (g);
}

void InstanceChooserLabel::mouseUp (const juce::MouseEvent&)
{
    // JUCE still delivers mouse events to a disabled component.
    if (!hasModel() || !isEnabled())
        return;

    juce::PopupMenu menu;
    buildMenu (menu);

    // The menu call blocks, and the label can be deleted meanwhile; the safe pointer then turns
    // null and the result is dropped.
    juce::Component::SafePointer<InstanceChooserLabel> self (this);
    const int result =
        menuHook ? menuHook (menu) : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
    if (self != nullptr)
        applyMenu (result);
}
