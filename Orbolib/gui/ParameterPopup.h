#pragma once

#include "ParameterSlider.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The floating editor of one parameter in the shared popup window: its name and a larger slider.
    It edits under the processing lock and in the history of the slider that opened it (its
    owner), although it lives in the popup window. Message thread only.
*/
class ParameterPopup : public juce::Component,
                       public juce::Button::Listener,
                       public LockSource,
                       public HistorySource,
                       private juce::ComponentListener
{
public:
    ParameterPopup (Parameter* parameter, ParameterSlider* owner);
    ~ParameterPopup() override;

    /**
        Opens the popup for the parameter under the owner slider. A popup already shown for the
        same parameter is kept and takes the owner as its new one; another parameter's popup is
        replaced. With editText its slider opens its text editor and the window stays open.
    */
    static void show (Parameter* parameter, ParameterSlider* owner, bool editText);

    /** The popup the shared window shows now, or null. */
    static ParameterPopup* getShown();

    ParameterSlider& getSlider() { return slider; }
    juce::Label& getNameLabel() { return nameLabel; }
    juce::DrawableButton& getExpandButton() { return expandButton; }
    ParameterSlider* getOwner() const { return owner.getComponent(); }
    void setOwner (ParameterSlider* newOwner);

    /** Sizes the popup from the name and value texts. */
    void updateSize();

    juce::CriticalSection& getLock() override;
    OrboHistory* getHistory() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The width limit of the name's lines. */
    static constexpr float nameLineWidth = 250.0f;

private:
    juce::Component* windowToDrag();

    // With its owner gone the popup finds no lock and no history: its slider lets go of the
    // parameter, so a gesture still running in it changes nothing.
    void componentBeingDeleted (juce::Component& component) override;

    juce::Label nameLabel;
    ParameterSlider slider;
    juce::DrawableButton expandButton{"expand", juce::DrawableButton::ImageOnButtonBackground};
    juce::ComponentDragger dragger;
    std::unique_ptr<juce::Component> extraEditor;
    juce::Component::SafePointer<ParameterSlider> owner;
    juce::WeakReference<Parameter> parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPopup)
};
