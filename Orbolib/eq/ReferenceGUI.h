#pragma once

#include "EQComponentMenu.h"

#include "Orbolib/gui/AudioItemComp.h"

#include <memory>
#include <utility>
#include <vector>

class ColorPickerButton;
class CurveButton;
class EQScenes;
class EQScenesInstanceReference;
class GraphButton;
class MeterGUI;
class NamableObjectLabel;
class Parameter;
class ParameterSlider;
class Saturation;
class ToolbarSlider;

/**
    The row of one EQ instance reference: the referenced instance's colour, name, scene switches
    and levels, saturation amounts, meter and lock, with gestures that edit several instances at
    once (Alt) and that feed the owner's analyser and curve selections. Every edit of an instance
    runs under that instance's own locks, one instance at a time. Holds the reference weakly; once
    it is gone the row paints nothing over its children and its gestures do nothing. Message
    thread only.
*/
class ReferenceGUI : public AudioItemComp
{
public:
    explicit ReferenceGUI (EQScenesInstanceReference& reference);
    ~ReferenceGUI() override;

    EQScenesInstanceReference* getReference() const;

    /**
        The references a gesture acts on, each resolving to an instance: of the listed ones (with
        Alt the owner's whole list, else only this row's reference) all while the owner's list
        selection holds fewer than two references, otherwise only the selected ones.
    */
    juce::Array<EQScenesInstanceReference*> getChosenReferences (bool alt) const;

    /** The saturation stage's "type" options, ids from saturationTypeIdBase. */
    void buildSaturationMenu (EQComponentMenu& menu, bool input) const;

    /** Applies a chosen type to the stage of every listed reference's instance, last to first. */
    void applySaturationMenu (int chosenId, bool input,
                              const juce::Array<juce::WeakReference<EQScenesInstanceReference>>& chosen);

    /** The on/off toggle of the stage for every listed reference's instance, by this row's stage. */
    void toggleSaturation (bool input,
                           const juce::Array<juce::WeakReference<EQScenesInstanceReference>>& chosen);

    /** "listen to channel" with the scene's "listen" switches. */
    void buildMonitorMenu (EQComponentMenu& menu);

    /** "audible curves" with the scene's "proc" switches, then "ok". */
    void buildBypassEqMenu (EQComponentMenu& menu);

    static constexpr int saturationTypeIdBase = 1000;
    static constexpr int monitorSwitchesId = 1;
    static constexpr int procSwitchesId = 4;
    static constexpr int okId = 666;

    /** The children in layout order (colour, name, bypass, analyser and curve buttons, monitor,
        gain, scale, bypassEq, input and output saturation, meter, lock); empty without a target. */
    juce::Array<juce::Component*> getRowChildren() const;

    ColorPickerButton* getColourButton() const { return colour.get(); }
    NamableObjectLabel* getInstanceNameLabel() const { return name.get(); }
    ToolbarSlider* getBypassSlider() const { return bypass.get(); }
    GraphButton* getGraphButton() const { return graphButton.get(); }
    CurveButton* getCurveButton() const { return curveButton.get(); }
    ParameterSlider* getMonitorSlider() const { return monitor.get(); }
    ToolbarSlider* getGainSlider() const { return gain.get(); }
    ToolbarSlider* getScaleSlider() const { return scale.get(); }
    ToolbarSlider* getBypassEqSlider() const { return bypassEq.get(); }
    ToolbarSlider* getInputSaturationSlider() const { return inputSaturation.get(); }
    ToolbarSlider* getOutputSaturationSlider() const { return outputSaturation.get(); }
    MeterGUI* getMeter() const { return meter.get(); }
    ToolbarSlider* getLockSlider() const { return lock.get(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void selectItem (ListItem* item, juce::ModifierKeys modifiers) override;

private:
    using WeakReferences = juce::Array<juce::WeakReference<EQScenesInstanceReference>>;

    /** Which of the switch sliders (bypass, bypassEq, saturations) the event started in, or null. */
    ToolbarSlider* switchSliderOf (const juce::MouseEvent& e) const;
    /** Which of the children the row listens to the event comes from, or null (the row itself). */
    juce::Component* childOf (const juce::MouseEvent& e) const;

    void pressOnSwitch (ToolbarSlider& slider, const juce::MouseEvent& e);
    void followListSelection (const juce::MouseEvent& e);
    WeakReferences chosenNow (bool alt) const;
    bool isInList() const;
    void updateRefreshInterval();

    /** Runs an edit of the instance under its own locks (the lock found from the row as well for
        the owner itself). */
    void editInstance (EQScenes* instance, const std::function<void()>& edit);
    /** The instance a parameter driven by a switch slider belongs to. */
    EQScenes* instanceOf (Parameter& parameter) const;

    juce::WeakReference<EQScenesInstanceReference> reference;
    juce::WeakReference<EQScenes> target;
    juce::WeakReference<EQScenes> owner;
    juce::WeakReference<Parameter> refreshRate;
    bool listSelectionWasEmpty = true;
    // The parameters an Alt press attached to a switch slider, with their instances.
    std::vector<std::pair<juce::WeakReference<Parameter>, juce::WeakReference<EQScenes>>> attached;

    std::unique_ptr<ColorPickerButton> colour;
    std::unique_ptr<NamableObjectLabel> name;
    std::unique_ptr<ToolbarSlider> bypass;
    std::unique_ptr<GraphButton> graphButton;
    std::unique_ptr<CurveButton> curveButton;
    std::unique_ptr<ParameterSlider> monitor;
    std::unique_ptr<ToolbarSlider> gain, scale, bypassEq, inputSaturation, outputSaturation;
    std::unique_ptr<MeterGUI> meter;
    std::unique_ptr<ToolbarSlider> lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceGUI)
};
