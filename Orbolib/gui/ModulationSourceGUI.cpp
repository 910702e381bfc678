#include "ModulationSourceGUI.h"
#include "BriskoLook.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationSource.h"

ModulationSourceGUI::ModulationSourceGUI (ModulationSource& s)
    : AudioItemComp (s)
    , source (&s)
    , iconButton (s.getIconName(), "icon")
    , hover (*this, [this] (bool on) { highlightConnections (on); })
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addAndMakeVisible (iconButton);
    iconButton.addListener (this);
}

ModulationSourceGUI::~ModulationSourceGUI() = default;

void ModulationSourceGUI::highlightConnections (bool on)
{
    auto* s = source.get();

    // Connections removed while lit (the row's "remove") have left the source, and undo would
    // bring them back lit: the row puts out each one it lit.
    if (!on)
        for (auto& c : lit)
            if (auto* connection = c.get())
                connection->setHighlighted (false);

    lit.clearQuick();
    if (s == nullptr)
        return;

    s->setConnectionsHighlighted (on);
    if (on)
        for (auto* c : s->getConnections())
            lit.add (c);
}

void ModulationSourceGUI::resized()
{
    const int h = getHeight();
    const int w = getWidth();

    // The item row's layout, right of the icon.
    AudioItemComp::resized();
    iconButton.setBounds (0, 0, h, h);
    getMuteButton().setBounds (h, 0, h, h);
    getSoloButton().setBounds (2 * h, 0, h, h);
    getNameLabel().setBounds (3 * h, 0, juce::jmax (0, w - 4 * h), h);
    getDeleteButton().setBounds (w - h, 0, h, h);
}

void ModulationSourceGUI::paint (juce::Graphics& g)
{
    // Nothing tells the row when its source is deleted; the first paint after finds out, and
    // the children, painted next, are gone with it.
    if (source == nullptr)
    {
        for (auto* child : getChildren())
            child->setVisible (false);
        return;
    }

    AudioItemComp::paint (g);
}

void ModulationSourceGUI::paintOverChildren (juce::Graphics& g)
{
    AudioItemComp::paintOverChildren (g);

    auto* s = source.get();
    if (s == nullptr || !s->isAnyConnectionHighlighted())
        return;

    BriskoLook::fillRoundedBox (g, BriskoLook::getInstance()->accentColour.withAlpha (0.3f), 0.0f, 0.0f,
                                (float)getWidth(), (float)getHeight());
}

void ModulationSourceGUI::buttonClicked (juce::Button* button)
{
    if (button != &iconButton)
    {
        AudioItemComp::buttonClicked (button);
        return;
    }

    if (auto* s = source.get())
        s->showInManagerOf (this);
}

void ModulationSourceGUI::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<ModulationSourceGUI> self (this);
    AudioItemComp::mouseDown (e);

    if (self == nullptr || !e.mods.isPopupMenu() || source == nullptr)
        return;

    if (e.eventComponent == this || isForwardedChildEvent (e))
        source->showSourceMenu (this);
}

void ModulationSourceGUI::mouseUp (const juce::MouseEvent& e)
{
    // The popup click was the source menu's; the item row's own menu does not follow it.
    if (e.mods.isPopupMenu())
        return;

    AudioItemComp::mouseUp (e);
}
