#pragma once

#include "Orbolib/core/Parameter.h"
#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MultiFXChainElement;
class PresetListGUI;

/**
    The editor frame of every element: a header with the settings gear and the element's preset
    bar, below it the element's own editor (or the parameter grid), and the settings overlay the
    gear switches (a dark backdrop and the element's property panel over the editor area). The
    overlay follows the element's settings flag, so every open frame of one element shows the same.
    Holds the element weakly; once it is gone the frame draws nothing and ignores the gear.
*/
class MultiFXEditorII : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    /** The dark backdrop under the settings panel. */
    class BackDrop : public juce::Component
    {
    public:
        BackDrop();
        void paint (juce::Graphics& g) override;
    };

    /** Takes ownership of the custom editor; without one the frame shows the parameter grid. */
    MultiFXEditorII (MultiFXChainElement& element, juce::Component* customEditor);
    ~MultiFXEditorII() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    IconButton& getGearButton() { return gearButton; }
    BackDrop& getBackDrop() { return backDrop; }
    juce::PropertyPanel& getPropertyPanel() { return propertyPanel; }
    juce::Component* getEditor() const { return editor.get(); }
    PresetListGUI* getPresetBar() const { return presetBar.get(); }

private:
    /** Fills the panel from the element and remembers the parameters it was filled for. */
    void fillPanel (MultiFXChainElement& e);

    juce::WeakReference<MultiFXChainElement> element;
    std::unique_ptr<PresetListGUI> presetBar;
    std::unique_ptr<juce::Component> editor;
    BackDrop backDrop;
    IconButton gearButton{"gear"};
    juce::PropertyPanel propertyPanel;

    // The element's parameters when the panel was last filled.
    juce::Array<juce::WeakReference<Parameter>> panelParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXEditorII)
};
