#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ControllerModulationSource;

/**
    The editor of a learned controller's source: one button that shows the mode and offers
    "absolute controller" and "encoder controller". The change is not undoable. Holds the source
    weakly; once it is gone the editor does nothing. Message thread only.
*/
class ControllerModulationSourceEditor : public juce::Button::Listener,
                                         public juce::ChangeListener,
                                         public juce::Component
{
public:
    explicit ControllerModulationSourceEditor (ControllerModulationSource& source);
    ~ControllerModulationSourceEditor() override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Ids 1 "absolute controller" and 2 "encoder controller", the current mode ticked. */
    juce::PopupMenu createModeMenu() const;

    /** A chosen id sets the mode (id − 1) and the button's text; 0 changes nothing. */
    void applyModeMenuResult (int chosen);

    /** Where the mode menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    juce::TextButton& getModeButton() { return modeButton; }

private:
    juce::TextButton modeButton{"mode"};
    juce::WeakReference<ControllerModulationSource> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerModulationSourceEditor)
};
