/*
 * Draws and edits one main parameter, together with others that follow the same gestures. Mouse,
 * wheel and text input run the same course: remember the start values, change the live parameters
 * through setUnderLock, then record the undo steps outside the lock. The parameter's change
 * message comes back through changeListenerCallback, which refreshes the label and restarts the
 * timer. That one timer ends both the brief display of the value and an open wheel gesture.
 * Parameters are held weakly and may die at any time.
 */
#include "ParameterSlider.h"

#include "BriskoLook.h"
#include "CompPopup.h"
#include "ParameterAnalyzer.h"
#include "ParameterPopup.h"
#include "SVGIcon.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/ParameterGroup.h"

#include <cmath>

// When set, it stands in for showing the menu, and its return value is taken as the chosen item.
std::function<int (juce::PopupMenu&)> ParameterSlider::menuHook;

namespace
{
// The slider whose gesture began the current transaction; message thread only.
juce::Component::SafePointer<ParameterSlider>& transactionStarter()
{
    // A safe pointer, so it turns null when the slider that began the transaction is deleted.
    static juce::Component::SafePointer<ParameterSlider> starter;
    return starter;
}
} // namespace

ParameterSlider::ParameterSlider (int, Parameter* parameter, const juce::String& sliderCaption,
                                  bool valueAlways)
    : caption (sliderCaption)
    , showValueAlways (valueAlways)
{
    if (parameter != nullptr)
    {
        setTooltip (parameter->getHelpText());
        setName (parameter->getLabel());
    }

    setOpaque (true);
    setBufferedToImage (true);
    // A single click does not open the text editor, a double click does, and losing the focus
    // keeps the typed text.
    setEditable (false, true, false);
    setRepaintsOnMouseActivity (true);
    addAndMakeVisible (bevelOverlay);
    setParameter (parameter);
}

ParameterSlider::~ParameterSlider()
{
    // Without this the parameter's connections would stay lit after the slider is gone.
    endHighlight();

    if (auto* p = listenedTo.get())
        p->removeChangeListener (this);
}

//==============================================================================
void ParameterSlider::setParameter (Parameter* parameter)
{
    // Setting the same parameter again changes nothing. Null is let through, so that a slider can
    // be detached.
    if (parameter != nullptr && mainParameter.get() == parameter)
        return;

    endHighlight();

    if (auto* old = mainParameter.get())
    {
        // The old main parameter leaves the controlled list too; the others added through
        // addParameter stay.
        controlledParameters.removeAllInstancesOf (juce::WeakReference<Parameter> (old));
        old->removeChangeListener (this);
    }

    mainParameter = parameter;
    listenedTo = parameter;

    if (parameter != nullptr)
    {
        addParameter (parameter);
        parameter->addChangeListener (this);
    }

    refreshFromParameter();
}

void ParameterSlider::addParameter (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    // A parameter listed twice would take each edit twice, and a two-option toggle would then flip
    // it straight back.
    for (auto& p : controlledParameters)
        if (p.get() == parameter)
            return;

    controlledParameters.add (parameter);
}

void ParameterSlider::clearParameters()
{
    controlledParameters.clear();
}

Parameter* ParameterSlider::getMainParameter() const
{
    // Once the main parameter is gone, the first live controlled one takes its place, so callers
    // must check for null only when none is left.
    if (auto* p = mainParameter.get())
        return p;

    for (auto& p : controlledParameters)
        if (p.get() != nullptr)
            return p.get();

    return nullptr;
}

juce::Array<Parameter*> ParameterSlider::getControlledParameters() const
{
    juce::Array<Parameter*> live;
    for (auto& p : controlledParameters)
        if (auto* parameter = p.get())
            live.add (parameter);
    return live;
}

// Gives a copy, so the list may change while a caller loops over it. The parameter passed to the
// constructor is the first in the list and therefore comes last here.
juce::Array<Parameter*> ParameterSlider::liveLastToFirst() const
{
    auto live = getControlledParameters();
    std::reverse (live.begin(), live.end());
    return live;
}

void ParameterSlider::setIcon (const juce::String& id)
{
    if (id == iconId)
        return;

    iconId = id;

    if (id.isNotEmpty())
    {
        iconPath = SVGIcon::getInstance()->getIconPath (id);
        // The fresh path has its own size; resized fits it to the slider. If the slider has no
        // size yet, the first real layout does it.
        resized();
    }
    else
    {
        iconPath.clear();
    }

    repaint();
}

// The caption wins, then the name from the main parameter's text converter, and last the empty
// caption. The same text serves as the label while no value is shown.
juce::String ParameterSlider::getUndoName() const
{
    if (caption.isNotEmpty())
        return caption;

    if (auto* main = getMainParameter())
        if (auto* converter = main->getTextConverter())
            return converter->getTextName (*main);

    return caption;
}

juce::String ParameterSlider::getShownText() const
{
    auto* main = getMainParameter();
    if (main == nullptr)
        return {};

    const bool hoverShowsValue = hideValueUntilHover && pointerInside;
    if (!(isMouseButtonDown() || recentlyChanged || showValueAlways || hoverShowsValue))
        return getUndoName();

    // One value cannot stand for parameters that differ: with values 0.3 and 0.7 the name is shown
    // instead.
    for (auto* p : getControlledParameters())
        if (p->getValue() != main->getValue())
            return getUndoName();

    return main->getText();
}

bool ParameterSlider::isShowingOptions (const Parameter& parameter) const
{
    return parameter.getNumOptions() > 0 && !parameter.ignoresOptionsInText();
}

bool ParameterSlider::isTwoOptionChoice (const Parameter& parameter) const
{
    return parameter.isChoice() && parameter.getNumOptions() == 2;
}

bool ParameterSlider::opensPopupOnClick()
{
    return findParameterGroup (this).isGrouped() && hasIconOutline() && !popupDisabled;
}

//==============================================================================
void ParameterSlider::setUnderLock (Parameter& parameter, const std::function<void (Parameter&)>& change)
{
    // The per-parameter locker goes before both editLocker and the lock found from the component.
    if (parameterEditLocker)
    {
        // The edit captures its arguments by reference, so the locker has to run it before it
        // returns.
        parameterEditLocker (parameter, [&] { change (parameter); });
        return;
    }

    runEditLocked (editLocker, this, [&] { change (parameter); });
}

EditLocker ParameterSlider::getEditLockerFor (Parameter& parameter)
{
    if (!parameterEditLocker)
        return editLocker;

    // Held weakly: a menu's action may outlive the parameter.
    juce::WeakReference<Parameter> weak (&parameter);
    // The locker is copied into the closure, which therefore does not depend on this slider
    // staying alive. If the parameter has died, the edit is not run.
    return [locker = parameterEditLocker, weak] (const std::function<void()>& edit)
    {
        if (auto* p = weak.get())
            locker (*p, edit);
    };
}

void ParameterSlider::rememberStartAll()
{
    for (auto* p : liveLastToFirst())
        p->rememberNormalisedStart();
}

void ParameterSlider::setAllValues (double value)
{
    // The undo step comes from addUndoStepAll, outside the lock.
    for (auto* p : liveLastToFirst())
        setUnderLock (*p, [value] (Parameter& q) { q.setValue (value); });
}

void ParameterSlider::addUndoStepAll()
{
    // The history is looked up once and may be null; the parameters are asked to add their step in
    // either case.
    auto* history = findHistory (this);
    for (auto* p : getControlledParameters())
        p->addUndoStep (history, {});
}

int ParameterSlider::runPopupMenu (juce::PopupMenu& menu)
{
    if (menuHook)
        return menuHook (menu);

    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
}

//==============================================================================
void ParameterSlider::mouseEnter (const juce::MouseEvent&)
{
    pointerInside = true;
    // Picks up the current state before the pointer's arrival shows the value for recentMs.
    refreshFromParameter();
    recentlyChanged = true;
    startTimer (recentMs);

    endHighlight();
    if (auto* main = getMainParameter())
    {
        main->setConnectionsHighlighted (true);
        // The lit parameter is remembered, as the main one may be another by the time the pointer
        // leaves, and the light must go off where it went on.
        highlighted = main;
    }

    showHelpFor (this, this, true);
    repaint();
}

void ParameterSlider::mouseExit (const juce::MouseEvent&)
{
    pointerInside = false;
    showHelpFor (nullptr, this, false);
    endHighlight();
    repaint();
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    auto* main = getMainParameter();
    if (main == nullptr || main->isReadOnly())
        return;

    showHelpFor (nullptr, this, false);

    for (auto* p : liveLastToFirst())
        for (int i = p->getNumInteractionListeners(); --i >= 0;)
            if (auto* l = p->getInteractionListener (i))
                l->interactionStarted (*p, e);

    if (clickSetsValue && getWidth() > 0)
    {
        // The horizontal position becomes the normalised value of the main parameter alone: x 30
        // in a width of 120 gives 0.25. The width test above prevents a division by zero.
        const auto x = (double)e.x / (double)getWidth();
        setUnderLock (*main, [x] (Parameter& p) { p.setNormalisedValue (nullptr, x); });
    }

    rememberStartAll();
    // The transaction begins at the press, so the undo steps added on release belong to this
    // gesture. Dragging itself records none.
    beginTransaction (getUndoName(), this);
    beganTransaction();

    if (e.mods.isLeftButtonDown() && opensPopupOnClick())
        ParameterPopup::show (main, this, false);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    auto* main = getMainParameter();
    if (main == nullptr || main->isReadOnly())
        return;

    // The whole vertical distance since the press, positive downwards. It is negated below so that
    // upward movement raises the value: 12 pixels up gives d = -12 and a drag of +12.
    const auto d = e.getDistanceFromDragStartY();
    if (d == 0)
        return;

    const bool visible = getAlpha() != 0.0f;
    for (auto* p : liveLastToFirst())
    {
        // A visible parameter that shows options is chosen from its menu and does not follow a
        // drag; under a fully transparent slider it still does.
        if (visible && isShowingOptions (*p))
            continue;

        const auto step = p->getStepSize (e.mods, false);
        setUnderLock (*p, [d, step] (Parameter& q) { q.setFromDrag (-(double)d, step); });
    }
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    auto* main = getMainParameter();
    if (main == nullptr || main->isReadOnly())
        return;

    CompPopup::closeAfter (CompPopup::closeDelayMs);
    // The menu opened below can lead to this slider's deletion, so it is checked before members
    // are used again.
    juce::Component::SafePointer<juce::Component> self (this);

    // Tested first, so a command-click on a two-option choice resets it to the default and does
    // not toggle it.
    if (e.mods.isCommandDown())
    {
        rememberStartAll();
        setUnderLock (*main, [] (Parameter& p) { p.setValue (p.getDefault()); });
        addUndoStepAll();
    }
    else if (isTwoOptionChoice (*main))
    {
        rememberStartAll();
        for (auto* p : liveLastToFirst())
        {
            // Without options, getFirst and getLast would give null, which the next lines would
            // dereference.
            if (p->getNumOptions() == 0)
                continue;

            const auto first = p->getOptions().getFirst()->getValue();
            const auto last = p->getOptions().getLast()->getValue();
            // Any value other than the first goes to the first. With options 0 and 1 this flips
            // between them; a controlled parameter with options 0, 1 and 2 goes from 1 to 0, and
            // then to 2.
            setUnderLock (*p, [first, last] (Parameter& q)
                          { q.setValue (q.getValue() != first ? first : last); });
        }
        addUndoStepAll();
    }
    else if (!e.mouseWasDraggedSinceMouseDown())
    {
        if (e.mods.isPopupMenu() || main->getNumOptions() > 0)
            main->showPopupMenu (*this);
    }
    else if (e.getDistanceFromDragStartY() != 0)
    {
        // A purely sideways drag set nothing in mouseDrag, so it adds no undo step.
        addUndoStepAll();
    }

    if (self == nullptr)
        return;

    for (auto* p : getControlledParameters())
        for (int i = p->getNumInteractionListeners(); --i >= 0;)
            if (auto* l = p->getInteractionListener (i))
                l->interactionEnded (*p, e);
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* main = getMainParameter();
    if (main == nullptr || main->isReadOnly())
        return;

    rememberStartAll();

    // The first match decides: the popup with its text editor, then the help row for a transparent
    // slider or one no wider than high, and last the label's own editor. Shift or a choice
    // parameter keeps that last editor closed.
    if (opensPopupOnClick())
        ParameterPopup::show (main, this, true);
    else if (getAlpha() == 0.0f || getWidth() <= getHeight())
        activateHelpFor (this);
    else if (!e.mods.isShiftDown() && !main->isChoice())
        juce::Label::mouseDoubleClick (e);

    addUndoStepAll();
}

void ParameterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Skips events from child components and any notch with a sideways part.
    if (e.eventComponent != this || wheel.deltaX != 0.0f || wheel.deltaY == 0.0f)
        return;

    auto* main = getMainParameter();
    if (main == nullptr || main->isReadOnly())
        return;

    if (getAlpha() != 0.0f && isShowingOptions (*main))
        return;

    // The start is taken anew on each notch, before the values move.
    rememberStartAll();
    // Only the sign of the wheel movement counts, so a delta of 0.1 and one of 2.0 both move by
    // one step.
    const double direction = wheel.deltaY < 0.0f ? -1.0 : 1.0;

    // Another slider's gesture in between began a transaction this notch must not join.
    if (!wheelGestureOpen || transactionStarter().getComponent() != this)
    {
        beginTransaction ("change \"" + getUndoName() + "\"", this);
        beganTransaction();
        // Must follow beganTransaction, which clears the flag.
        wheelGestureOpen = true;
    }

    for (auto* p : liveLastToFirst())
    {
        const auto step = p->getStepSize (e.mods, true);
        setUnderLock (*p, [direction, step] (Parameter& q) { q.setFromDrag (direction, step); });
    }

    // Notches of one open gesture share a transaction, so undo takes them back together.
    addUndoStepAll();

    // Every notch, even one that changes nothing at the range's end, keeps the gesture open for
    // the same time, so a later notch never joins another gesture's transaction.
    startTimer (recentMs);

    if (opensPopupOnClick())
        ParameterPopup::show (main, this, false);
}

void ParameterSlider::textEditorReturnKeyPressed (juce::TextEditor& ed)
{
    // The text is read before the base class closes the editor.
    const auto text = ed.getText();
    rememberStartAll();

    for (auto* p : liveLastToFirst())
        if (auto* reader = p->getTextReader())
        {
            const auto v = reader->textToValue (*p, text);
            // Each parameter reads the text with its own reader; a NaN or infinite result leaves
            // that parameter as it was.
            if (std::isfinite (v))
                setUnderLock (*p, [v] (Parameter& q) { q.setValue (v); });
        }

    // The base call closes the editor and notifies listeners, which may delete this slider.
    juce::Component::SafePointer<juce::Component> self (this);
    juce::Label::textEditorReturnKeyPressed (ed);

    if (self != nullptr)
        addUndoStepAll();
}

void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    if (auto* main = getMainParameter())
        main->addUndoStep (findHistory (this), {});
}

void ParameterSlider::endHighlight()
{
    if (auto* p = highlighted.get())
        p->setConnectionsHighlighted (false);

    highlighted = nullptr;
}

void ParameterSlider::beganTransaction()
{
    // A press ends any wheel gesture, so the next notch begins a new transaction and does not join
    // this one.
    wheelGestureOpen = false;
    transactionStarter() = this;
}

//==============================================================================
void ParameterSlider::refreshFromParameter()
{
    auto* main = getMainParameter();
    if (main == nullptr)
        return;

    setBufferedToImage (!main->isDisplayOnly());
    // A read-only slider lets the mouse through to whatever lies behind it.
    setInterceptsMouseClicks (!main->isReadOnly(), !main->isReadOnly());
    setMouseCursor (main->isReadOnly() ? juce::MouseCursor::NormalCursor
                                       : juce::MouseCursor::PointingHandCursor);

    const auto icon = main->getIconName();
    // A parameter without an icon name keeps the icon set through setIcon.
    if (icon.isNotEmpty())
        setIcon (icon);

    setEnabled (main->isEnabled());
    // The text only mirrors the parameter here, so the label's listeners are not told of an edit.
    setText (main->getText(), juce::dontSendNotification);
}

void ParameterSlider::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromParameter();
    recentlyChanged = true;
    // Restarting the timer extends the display, so during steady changes the value stays visible
    // until recentMs after the last one.
    startTimer (recentMs);
    repaint();
}

void ParameterSlider::timerCallback()
{
    // Reached once no notch or change has restarted the timer for recentMs, which ends the wheel
    // gesture and lets the popup close after its delay.
    if (wheelGestureOpen)
    {
        CompPopup::closeAfter (CompPopup::closeDelayMs);
        wheelGestureOpen = false;
    }

    recentlyChanged = false;
    repaint();
    stopTimer();
}

juce::Component* ParameterSlider::createHelpComponent()
{
    return new ParameterAnalyzer (getMainParameter());
}

//==============================================================================
void ParameterSlider::paint (juce::Graphics& g)
{
    auto* main = getMainParameter();
    // A fully transparent slider paints nothing, yet the mouse handlers still serve it.
    if (main == nullptr || getAlpha() == 0.0f)
        return;

    const auto& look = *BriskoLook::getInstance();
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    if (isOpaque())
        g.fillAll (look.baseColour);
    else
        BriskoLook::fillBaseBox (g, 0.0f, 0.0f, w, h);

    auto textColour = look.textColour;

    if (isTwoOptionChoice (*main))
    {
        // A two-option choice has no bar; a value other than 0 shows by the accent colour of its
        // text.
        if (main->getValue() != 0.0)
            textColour = look.accentColour;
    }
    else
    {
        // A non-finite position (NaN centre, odd range) draws from 0: it must not reach an int.
        const auto position = [] (double v) { return std::isfinite (v) ? (float)juce::jlimit (0.0, 1.0, v) : 0.0f; };
        const auto u = position (main->getNormalisedValue());
        auto o = 0.0f;
        if (main->drawsFromDisplay())
        {
            const auto range = main->getMaximum() - main->getMinimum();
            // The bar starts at the display value's place in the range; an empty range gives 0 and
            // avoids the division. With range -1 to 1 and display value 0, o is 0.5.
            o = range != 0.0 ? position ((main->getDisplayValue() - main->getMinimum()) / range) : 0.0f;
        }

        g.setColour (look.accentColour);

        if (h > w)
        {
            // The y axis points down, so positions are taken from the bottom. At height 100, u
            // 0.75 and o 0.5 fill from 25 to 50, with the line at 50.
            const auto yu = h - u * h;
            const auto yo = h - o * h;
            g.fillRect (juce::Rectangle<float> (2.0f, juce::jmin (yu, yo), w - 4.0f, std::abs (yu - yo)));
            g.drawHorizontalLine ((int)yo, 0.0f, w);
        }
        else
        {
            // The smaller position is the left edge, so the bar grows either way from o: at width
            // 100, u 0.75 and o 0.5 fill 50 to 75, and u 0.25 fills 25 to 50.
            g.fillRect (juce::Rectangle<float> (juce::jmin (o, u) * w, 2.0f, std::abs (u - o) * w, h - 4.0f));
            g.drawVerticalLine ((int)(o * w), 0.0f, h);
        }
    }

    g.setFont (BriskoLook::getLabelFont (w, h));

    const bool drawIcon = !showValueAlways && hasIconOutline() && (!showIconOnlyOnHover || isMouseOver()) &&
                          !(hideValueUntilHover && pointerInside);
    if (drawIcon)
    {
        g.setColour (textColour.withMultipliedAlpha (0.8f));
        g.fillPath (iconPath);
    }
    else if (!isBeingEdited())
    {
        g.setColour (textColour);
        g.drawFittedText (getShownText(), getLocalBounds().reduced (2), juce::Justification::centred, 1);
    }

    paintOverlay (g);

    const auto veil = [&] (juce::Colour c) { BriskoLook::fillRoundedBox (g, c, 0.0f, 0.0f, w, h, 5.0f); };

    // The veils lie over the finished drawing and can add up, for example on a highlighted slider
    // that is also pressed.
    if (main->isAnyConnectionHighlighted())
        veil (look.accentColour.withAlpha (0.3f));
    if (isMouseButtonDown())
        veil (look.hoverColour);
    if (!isEnabled())
        veil (look.shadowColour);
}

void ParameterSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The icon path is scaled in place, so fitting it to an empty size would flatten it and no
    // later layout could restore it.
    if (w <= 0 || h <= 0)
        return;

    setFont (BriskoLook::getLabelFont ((float)w, (float)h));
    bevelOverlay.setBounds (getLocalBounds());
    juce::Label::resized();

    if (!iconPath.isEmpty())
        iconPath.applyTransform (iconPath.getTransformToScaleToFit (0.1f * (float)w, 0.1f * (float)h,
                                                                    0.8f * (float)w, 0.8f * (float)h, true));
}
