/*
 * Frames an element's editor with a header row and a settings panel that can cover it. The element
 * holds the open or closed state: the gear button only toggles it there, and
 * changeListenerCallback brings the button, backdrop and panel into line.
 */
#include "MultiFXEditorII.h"
#include "ElementSliderSet.h"
#include "MultiFXChainElement.h"
#include "MultiFXEditor.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/PresetListGUI.h"

MultiFXEditorII::BackDrop::BackDrop()
{
    // The backdrop takes the clicks itself, so the editor dimmed beneath it cannot be operated
    // while the settings are open.
    setInterceptsMouseClicks (true, false);
}

void MultiFXEditorII::BackDrop::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
}

MultiFXEditorII::MultiFXEditorII (MultiFXChainElement& e, juce::Component* customEditor)
    : element (&e)
{
    if (auto* presets = e.getPresetList())
        presetBar = std::make_unique<PresetListGUI> (*presets);

    // The editor passed in is owned from here on; without one the generic slider grid is used.
    editor.reset (customEditor != nullptr ? customEditor : new MultiFXEditor (e));

    if (presetBar != nullptr)
        addAndMakeVisible (*presetBar);
    addAndMakeVisible (*editor);

    gearButton.setTooltip ({});
    addAndMakeVisible (gearButton);
    gearButton.addListener (this);

    backDrop.setAlpha (0.8f);
    addChildComponent (backDrop);
    addChildComponent (propertyPanel);

    e.addChangeListener (this);
    changeListenerCallback (nullptr);
}

MultiFXEditorII::~MultiFXEditorII()
{
    if (auto* e = element.get())
        e->removeChangeListener (this);

    gearButton.removeListener (this);
}

void MultiFXEditorII::buttonClicked (juce::Button* button)
{
    if (button != &gearButton)
        return;

    if (auto* e = element.get())
        e->toggleSettingsShown();
}

void MultiFXEditorII::fillPanel (MultiFXChainElement& e)
{
    propertyPanel.clear();
    e.addPropertiesTo (propertyPanel);
    // Remembered so that a later change message can tell whether the rows still match the element.
    panelParameters = holdParameters (e.getParameters());
}

void MultiFXEditorII::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = element.get();
    if (e == nullptr)
        return;

    const bool on = e->isSettingsShown();
    // Has to be worked out before setVisible below, after which an opening panel would look as if
    // it had been open already.
    const bool opening = on && !propertyPanel.isVisible();

    gearButton.setToggleStateAndUpdate (on);
    backDrop.setVisible (on);
    propertyPanel.setVisible (on);

    if (!on)
        return;

    // Refilled only for another parameter list: a refill drops the row being edited and its focus.
    if (opening || !sameParameters (panelParameters, e->getParameters()))
        fillPanel (*e);

    if (opening)
    {
        // The panel is raised second so that it ends up above the backdrop, and it also takes the
        // keyboard focus.
        backDrop.toFront (false);
        propertyPanel.toFront (true);
    }
}

void MultiFXEditorII::resized()
{
    const int c = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    const int h = getHeight();

    gearButton.setBounds (0, 0, c, c);
    if (presetBar != nullptr)
        presetBar->setBounds (c, 0, juce::jmax (0, w - c), c);

    const juce::Rectangle<int> editorArea (0, c, w, juce::jmax (0, h - c));
    editor->setBounds (editorArea);
    // Both cover only the editor area, which leaves the gear button in reach to close the
    // settings.
    backDrop.setBounds (editorArea);
    propertyPanel.setBounds (editorArea);
}

void MultiFXEditorII::paint (juce::Graphics&)
{
    if (element.get() == nullptr)
        hideChildrenOfEmptyEditor (*this);
}
