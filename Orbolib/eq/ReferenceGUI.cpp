/*
 * Shows a reference's target instance as a row of controls and turns mouse input on it into edits
 * and selection changes. A press on one of four switch sliders can attach the matching parameters
 * of other instances; a release on the saturation, monitor or EQ bypass controls can open a menu
 * or toggle saturation. Changes go through editInstance, so they run for the instance they belong
 * to. Other presses in a list drive the list selection, and the analyser and curve selections
 * follow it. Menus and selection changes can destroy the row, so handlers check a safe pointer
 * before they go on.
 */
#include "ReferenceGUI.h"

#include "CurveButton.h"
#include "EQInstanceEdit.h"
#include "EQMenuPartHolder.h"
#include "EQScene.h"
#include "EQSceneReferenceGUI.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"
#include "EQScenesInstanceReference.h"
#include "GraphButton.h"

#include "Orbolib/analyser/ChannelSwitcherGUI.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UndoAbleMutoSoloChange.h"
#include "Orbolib/core/UndoableEnablement.h"
#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/fx/MeterGUI.h"
#include "Orbolib/fx/Saturation.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ColorPickerButton.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ToolbarSlider.h"

namespace
{
int rowHeight()
{
    return BriskoLook::getInstance()->rowHeight;
}

Saturation& stageOf (EQScenes& instance, bool input)
{
    auto& scene = instance.getScene();
    return input ? scene.getInputStage() : scene.getOutputStage();
}

/** A switch row in a menu, its edits under the instance's locks, finding the history through the opener. */
juce::Component* switchesInMenu (ChannelSwitches& switches, EQScenes* instance,
                                 const EQScenes* editorInstance, juce::Component& opener)
{
    // The switcher is sized before it is wrapped, and callers pass the same 5 * u by u to addPart.
    const int u = rowHeight();
    auto* switcher = new ChannelSwitcherGUI (switches, {});
    juce::WeakReference<EQScenes> weak (instance);
    juce::WeakReference<EQScenes> editor (const_cast<EQScenes*> (editorInstance));
    juce::Component::SafePointer<juce::Component> view (&opener);

    // The lockers hold both instances and the opener weakly. If the edited instance is gone, the
    // edit is dropped.
    for (int channel = 0; channel < ChannelSwitches::numChannels; ++channel)
        if (auto* button = switcher->getButton (channel))
            button->setEditLocker (
                [weak, editor, view] (const std::function<void()>& edit)
                {
                    if (auto* i = weak.get())
                        performInstanceEdit (i, editor.get(), view.getComponent(), edit);
                });

    switcher->setSize (5 * u, u);
    return new EQMenuPartHolder (switcher, opener);
}
} // namespace

// The target is resolved once, here. A row whose reference does not resolve gets no controls: the
// child pointers stay null, getRowChildren returns an empty array, and layout and mouse handling
// find nothing to work on.
ReferenceGUI::ReferenceGUI (EQScenesInstanceReference& r)
    : AudioItemComp (r)
    , reference (&r)
    , target (r.getTarget())
    , owner (r.getOwner())
{
    setComponentID ("ReferenceGUI");
    setWantsKeyboardFocus (true);

    // The row shows the instance, not the item: the kit's own controls stay out.
    for (juce::Component* c :
         {static_cast<juce::Component*> (&getMuteButton()), static_cast<juce::Component*> (&getSoloButton()),
          static_cast<juce::Component*> (&getDeleteButton()),
          static_cast<juce::Component*> (&getNameLabel())})
        c->setVisible (false);

    if (auto* o = owner.get())
    {
        // Records the starting state, so that the first selection message can tell a selection
        // just emptied from one that was empty all along.
        listSelectionWasEmpty = o->getReferences().getSelection().getNumSelected() == 0;
        auto& rate = o->getTaps().getSettings().getAnalyserSettings().getRefreshRateParameter();
        // Kept so that the destructor can unregister, and so that updateRefreshInterval can read
        // the rate without going through the owner.
        refreshRate = &rate;
        rate.addChangeListener (this);
    }

    if (auto* t = target.get())
    {
        auto& scene = t->getScene();
        auto slider = [] (int style, Parameter& p, const juce::String& label)
        { return std::make_unique<ToolbarSlider> (style, &p, label, false); };

        colour = std::make_unique<ColorPickerButton> (*t);
        name = std::make_unique<NamableObjectLabel> (*t);
        name->setJustificationType (juce::Justification::centred);
        bypass = slider (3, scene.getBypass(), "bypass");
        graphButton = std::make_unique<GraphButton> (&r);
        curveButton = std::make_unique<CurveButton> (&r);
        monitor =
            std::make_unique<ParameterSlider> (8, &scene.getListen().getMsRatio(), juce::String(), false);
        gain = slider (1, scene.getGain(), {});
        scale = slider (2, scene.getScale(), "scale");
        bypassEq = slider (6, scene.getBypassEq(), {});
        inputSaturation = slider (4, scene.getInputStage().getMix(), {});
        outputSaturation = slider (5, scene.getOutputStage().getMix(), {});
        meter = std::make_unique<MeterGUI> (t->getInputMeter());
        lock = slider (5, t->getLockParameter(), {});

        colour->setComponentID ("ColorPicker");
        name->setComponentID ("InstanceName");
        graphButton->setComponentID ("AnalyzerGraphSettings");
        curveButton->setComponentID ("EQCurveSettins");
        monitor->setComponentID ("MonitorVolume");

        juce::Component::SafePointer<ReferenceGUI> self (this);
        // These sliders edit the row's own target, which is looked up when the edit happens. The
        // lambda reaches the row through a safe pointer, since it is stored outside the row
        // object.
        for (auto* s :
             {monitor.get(), static_cast<ParameterSlider*> (gain.get()),
              static_cast<ParameterSlider*> (scale.get()), static_cast<ParameterSlider*> (lock.get())})
            s->setEditLocker (
                [self] (const std::function<void()>& edit)
                {
                    if (self != nullptr)
                        self->editInstance (self->target.get(), edit);
                });

        // An Alt press attaches other instances' parameters: each changes under its own locks.
        for (auto* s : {bypass.get(), bypassEq.get(), inputSaturation.get(), outputSaturation.get()})
            s->setParameterEditLocker (
                [self] (Parameter& changed, const std::function<void()>& edit)
                {
                    if (self != nullptr)
                        self->editInstance (self->instanceOf (changed), edit);
                });

        for (auto* c : getRowChildren())
        {
            addAndMakeVisible (c);
            ignoreChildMouseEvents (*c);
        }

        // The listener is nested, so events from parts inside these controls arrive at the row
        // too. The handlers then use the event's originalComponent to find out which control was
        // hit.
        for (juce::Component* c :
             {static_cast<juce::Component*> (colour.get()), static_cast<juce::Component*> (name.get()),
              static_cast<juce::Component*> (bypass.get()), static_cast<juce::Component*> (monitor.get()),
              static_cast<juce::Component*> (bypassEq.get()),
              static_cast<juce::Component*> (inputSaturation.get()),
              static_cast<juce::Component*> (outputSaturation.get())})
            c->addMouseListener (this, true);
    }

    const int u = rowHeight();
    // The size is set after the controls exist, because it triggers resized, which places them.
    setSize (20 * u, (int)(1.6 * u));
    updateRefreshInterval();
}

ReferenceGUI::~ReferenceGUI()
{
    if (auto* rate = refreshRate.get())
        rate->removeChangeListener (this);

    // This also runs for children that never got the listener; JUCE ignores the removal of a
    // listener that was not added.
    for (auto* c : getRowChildren())
        c->removeMouseListener (this);

    // Cleared before the children go, so that a handler called during the teardown finds no
    // reference and returns early.
    reference = nullptr;

    // Reverse order of construction.
    lock.reset();
    meter.reset();
    outputSaturation.reset();
    inputSaturation.reset();
    bypassEq.reset();
    scale.reset();
    gain.reset();
    monitor.reset();
    curveButton.reset();
    graphButton.reset();
    bypass.reset();
    name.reset();
    colour.reset();
}

EQScenesInstanceReference* ReferenceGUI::getReference() const
{
    return reference.get();
}

juce::Array<juce::Component*> ReferenceGUI::getRowChildren() const
{
    // The controls are created together when the target resolves, so the colour button stands for
    // all of them. Callers can rely on the returned pointers being non-null, except while the
    // destructor resets them.
    if (colour == nullptr)
        return {};

    return {colour.get(),           name.get(),  bypass.get(), graphButton.get(), curveButton.get(),
            monitor.get(),          gain.get(),  scale.get(),  bypassEq.get(),    inputSaturation.get(),
            outputSaturation.get(), meter.get(), lock.get()};
}

//==============================================================================
bool ReferenceGUI::isInList() const
{
    return findParentComponentOfClass<ListComp>() != nullptr;
}

// Picks the references an action applies to: this row's own, or with Alt the whole list.
// Unresolved ones are left out, and once two or more rows are selected, unselected ones are too.
// In a list of five with two selected, Alt gives those two; with one selected it gives all five,
// if they resolve. Without Alt, a row outside a selection of two gives an empty result.
juce::Array<EQScenesInstanceReference*> ReferenceGUI::getChosenReferences (bool alt) const
{
    juce::Array<EQScenesInstanceReference*> chosen;
    auto* r = reference.get();
    auto* o = owner.get();
    if (r == nullptr)
        return chosen;

    juce::Array<EQScenesInstanceReference*> listed;
    if (alt && o != nullptr)
    {
        auto& list = o->getReferences();
        for (int n = 0; n < list.size(); ++n)
            if (auto* each = dynamic_cast<EQScenesInstanceReference*> (list.getItem (n)))
                listed.add (each);
    }
    else
    {
        listed.add (r);
    }

    auto* selection = o != nullptr ? &o->getReferences().getSelection() : nullptr;
    const bool onlySelected = selection != nullptr && selection->getNumSelected() >= 2;

    for (auto* each : listed)
        if (each->getTarget() != nullptr && (!onlySelected || selection->isSelected (each)))
            chosen.add (each);

    return chosen;
}

// Fixes the choice before a menu opens. The references are held weakly because list entries can be
// deleted while the menu is up.
ReferenceGUI::WeakReferences ReferenceGUI::chosenNow (bool alt) const
{
    WeakReferences weak;
    for (auto* r : getChosenReferences (alt))
        weak.add (r);
    return weak;
}

void ReferenceGUI::editInstance (EQScenes* instance, const std::function<void()>& edit)
{
    performInstanceEdit (instance, owner.get(), this, edit);
}

// Finds the instance whose locks a parameter needs. Parameters attached by the last Alt press are
// looked up in the list made by pressOnSwitch; anything else counts as the row's own target.
EQScenes* ReferenceGUI::instanceOf (Parameter& parameter) const
{
    for (const auto& [p, instance] : attached)
        if (p.get() == &parameter)
            return instance.get();

    return target.get();
}

//==============================================================================
ToolbarSlider* ReferenceGUI::switchSliderOf (const juce::MouseEvent& e) const
{
    // The hit may be on a part inside the slider, so a parent test is needed beside the direct
    // comparison.
    for (auto* s : {bypass.get(), bypassEq.get(), inputSaturation.get(), outputSaturation.get()})
        if (s != nullptr && (e.originalComponent == s || s->isParentOf (e.originalComponent)))
            return s;

    return nullptr;
}

juce::Component* ReferenceGUI::childOf (const juce::MouseEvent& e) const
{
    for (auto* c : getRowChildren())
        if (e.originalComponent == c || c->isParentOf (e.originalComponent))
            return c;

    return nullptr;
}

void ReferenceGUI::pressOnSwitch (ToolbarSlider& slider, const juce::MouseEvent& e)
{
    auto* p = slider.getMainParameter();
    auto* t = target.get();
    if (p == nullptr || t == nullptr)
        return;

    // The position in the master parameter list is what links instances: if the pressed parameter
    // is at index 2, the parameter at index 2 of every chosen instance is attached. A parameter
    // outside the list gives -1 and is edited alone.
    const int index = t->getScene().getMasterParameters().indexOf (p);
    // Resets the slider to its main parameter at every press, so that instances attached by an
    // earlier Alt press are not changed by this one.
    slider.clearParameters();
    slider.addParameter (p);
    attached.clear();

    if (!e.mods.isAltDown() || index < 0)
        return;

    const auto chosen = getChosenReferences (true);
    for (int n = chosen.size(); --n >= 0;)
        if (auto* other = chosen.getUnchecked (n)->getTarget())
            if (auto* q = other->getScene().getMasterParameters()[index])
            {
                slider.addParameter (q);
                // Kept in step with the slider's parameters, because instanceOf uses this list to
                // choose the instance to lock when one of them changes.
                attached.emplace_back (q, other);
            }

    // The slider remembered only its own start when it took the press.
    if (p->getNumOptions() == 2)
        slider.mouseDown (e.getEventRelativeTo (&slider));
    else
        slider.rememberStartAll();
}

void ReferenceGUI::followListSelection (const juce::MouseEvent& e)
{
    auto* r = reference.get();
    auto* o = owner.get();
    if (r == nullptr || o == nullptr)
        return;

    auto& children = o->getReferences();
    // A value of 1 means the reference follows the list selection; with another value its analyser
    // display is left alone here. The curve below has its own setting and selection.
    if (r->getShowAnalyser() == 1)
    {
        // Deselecting first matters for a Command press, which toggles: the row is then added
        // rather than switched off.
        children.getAnalyserSelection().deselect (r);
        children.getAnalyserSelection().addToSelectionBasedOnModifiers (r, e.mods);
    }
    if (r->getShowCurve() == 1)
    {
        children.getCurveSelection().deselect (r);
        children.getCurveSelection().addToSelectionBasedOnModifiers (r, e.mods);
    }
}

void ReferenceGUI::mouseDown (const juce::MouseEvent& e)
{
    if (reference.get() == nullptr)
        return;

    // A press on a switch belongs to that switch and must not change the selection, so it ends
    // here.
    if (auto* s = switchSliderOf (e))
    {
        pressOnSwitch (*s, e);
        return;
    }

    if (!isInList())
        return;

    // Changing the analyser or curve selection can rebuild the rows and delete this one, so the
    // base class is called only if the row survived.
    juce::Component::SafePointer<ReferenceGUI> self (this);
    followListSelection (e);
    if (self != nullptr)
        AudioItemCompLight::mouseDown (e);
}

void ReferenceGUI::mouseUp (const juce::MouseEvent& e)
{
    if (reference.get() == nullptr)
        return;

    juce::Component::SafePointer<ReferenceGUI> self (this);
    beginTransaction ("change saturation", this);
    auto* child = childOf (e);
    const bool popup = e.mods.isCommandDown() || e.mods.isPopupMenu();
    // Decides whether the base class also gets this release. The saturation controls leave it
    // true; the monitor's right click and any release on the EQ bypass turn it off.
    bool leaveToRow = true;

    if (child != nullptr && (child == inputSaturation.get() || child == outputSaturation.get()))
    {
        const bool input = child == inputSaturation.get();
        // Alt is read here, before any menu opens, so the choice matches the keys held at the
        // release.
        const auto chosen = chosenNow (e.mods.isAltDown());

        if (popup)
        {
            EQComponentMenu built;
            buildSaturationMenu (built, input);
            const int result = built.show (*child, findParentComponentOfClass<OrboFrameGUI>());
            // The row may have been deleted while the menu was up, and every member access below
            // would then be invalid.
            if (self == nullptr)
                return;
            // Takes the choice made before the menu opened; a selection changed meanwhile has no
            // effect on it.
            applySaturationMenu (result, input, chosen);
        }
        else if (e.mods.isMiddleButtonDown() || (e.mods.isShiftDown() && e.mods.isAltDown()))
        {
            toggleSaturation (input, chosen);
        }
    }
    else if (child != nullptr && child == monitor.get() && e.mods.isRightButtonDown())
    {
        leaveToRow = false;
        EQComponentMenu built;
        buildMonitorMenu (built);
        // The result is not needed: the switches in the menu make their changes themselves,
        // through the lockers set in switchesInMenu.
        built.show (*child, nullptr);
    }
    else if (child != nullptr && child == bypassEq.get())
    {
        leaveToRow = false;
        if (popup)
        {
            beginTransaction ({}, child);
            EQComponentMenu built;
            buildBypassEqMenu (built);
            built.show (*child, nullptr);
        }
    }

    if (self == nullptr || !leaveToRow || !isInList())
        return;

    AudioItemCompLight::mouseUp (e);
}

//==============================================================================
void ReferenceGUI::buildSaturationMenu (EQComponentMenu& built, bool input) const
{
    if (auto* t = target.get(); t != nullptr && reference.get() != nullptr)
        stageOf (*t, input).getType().addOptionsToMenu (built.menu, saturationTypeIdBase);
}

void ReferenceGUI::applySaturationMenu (int chosenId, bool input, const WeakReferences& chosen)
{
    // A dismissed menu returns 0, which is below the base like any id that is not a saturation
    // type, so nothing changes.
    if (chosenId < saturationTypeIdBase || reference.get() == nullptr)
        return;

    auto* history = findHistory (this);

    // Every listed instance is set here, each under its own locks: the instances' own Alt rule
    // would set them all again from inside one instance's locks.
    const HeldModifiers::Override noKeys ({});

    // Both steps are tested again for every entry, since a reference or its target may have gone
    // while the menu was open.
    for (int n = chosen.size(); --n >= 0;)
        if (auto* r = chosen.getReference (n).get())
            if (auto* t = r->getTarget())
                editInstance (t,
                              [t, input, chosenId, history] {
                                  stageOf (*t, input).getType().handleOptionMenuResult (
                                      chosenId, saturationTypeIdBase, history);
                              });
}

void ReferenceGUI::toggleSaturation (bool input, const WeakReferences& chosen)
{
    auto* own = target.get();
    if (own == nullptr || reference.get() == nullptr)
        return;

    auto* history = findHistory (this);
    // Read once, before the loop, so that all chosen instances end in the same state, the opposite
    // of this row's. If this row is unmuted and another is already muted, both get mute true and
    // mix enablement false. Reading the state inside the loop would flip them individually.
    const bool muted = stageOf (*own, input).isMuted();

    // The undo manager takes ownership of an action it performs. Without a history the action is
    // run directly and then deleted here, so the change still happens but cannot be undone.
    auto perform = [history] (juce::UndoableAction* action)
    {
        if (history != nullptr)
        {
            history->perform (action);
            return;
        }
        std::unique_ptr<juce::UndoableAction> owned (action);
        owned->perform();
    };

    for (int n = chosen.size(); --n >= 0;)
        if (auto* r = chosen.getReference (n).get())
            if (auto* t = r->getTarget())
                editInstance (t,
                              [&, t]
                              {
                                  auto& stage = stageOf (*t, input);
                                  perform (new UndoAbleMutoSoloChange (stage, !muted));
                                  perform (new UndoableEnablement (stage.getMix(), muted));
                              });
}

void ReferenceGUI::buildMonitorMenu (EQComponentMenu& built)
{
    auto* t = target.get();
    // The monitor is tested as well because it is passed by reference as the opener, through which
    // the edits find their history.
    if (t == nullptr || reference.get() == nullptr || monitor == nullptr)
        return;

    const int u = rowHeight();
    built.menu.addSectionHeader ("listen to channel");
    built.addPart (monitorSwitchesId, switchesInMenu (t->getScene().getListen(), t, owner.get(), *monitor),
                   5 * u, u);
}

void ReferenceGUI::buildBypassEqMenu (EQComponentMenu& built)
{
    auto* t = target.get();
    if (t == nullptr || reference.get() == nullptr || bypassEq == nullptr)
        return;

    const int u = rowHeight();
    built.menu.addSectionHeader ("audible curves");
    built.addPart (procSwitchesId, switchesInMenu (t->getScene().getProc(), t, owner.get(), *bypassEq), 5 * u,
                   u);
    built.menu.addSeparator();
    built.menu.addItem (okId, "ok", true, false);
}

//==============================================================================
void ReferenceGUI::updateRefreshInterval()
{
    // A row without a target has no meter, and one without an owner has no rate; in both cases
    // there is nothing to set.
    if (auto* rate = refreshRate.get(); rate != nullptr && meter != nullptr)
        meter->setRefreshInterval (EQSceneReferenceGUI::refreshIntervalFor (rate->getValue()));
}

void ReferenceGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Runs for any source, since the refresh rate parameter reports through this same callback.
    updateRefreshInterval();

    auto* r = reference.get();
    auto* o = owner.get();
    if (r != nullptr && o != nullptr)
    {
        auto& children = o->getReferences();
        if (source == &children.getSelection())
        {
            // Only a selection that has just been emptied: the kit also calls this when a list
            // takes the row, and rows are rebuilt as the selections change.
            const bool empty = children.getSelection().getNumSelected() == 0;
            // Going from two selected rows to none takes this reference out of the selections it
            // follows. A repeated message with the selection still empty does nothing, so an
            // analyser or curve chosen on its own is kept.
            if (empty && !listSelectionWasEmpty)
            {
                if (r->getShowAnalyser() == 1)
                    children.getAnalyserSelection().deselect (r);
                if (r->getShowCurve() == 1)
                    children.getCurveSelection().deselect (r);
            }
            // Updated just for messages of the list selection; other sources would otherwise
            // overwrite the state the comparison depends on.
            listSelectionWasEmpty = empty;
        }
    }

    AudioItemComp::changeListenerCallback (source);
}

void ReferenceGUI::selectItem (ListItem* chosenItem, juce::ModifierKeys modifiers)
{
    // The list selection changes first, then the analyser and curve selections follow with the
    // same modifiers. An item that is not an instance reference stops after this step.
    AudioItemComp::selectItem (chosenItem, modifiers);

    auto* r = dynamic_cast<EQScenesInstanceReference*> (chosenItem);
    auto* o = owner.get();
    if (r == nullptr || o == nullptr)
        return;

    auto& children = o->getReferences();
    if (r->getShowAnalyser() == 1)
        children.getAnalyserSelection().addToSelectionBasedOnModifiers (r, modifiers);
    if (r->getShowCurve() == 1)
    {
        children.getCurveSelection().deselect (r);
        children.getCurveSelection().addToSelectionBasedOnModifiers (r, modifiers);
    }
}

//==============================================================================
void ReferenceGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int x = 0;

    // Moves x on even for a null control, so the positions of the others do not depend on it.
    auto place = [&x, h] (juce::Component* c, int width)
    {
        if (c != nullptr)
            c->setBounds (x, 0, width, h);
        x += width;
    };

    const auto children = getRowChildren();
    if (children.isEmpty())
        return;

    place (colour.get(), h);
    place (name.get(), 3 * h);
    for (juce::Component* c :
         {static_cast<juce::Component*> (bypass.get()), static_cast<juce::Component*> (graphButton.get()),
          static_cast<juce::Component*> (curveButton.get()), static_cast<juce::Component*> (monitor.get()),
          static_cast<juce::Component*> (gain.get()), static_cast<juce::Component*> (scale.get()),
          static_cast<juce::Component*> (bypassEq.get()),
          static_cast<juce::Component*> (inputSaturation.get()),
          static_cast<juce::Component*> (outputSaturation.get())})
        place (c, h);
    // The meter takes the width the rest leaves: colour 1, name 3, nine controls and the lock 1
    // make 14 row heights. With w = 1000 and h = 40 it gets 440 and spans 520 to 960, and the lock
    // fills the last 40.
    place (meter.get(), w - 14 * h);
    place (lock.get(), h);
}

void ReferenceGUI::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
    AudioItemComp::paint (g);
}

void ReferenceGUI::paintOverChildren (juce::Graphics& g)
{
    auto* r = reference.get();
    if (r == nullptr)
        return;

    AudioItemComp::paintOverChildren (g);
    // The colour is read at every paint, so a repaint is enough to show a changed one.
    g.setColour (r->getColour().withAlpha (0.2f));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 5.0f);
}
