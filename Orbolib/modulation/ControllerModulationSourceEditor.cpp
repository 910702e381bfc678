/*
 * Shows a controller source's mode on a button and lets the user change it from a menu. A click
 * builds the menu, runs it and passes the chosen id to applyModeMenuResult(), while change
 * messages from the source keep the text current. The source is held weakly, so each path checks
 * it before use.
 */
#include "ControllerModulationSourceEditor.h"
#include "MidiModulationNode.h"

std::function<int (juce::PopupMenu&)> ControllerModulationSourceEditor::menuHook;

namespace
{
juce::String textForMode (int mode)
{
    // Any mode other than absolute reads as an encoder.
    return mode != ControllerModulationSource::absoluteMode ? "encoder controller" : "absolute controller";
}
} // namespace

ControllerModulationSourceEditor::ControllerModulationSourceEditor (ControllerModulationSource& s)
    : source (&s)
{
    addAndMakeVisible (modeButton);
    modeButton.addListener (this);
    // The cast picks the base whose change messages are wanted; the destructor must name the same
    // one to deregister.
    static_cast<ModulationSource&> (s).addChangeListener (this);
    // Called directly to give the button its first text; the argument is not used.
    changeListenerCallback (nullptr);
}

ControllerModulationSourceEditor::~ControllerModulationSourceEditor()
{
    if (auto* s = source.get())
        static_cast<ModulationSource*> (s)->removeChangeListener (this);

    modeButton.removeListener (this);
}

juce::PopupMenu ControllerModulationSourceEditor::createModeMenu() const
{
    auto* s = source.get();
    // With no source the mode is -1, which ticks neither item.
    const int mode = s != nullptr ? s->getMode() : -1;

    juce::PopupMenu menu;
    menu.addItem (1, "absolute controller", true, mode == ControllerModulationSource::absoluteMode);
    menu.addItem (2, "encoder controller", true, mode == ControllerModulationSource::encoderMode);
    return menu;
}

void ControllerModulationSourceEditor::applyModeMenuResult (int chosen)
{
    auto* s = source.get();
    if (s == nullptr || chosen <= 0)
        return;

    // Ids start at 1 because a popup menu returns 0 when dismissed: id 2 sets mode 1. The text is
    // then read back from the source, so it shows the mode actually in force.
    s->setMode (chosen - 1);
    modeButton.setButtonText (textForMode (s->getMode()));
}

void ControllerModulationSourceEditor::buttonClicked (juce::Button* button)
{
    if (button != &modeButton || source == nullptr)
        return;

    auto menu = createModeMenu();
    juce::Component::SafePointer<ControllerModulationSourceEditor> alive (this);
    // The hook is static, so while set it answers for every editor.
    const int chosen = menuHook ? menuHook (menu) : menu.show();

    // The menu's loop may have deleted the editor.
    if (alive != nullptr)
        applyModeMenuResult (chosen);
}

void ControllerModulationSourceEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* s = source.get())
        modeButton.setButtonText (textForMode (s->getMode()));
}

void ControllerModulationSourceEditor::paint (juce::Graphics&)
{
    // Nothing tells the editor when its source is deleted; the first paint after finds out.
    if (source == nullptr)
        modeButton.setVisible (false);
}

void ControllerModulationSourceEditor::resized()
{
    modeButton.setBounds (getLocalBounds());
}
