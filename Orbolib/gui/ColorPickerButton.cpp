/*
 * Shows a colour as a button and opens a colour selector in a popup on a right click. A pick
 * arrives in changeListenerCallback, which passes it to the targets added through
 * addColoredObject. A change on the watched object is first put into the selector, whose own
 * announcement then reaches the targets by the same path.
 */
#include "ColorPickerButton.h"

#include "BriskoLook.h"

#include "Orbolib/core/ColorableObject.h"

ColorPickerButton::ColorPickerButton (ColorableObject& object)
    : selector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                    juce::ColourSelector::editableColour | juce::ColourSelector::showSliders |
                    juce::ColourSelector::showColourspace,
                4, 7)
    , colouredObject (static_cast<ColoredObject*> (&object))
{
    auto& look = *BriskoLook::getInstance();
    selector.setSize (300, 300);
    selector.setColour (juce::ColourSelector::backgroundColourId, look.darkColour);
    selector.setColour (juce::ColourSelector::labelTextColourId, look.textColour);
    selector.setColour (juce::Slider::thumbColourId, look.accentColour);
    // Set silently, so that taking over the object's present colour does not count as a pick.
    selector.setCurrentColour (object.getColour(), juce::dontSendNotification);

    selector.addChangeListener (this);
    object.addChangeListener (this);
    setBufferedToImage (true);
}

ColorPickerButton::~ColorPickerButton()
{
    selector.removeChangeListener (this);

    // The object may have been deleted before this button, so it is looked up again instead of
    // being kept as a plain reference.
    if (auto* b = liveObjectBroadcaster())
        b->removeChangeListener (this);
}

juce::ChangeBroadcaster* ColorPickerButton::liveObjectBroadcaster() const
{
    if (auto* object = dynamic_cast<ColorableObject*> (colouredObject.get()))
        return object;

    return nullptr;
}

void ColorPickerButton::addColoredObject (ColorListener* target)
{
    if (target == nullptr)
        return;

    for (auto& t : targets)
        if (t.get() == target)
            return;

    targets.add (target);
}

juce::PopupMenu ColorPickerButton::createMenu()
{
    juce::PopupMenu menu;
    // The menu only refers to the selector, which stays a member. The false keeps a click on it
    // from closing the menu.
    menu.addCustomItem (1, selector, 300, 300, false);
    return menu;
}

int ColorPickerButton::showMenu (juce::PopupMenu& menu)
{
    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
}

void ColorPickerButton::mouseUp (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;

    auto menu = createMenu();
    showMenu (menu); // the selector tells its picks itself; the chosen id means nothing more
}

void ColorPickerButton::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    BriskoLook::fillRoundedBox (g, BriskoLook::getInstance()->darkColour, 0.0f, 0.0f, w, h);
    // The dark layer underneath shows through when the picked colour is translucent.
    BriskoLook::fillRoundedBox (g, selector.getCurrentColour(), 0.0f, 0.0f, w, h);
    BriskoLook::drawBevelBox (g, juce::Colours::transparentWhite, 0.0f, 0.0f, w, h, 10.0f);
}

void ColorPickerButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &selector)
    {
        const auto colour = selector.getCurrentColour();

        // Running backwards keeps the index valid if a callback shortens the list; entries whose
        // target is gone are skipped.
        for (int i = targets.size(); --i >= 0;)
            if (auto* target = targets[i].get())
                target->colourChanged (colour);
    }
    else if (auto* object = colouredObject.get(); object != nullptr && source == liveObjectBroadcaster())
    {
        // The selector announces only real changes, so a colour it sent does not come back round.
        selector.setCurrentColour (object->getColour(), juce::sendNotification);
    }

    // The button is cached as an image, so a new colour shows only after a repaint.
    repaint();
}
