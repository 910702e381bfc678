#pragma once

#include "AsyncNotifier.h"
#include "EnableAbleObject.h"
#include "IconSource.h"
#include "ModulationTarget.h"
#include "ParamaterRecalculator.h"
#include "ParameterInteractionListener.h"
#include "ParameterListener.h"
#include "ParameterOption.h"
#include "ParameterTextConverter.h"
#include "ParameterTextReader.h"
#include "UISource.h"
#include "XmlAble.h"

#include <atomic>

class ParameterControl;

/**
    A double-precision value with a range, a default, named options, a text form, a label, an icon
    and flags; the value every effect, voice, bus and setting is made of. setValue is the one setter.
    Concrete parameters derive from SimpleParameter, which supplies range, default and step sizes.
*/
class Parameter : public EnableAbleObject,
                  public ModulationTarget,
                  public virtual XmlAble,
                  public ParameterTextConverter,
                  public virtual IconSource,
                  public UISource,
                  public ParameterListener
{
    ORBO_XMLABLE (Parameter)

public:
    explicit Parameter (const juce::String& parameterName);
    ~Parameter() override;

    /** Shows the popup menu for a control of this parameter and applies the choice; the menu is
        open while no lock is held. */
    virtual void showPopupMenu (ParameterControl& control);

    /** The options (ids from 1, from the 100th on from ModulationTarget::MenuIds::callerAgain), a
        separator, a header "name:" when the control drives two or more parameters, then the
        modulation sections at the control's target index. */
    virtual juce::PopupMenu createPopupMenu (ParameterControl& control);

    /** Applies a result of createPopupMenu: the modulation part takes its ids first; an option's id
        sets that option on every parameter of the control, as one gesture. */
    virtual void handlePopupMenuResult (ParameterControl& control, int result);

    /** The popup menu's id of the option at the index, and the index of an id (−1 for none). */
    static int popupOptionId (int index);
    static int popupOptionIndex (int id);

    /** An empty hook for kinds that want to style the sliders that show them. */
    virtual void configureSlider (juce::Slider&) {}
    virtual void userHook() {}

    /** The option name for a chooser, else the converter's text. */
    virtual juce::String getText();

    /** Appends the list-form element (createParameterXml) to the parent. */
    virtual void addToParentXml (juce::XmlElement& parent, int xmlFlags, const juce::String& suffix = {});

    /**
        Restores the value from the list-form element found in or as the given element; a locked
        parameter is never restored. Clamping is off meanwhile, so a stored value stays as stored.
    */
    virtual void restoreFromParentXml (const juce::XmlElement& element, int xmlFlags,
                                       juce::UndoManager* undoManager, const juce::String& suffix = {});

    /** A new "parameter" element with "name", "value" and the <modulations> child. */
    virtual std::unique_ptr<juce::XmlElement> createParameterXml (const juce::String& suffix, int xmlFlags);

    /** Sets the value a drag of distance pixels at the given normalised step leads to from the gesture's
     * start. */
    virtual void setFromDrag (double distance, double step);
    virtual void dragHook() {}

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The parameter's editor, made by the factory the widget kit installs; null before it does. */
    virtual juce::Component* createComponent();

    /** Makes a parameter's default editor; the widget kit installs its slider here. */
    using ComponentFactory = juce::Component* (*) (Parameter&);
    static void setComponentFactory (ComponentFactory factory);
    juce::Component* createUI() override { return createComponent(); }

    juce::String valueToText (Parameter& parameter) override;
    juce::String getTextName (Parameter& parameter) override;

    virtual double getMinimum() const { return 0.0; }
    virtual double getMaximum() const { return 1.0; }
    virtual double getDefault() const { return 0.0; }

    /** Stores the value, in single precision, as the audio copy. */
    virtual void computeAudioValue (double v);

    /** The icon of the current option when it has one, else the parameter's own. */
    juce::String getIconName() const override;

    /** Appends an option; the parameter owns it. */
    virtual void addOption (ParameterOption* option);

    /** Renames the parameter; the name is also the tag prefix of the object form. */
    void setName (const juce::String& newName, bool force) override;
    using SimpleNamableObject::setName;

    ParameterTextReader* getTextReader() const { return textReader.get(); }
    void setTextReader (ParameterTextReader* reader) { textReader = reader; }

    double getNormalisedStart() const { return normalisedStart; }

    void* getCurrentOptionKey() const { return currentOptionKey; }
    void setCurrentOptionKey (void* key) { currentOptionKey = key; }

    ParamaterRecalculator* getRecalculator() const { return recalculator.get(); }

    void setHelpText (const juce::String& text) { helpText = text; }
    const juce::String& getHelpText() const { return helpText; }

    /** Sends a change message. */
    void setDisplayName (const juce::String& newDisplayName);

    /** The help database's title for the label, else the display name, else the name. */
    juce::String getDisplayName() const override;

    /** True when choice is on and there is at least one option. */
    bool isChoice() const { return choice && ! options.isEmpty(); }
    void setChoice (bool shouldBeChoice) { choice = shouldBeChoice; }

    double getRange() const { return getMaximum() - getMinimum(); }

    /** An extra component for the parameter popup; none for every kind. */
    virtual juce::Component* createPopupComponent() { return nullptr; }

    /** The normalised step of one pixel of drag or one wheel click under the modifiers. */
    virtual double getStepSize (const juce::ModifierKeys& mods, bool forWheel) = 0;

    /** Follows another parameter's value. */
    void parameterChanged (Parameter& other, juce::UndoManager* undoManager) override;

    /**
        The one setter. Any thread: off the message thread the change message goes through the
        AsyncNotifier, and nothing is allocated without an undo manager. When two threads set the
        value at once, one of the two values wins and the audio copy follows that one.
    */
    void setValue (double newValue, juce::UndoManager* undoManager = nullptr,
                   const juce::String& undoName = {});

    double getValue() const noexcept { return value.load (std::memory_order_relaxed); }

    /** (value − min) / (max − min); the maximum itself on an empty range. */
    double getNormalisedValue() const { return normalise (getValue()); }
    void setNormalisedValue (juce::UndoManager* undoManager, double normalised);
    void rememberNormalisedStart() { normalisedStart = getNormalisedValue(); }

    /** Records the change since the gesture's start as one undo step, in a transaction of its own when named.
     */
    void addUndoStep (juce::UndoManager* undoManager, const juce::String& undoName = {});

    double getNormalisedDefault() const { return normalise (getDefault()); }

    /** Recomputes the audio copy and tells the recalculator; the value itself is untouched. */
    void triggerRecalculation();

    void setRecalculator (ParamaterRecalculator* r) { recalculator = r; }

    /** Sends a change message when the converter changes. */
    void setTextConverter (ParameterTextConverter* converter);
    ParameterTextConverter* getTextConverter() const { return textConverter.get(); }

    /** The label override, else the name with its first character upper-cased. */
    juce::String getLabel() const;
    void setLabel (const juce::String& newLabel) { label = newLabel; }

    /** Sends a change message. */
    void setIconName (const juce::String& newIconName);

    void setUndoable (bool shouldBeUndoable) { undoable = shouldBeUndoable; }
    bool isUndoable() const { return undoable; }

    bool isReadOnly() const { return readOnly; }
    /** Always sends a change message. */
    void setReadOnly (bool shouldBeReadOnly);

    bool isDisplayOnly() const { return displayOnly; }
    void setDisplayOnly (bool shouldBeDisplayOnly);

    double getDisplayValue() const { return displayValue; }
    void setDisplayValue (double v);
    bool drawsFromDisplay() const { return drawsFromDisplayValue; }

    bool ignoresOptionsInText() const { return ignoreOptionsInText; }

    bool isLocked() const { return locked; }
    bool isClamping() const { return clamp; }

    /** Adds the listener once; a parameter added as listener takes this parameter's value at once. */
    void addParameterListener (ParameterListener* listener);
    void removeParameterListener (ParameterListener* listener);

    void addInteractionListener (ParameterInteractionListener* listener);
    int getNumInteractionListeners() const { return interactionListeners.size(); }
    ParameterInteractionListener* getInteractionListener (int index) const
    {
        return interactionListeners[index];
    }

    const juce::OwnedArray<ParameterOption>& getOptions() const { return options; }
    int getNumOptions() const { return options.size(); }

    /** Deletes every option, last first. */
    void clearOptions();

    /** The first option whose value is the value or whose key is the current key; null when none. */
    ParameterOption* getCurrentOption() const;

    /** Adds one item per option, ids from idBase + 1; returns idBase + 1 + the number of options. */
    int addOptionsToMenu (juce::PopupMenu& menu, int idBase);

    /** Applies the option chosen from a menu made by addOptionsToMenu; 0 does nothing. */
    void handleOptionMenuResult (int result, int idBase, juce::UndoManager* undoManager);

    /** Shows the options at the mouse and applies the choice (a synchronous menu). */
    void showOptionsMenu (juce::UndoManager* undoManager);

    /** Rounds to the nearest integer in double precision, halves to the even neighbour (as roundToInt). */
    static double roundHalfToEven (double v) noexcept;

    /** A value as processing may use it: limited to low..high, the fallback when not finite.
        Restored values are stored as read, so code that needs a range limits them here. */
    static double limitedValue (double v, double low, double high, double fallback) noexcept;
    double getValueWithin (double low, double high, double fallback) const noexcept
    {
        return limitedValue (getValue(), low, high, fallback);
    }

protected:
    /** Stores the value itself; for kinds whose audio copy changes the stored value (integer mode).
        Ordered with the audio copy's store, as setValue's check of a concurrent write needs. */
    void storeValue (double v) noexcept { value.store (v); }

    /** Stores the audio copy when it is representable; a value that is not keeps the previous copy. */
    bool setAudioCopy (double v) noexcept;

    double normalise (double v) const;

    juce::String converterText();
    bool matchesOption (const ParameterOption& option) const;

    juce::OwnedArray<ParameterOption> options;
    bool ignoreOptionsInText = false;
    bool choice = true;
    bool locked = false;
    bool readOnly = false;
    bool displayOnly = false;
    juce::String iconName;
    juce::String label;
    bool undoable = true;
    void* currentOptionKey = nullptr;
    bool clamp = true;
    juce::String helpText;
    juce::String displayName;
    double displayValue = 0.0;
    bool drawsFromDisplayValue = false;
    double normalisedStart = 0.0;

private:
    // Delivers the change message of a value set off the message thread.
    struct ChangeRelay : public AsyncNotifier::Receiver
    {
        explicit ChangeRelay (Parameter& p)
            : owner (p)
        {
        }
        void handleNotification() override { owner.sendSynchronousChangeMessage(); }
        Parameter& owner;
    };

    void sendValueChangeMessage();

    // The odd first value makes the first setValue always take effect. Read by any thread.
    std::atomic<double> value{345236256.12325346};
    static_assert (std::atomic<double>::is_always_lock_free);

    juce::WeakReference<ParamaterRecalculator> recalculator;
    juce::WeakReference<ParameterTextConverter> textConverter;
    juce::WeakReference<ParameterTextReader> textReader;
    juce::Array<ParameterInteractionListener*> interactionListeners;
    juce::Array<ParameterListener*> listeners;
    ChangeRelay changeRelay{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
    JUCE_DECLARE_NON_COPYABLE (Parameter)
};
