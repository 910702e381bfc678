#pragma once

#include "Orbolib/fx/MultiFxToolbar.h"
#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EQSceneBand;
class ListItem;
class EQScenes;
class ParameterSlider;
class ToolbarSlider;
class UIControllButton;
class UIControllerButtonListener;

/** Clears the reference list selection when the references toggle goes off. */
class ReferenceDeselector : public juce::Button::Listener
{
public:
    explicit ReferenceDeselector (EQScenes* instance);
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<EQScenes> instance;
};

/**
    The EQ product's toolbar: the frame's buttons, the edited instance's dry, wet and presets, a
    clear button, the own instance's power and linear-phase switches and the toggles of the
    editor's rows and layers. Edits of another instance run under that instance's locks.
    Message thread only.
*/
class EQToolbar : public MultiFxToolbar
{
public:
    EQToolbar (EQScenes* instance, MultiFxProduct* product);
    ~EQToolbar() override;

    /** The clear button clears the edited instance's bands in "clear list"; others go to the frame. */
    void buttonClicked (juce::Button* button) override;

    /** Dry, wet and preset bar follow the edited instance. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    ToolbarSlider& getPowerSwitch() { return *powerSwitch; }
    IconButton& getClearButton() { return clearButton; }
    UIControllButton& getReferencesToggle() { return *referencesToggle; }
    UIControllButton& getBandListToggle() { return *bandListToggle; }
    UIControllButton& getSelectedBandToggle() { return *selectedBandToggle; }
    UIControllButton& getGraphToggle() { return *graphToggle; }
    UIControllButton& getAnalyserToggle() { return *analyserToggle; }
    ToolbarSlider& getLinearPhaseSwitch() { return *linearPhaseSwitch; }

    /** The instance the dry, wet and preset bar act on now, or null. */
    EQScenes* getShownInstance() const;

private:
    juce::WeakReference<EQScenes> instance;
    juce::WeakReference<EQScenes> shownInstance;
    std::unique_ptr<ReferenceDeselector> deselector;
    std::unique_ptr<ToolbarSlider> powerSwitch;
    IconButton clearButton{"clear"};
    std::unique_ptr<UIControllButton> referencesToggle;
    std::unique_ptr<UIControllerButtonListener> masterFollower;
    std::unique_ptr<UIControllButton> bandListToggle, selectedBandToggle, graphToggle;
    std::unique_ptr<ToolbarSlider> linearPhaseSwitch;
    std::unique_ptr<UIControllButton> analyserToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQToolbar)
};

/** The small value popup of one band: gain, frequency and Q, 100 px wide. */
class EQPopup : public juce::Component
{
public:
    EQPopup (EQSceneBand* band, juce::Component* opener);
    ~EQPopup() override;

    void resized() override;

    /** The popup of the shared window for the band at the anchor; without a band only the current one. */
    static EQPopup* showFor (EQSceneBand* band, juce::Component* anchor);

    /** Hides the shared window after the time, at once for 0. */
    static void hide (int milliseconds);

    EQSceneBand* getBand() const;
    ParameterSlider& getSlider (int index) { return *sliders[index]; }

private:
    juce::WeakReference<ListItem> band;
    juce::Component::SafePointer<juce::Component> opener;
    std::unique_ptr<ParameterSlider> sliders[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPopup)
};
