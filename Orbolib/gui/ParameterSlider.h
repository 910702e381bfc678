#pragma once

#include "BevelOverlayComp.h"

#include "Orbolib/core/EditLocker.h"
#include "Orbolib/core/HelpRenderer.h"
#include "Orbolib/core/Parameter.h"
#include "Orbolib/core/ParameterControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The one editor of parameters: a text box that fills a bar for the value and edits by vertical
    drags, the wheel, typed text, clicks and the parameter's popup menu. It can drive several
    parameters together; the first, the main parameter, supplies what it shows. Every value change
    it makes holds the processing lock found from it, one parameter at a time; undo steps are added
    outside it. Message thread only.
*/
class ParameterSlider : public juce::Label,
                        public juce::Slider::Listener,
                        public juce::ChangeListener,
                        public juce::Timer,
                        public HelpCompSource,
                        public ParameterControl
{
public:
    /** The style is kept for subclasses. */
    ParameterSlider (int style, Parameter* parameter, const juce::String& caption, bool showValueAlways);
    ~ParameterSlider() override;

    /** Makes the parameter the main one and follows it. */
    void setParameter (Parameter* parameter);

    /** Adds a controlled parameter once. */
    void addParameter (Parameter* parameter);

    /** Drops every controlled parameter; the main reference stays. */
    void clearParameters();

    /** The main parameter while it lives, else the first live controlled one, else null. */
    Parameter* getMainParameter() const;

    /** An empty id clears the icon. */
    void setIcon (const juce::String& id);
    const juce::String& getIcon() const { return iconId; }
    bool hasIconOutline() const { return !iconPath.isEmpty(); }

    /** Value changes run under the locker, asked before the lock found from the slider. */
    void setEditLocker (EditLocker locker) { editLocker = std::move (locker); }

    /** Asked first, for each changed parameter: parameters of several owners driven together
        each change under their own owner's locks. */
    using ParameterEditLocker = std::function<void (Parameter& changed, const std::function<void()>& edit)>;
    void setParameterEditLocker (ParameterEditLocker locker) { parameterEditLocker = std::move (locker); }

    void setClickSetsValue (bool shouldSet) { clickSetsValue = shouldSet; }
    void setShowIconOnlyOnHover (bool onlyOnHover) { showIconOnlyOnHover = onlyOnHover; }
    /** The icon instead of the value text, unless the mouse is over the slider. */
    void setHideValueUntilHover (bool hide) { hideValueUntilHover = hide; }
    void setPopupEnabled (bool enabled) { popupDisabled = !enabled; }
    void setModulationTargetIndex (int index) { modulationTargetIndex = index; }

    /** The caption, else the main parameter's converter name, else the empty caption. */
    juce::String getUndoName() const;

    /** The text painted now: the value, the undo name while values differ, or the undo name at rest. */
    juce::String getShownText() const;

    bool isRecentlyChanged() const { return recentlyChanged; }
    bool isWheelGestureOpen() const { return wheelGestureOpen; }

    /** Whether a click opens the parameter popup: the group asks for it, there is an icon and the
        popup is not switched off. */
    virtual bool opensPopupOnClick();

    /** Called by paint after the value, for subclasses. */
    virtual void paintOverlay (juce::Graphics&) {}

    // ParameterControl
    void rememberStartAll() override;
    void setAllValues (double value) override;
    void addUndoStepAll() override;
    juce::Array<Parameter*> getControlledParameters() const override;
    int getModulationTargetIndex() const override { return modulationTargetIndex; }
    int runPopupMenu (juce::PopupMenu& menu) override;
    /** The parameter locker bound to the parameter when one is set, else the edit locker. */
    EditLocker getEditLockerFor (Parameter& parameter) override;

    /** Where the popup menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& ed) override;
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    juce::Component* createHelpComponent() override;

    static constexpr int recentMs = 500;

protected:
    /** The live controlled parameters, last to first, as the gestures walk them. */
    juce::Array<Parameter*> liveLastToFirst() const;

    /** Sets one parameter under the lock found from the slider. */
    void setUnderLock (Parameter& parameter, const std::function<void (Parameter&)>& change);

    bool isShowingOptions (const Parameter& parameter) const;
    bool isTwoOptionChoice (const Parameter& parameter) const;

    void refreshFromParameter();

    /** Notes that this slider began the history's current transaction: an open wheel gesture of
        any slider (this one too) ends, so its next notch begins its own. */
    void beganTransaction();

    void endHighlight();

    juce::String caption;
    bool showValueAlways = false;
    bool recentlyChanged = false;
    bool clickSetsValue = false;
    bool showIconOnlyOnHover = false;
    bool hideValueUntilHover = false;
    bool pointerInside = false; // between mouseEnter and mouseExit
    int modulationTargetIndex = 0;
    bool popupDisabled = false;
    bool wheelGestureOpen = false;
    juce::Path iconPath;
    juce::String iconId;
    juce::WeakReference<Parameter> mainParameter;
    juce::Array<juce::WeakReference<Parameter>> controlledParameters;
    // The parameter this slider listens to, kept to stop listening only while it lives.
    juce::WeakReference<Parameter> listenedTo;
    // The parameter whose connections the hover lit, to put them out even when the slider goes
    // or changes its parameter under the mouse.
    juce::WeakReference<Parameter> highlighted;
    BevelOverlayComp bevelOverlay;
    EditLocker editLocker;
    ParameterEditLocker parameterEditLocker;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
