/*
 * Shows a band as a handle on the graph and turns mouse gestures into edits of that band. The
 * handle holds its band, scene and editor instance weakly and looks them up again in each
 * callback. A gesture goes from mouseDown, which stores start values, through mouseDrag, which
 * computes from them, to mouseUp, which ends the audition before recording undo steps. The handle
 * that was hit passes the event on to other handles of the selection; receivedItself stops those
 * from passing it on again. Parameter values are set inside edit or performInstanceEdit.
 */
#include "EQBandGUIGraphic.h"

#include "EQBandGraphDotPane.h"
#include "EQInstanceEdit.h"
#include "EQInstanceList.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"
#include "EQToolbar.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/CompPopup.h"
#include "Orbolib/gui/SVGIcon.h"

#include <cmath>

// When set, this takes the finished menu in place of the modal display, and its return value is
// treated as the chosen item id: returning 4 acts like a click on "enabled".
std::function<int (juce::PopupMenu&)> EQBandGUIGraphic::menuHook;

namespace
{
bool anyButton (const juce::ModifierKeys& mods)
{
    return mods.isAnyMouseButtonDown();
}

// Either Alt or the middle button is enough. The state is read again on each drag event, so an
// audition can begin or stop in the middle of a gesture.
bool auditionKeys (const juce::ModifierKeys& mods)
{
    return mods.isAltDown() || mods.isMiddleButtonDown();
}

/** The scene's listen band shown and audible, or hidden and muted; the shown flag with the
    change message the graph follows. */
EQSceneBand& showListenBand (EQScene& scene, bool shown)
{
    auto& listen = scene.getListenBand();
    const juce::uint8 state = shown ? 1 : 0;
    // The message goes out only when the flag really changes; otherwise each drag event would
    // notify the graph again. The mute state is written on every call.
    if (listen.getPopupState() != state)
    {
        listen.setPopupState (state);
        listen.sendChangeMessage();
    }
    listen.setMuted (!shown);
    return listen;
}

// Yields null for a parameter that is no broadcaster, which callers check before adding or
// removing themselves.
juce::ChangeBroadcaster* broadcasterOf (Parameter& parameter)
{
    return dynamic_cast<juce::ChangeBroadcaster*> (&parameter);
}

/** The parameter's options as items (ids idBase + 1 + index), each with its icon, in the accent
    colour when ticked; icons[i] stands in for an option without one. */
void addOptionItems (juce::PopupMenu& menu, Parameter& parameter, int idBase,
                     const juce::StringArray& icons = {})
{
    const auto* current = parameter.getCurrentOption();
    const auto& options = parameter.getOptions();
    for (int i = 0; i < options.size(); ++i)
    {
        // An index past the end of a StringArray yields an empty string, so the icon list may be
        // shorter than the options or left out.
        auto icon = options[i]->getIconName();
        if (icon.isEmpty())
            icon = icons[i];
        juce::PopupMenu::Item item (options[i]->getName());
        // The extra 1 keeps the base itself free: with base 100, option index 2 gets id 103.
        // handleOptionMenuResult is later given the id together with the same base.
        item.itemID = idBase + 1 + i;
        item.isTicked = options[i] == current;
        item.image = SVGIcon::getInstance()->createIconDrawable (icon, item.isTicked);
        menu.addItem (std::move (item));
    }
}

/** The band whose value popup shows now; asks without creating the popup window, which a
    handle deleted late (at shut-down) must not bring back. */
EQSceneBand* bandOfShownPopup()
{
    auto* window = CompPopup::getInstanceWithoutCreating();
    // The window can hold other content than an EQPopup, in which case the cast gives null and no
    // band is reported.
    auto* popup = window != nullptr ? dynamic_cast<EQPopup*> (window->getContent()) : nullptr;
    return popup != nullptr ? popup->getBand() : nullptr;
}

// applyBandMenu tells the groups apart by comparing with these bases, so their order matters and a
// group must not grow into the next: types and kinds have room for 49 options each. Copy and move
// ids start at the base itself, so list position 3 is 1003 or 2003, while option ids start one
// above theirs.
enum MenuIds
{
    removeId = 1,
    duplicateId = 2,
    mirrorId = 3,
    enabledId = 4,
    typeBase = 100,
    kindBase = 150,
    channelBase = 200,
    copyBase = 1000,
    moveBase = 2000
};
} // namespace

EQBandGUIGraphic::EQBandGUIGraphic (EQSceneBand* b, EQBandGraphDotPane* p, EQScenes* i)
    : editorInstance (i)
    , band (b)
    , scene (b != nullptr ? dynamic_cast<EQScene*> (b->getScene()) : nullptr)
    , pane (p)
{
    // With buffering, paint runs only after a repaint or a size change, so any state that alters
    // the look must lead to a repaint call.
    setBufferedToImage (true);

    // The band, each of its parameters and the scene's switches and messages.
    if (b != nullptr)
        watcher = std::make_unique<EQSceneWatcher> (
            scene.get(), [this] { changeListenerCallback (nullptr); }, b);

    setComponentID ("EQGraphHandle");

    // These listeners belong to the editor's instance: its selections and its dot scale. All of
    // them end in the same callback, which works out size, place and visibility from scratch and
    // so needs no source.
    if (auto* editor = editorInstance.get())
    {
        editor->getReferences().getBandReader().getSelection().addChangeListener (this);
        editor->getReferences().getCurveSelection().addChangeListener (this);
        if (auto* dot = broadcasterOf (editor->getDotScale()))
            dot->addChangeListener (this);
    }
    // The colour listener sits on the instance that owns the band, which can differ from the
    // editor's.
    if (auto* owner = getBandInstance())
        owner->addColorListener (this);

    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    changeListenerCallback (nullptr);
}

EQBandGUIGraphic::~EQBandGUIGraphic()
{
    // Deleted mid-gesture (its band left the edited bands): the audition ends as a release would.
    if (gestureRunning)
        edit ([this] { auditionRelease(); });

    // From here on no band or scene message can call back into a half-destroyed handle.
    watcher.reset();
    if (auto* editor = editorInstance.get())
    {
        editor->getReferences().getBandReader().getSelection().removeChangeListener (this);
        editor->getReferences().getCurveSelection().removeChangeListener (this);
        if (auto* dot = broadcasterOf (editor->getDotScale()))
            dot->removeChangeListener (this);
    }
    if (auto* owner = getBandInstance())
        owner->removeColorListener (this);
    // The highlight is stored in the band, which may live on, so it has to be cleared here. The
    // popup is hidden only if it shows this very band.
    if (auto* b = getBand())
    {
        b->setHighlighted (false);
        if (bandOfShownPopup() == b)
            EQPopup::hide (0);
    }
}

EQSceneBand* EQBandGUIGraphic::getBand() const
{
    return band.get();
}

EQScene* EQBandGUIGraphic::getScene() const
{
    return scene.get();
}

EQScenes* EQBandGUIGraphic::getBandInstance() const
{
    auto* s = scene.get();
    return s != nullptr ? s->getOwner() : nullptr;
}

bool EQBandGUIGraphic::isSelected() const
{
    auto* b = getBand();
    auto* editor = editorInstance.get();
    return b != nullptr && editor != nullptr &&
           editor->getReferences().getBandReader().getSelection().isSelected (b);
}

// Both the band's instance and the editor's are handed over, because they need not be the same.
void EQBandGUIGraphic::edit (const std::function<void()>& change) const
{
    performInstanceEdit (getBandInstance(), editorInstance.get(), this, change);
}

int EQBandGUIGraphic::getSide() const
{
    // A dot scale of 1.5 gives a side of 45 pixels. Without an editor there is no scale to read
    // and the present width stands.
    auto* editor = editorInstance.get();
    return editor != nullptr ? (int)(30.0 * editor->getDotScale().getValueWithin (0.0, 2.0, 1.0))
                             : getWidth();
}

template <typename Test>
void EQBandGUIGraphic::forEachOtherHandle (Test&& test, const std::function<void (EQBandGUIGraphic&)>& act)
{
    auto* p = pane.getComponent();
    if (p == nullptr)
        return;

    // The list is read by index each time: a handler may have changed it.
    for (int i = p->getHandles().size(); --i >= 0;)
    {
        // Handles whose band has gone are skipped, so test and act may rely on a band. Each handle
        // is tested right before it is acted on, so a test sees what earlier actions changed.
        auto* h = p->getHandles()[i];
        if (h != nullptr && h != this && h->getBand() != nullptr && test (*h))
            act (*h);
    }
}

//==============================================================================
void EQBandGUIGraphic::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The size has to be set before updatePosition, which centres the handle by half its width and
    // height.
    if (editorInstance != nullptr)
    {
        const int side = getSide();
        setSize (side, side);
    }

    if (auto* b = getBand())
    {
        // A listen band never shows a handle, even while it is shown in the graph.
        setVisible (b->isShownInGraph() && !b->isListenBand());
        updatePosition();
    }
    repaint();
}

void EQBandGUIGraphic::updatePosition()
{
    auto* b = getBand();
    auto* parent = getParentComponent();
    if (b == nullptr || parent == nullptr)
        return;

    // Full gain range spans half the height. With range 12 and gain 6 the offset is 0.25, so in a
    // parent 400 high the centre lies at y = 100. A range of zero puts the handle in the middle
    // instead of dividing by it.
    const double range = b->getGainRange();
    const double offset = range != 0.0 ? (b->getGainDecibels() / range) * 0.5 : 0.0;
    // The value serves directly as a fraction of the parent's width: 0.5 in a parent 800 wide puts
    // the centre at x = 400, and a handle 30 wide then starts at 385.
    const float frequency = (float)b->getFrequency().getValue();
    const int x = (int)((float)parent->getWidth() * frequency);
    const int y = (int)((0.5f - (float)offset) * (float)parent->getHeight());
    setTopLeftPosition (x - getWidth() / 2, y - getHeight() / 2);
}

void EQBandGUIGraphic::parentSizeChanged()
{
    // The place is a fraction of the parent's size, so it moves with a resize even if the band is
    // unchanged.
    changeListenerCallback (nullptr);
    updatePosition();
}

void EQBandGUIGraphic::colourChanged (juce::Colour)
{
    // The colour passed in is not needed, since paint looks the display colour up again.
    repaint();
}

//==============================================================================
juce::Path EQBandGUIGraphic::createShape() const
{
    // Both paint and hitTest build on this outline, so the area that reacts to the mouse matches
    // the form: a rectangle for a linear-phase band, otherwise an ellipse.
    juce::Path shape;
    const auto area = getLocalBounds().toFloat();
    auto* b = getBand();
    if (b != nullptr && b->isLinearPhase())
        shape.addRectangle (area);
    else
        shape.addEllipse (area);
    return shape;
}

bool EQBandGUIGraphic::hitTest (int x, int y)
{
    // The last argument is the tolerance for flattening curves, not a margin around the outline.
    return createShape().contains ((float)x, (float)y, 1.0f);
}

void EQBandGUIGraphic::paint (juce::Graphics& g)
{
    auto* b = getBand();
    if (b == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    const int w = getWidth(), h = getHeight();
    const bool linear = b->isLinearPhase();
    auto shape = createShape();

    const int s = w - 3;
    const juce::Rectangle<float> ring ((float)((w - s) / 2), (float)((h - s) / 2), (float)s, (float)s);

    if (b->isHighlighted())
    {
        g.setColour (look.accentColour.withAlpha (0.2f));
        g.fillEllipse (ring);
    }

    const auto centred = [&] (float fraction)
    {
        const float side = fraction * (float)w;
        return juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre());
    };

    // The dark base is a scaled copy, 24 pixels at width 30. The original outline stays unscaled
    // for the coloured layer drawn above it.
    auto base = shape;
    base.applyTransform (base.getTransformToScaleToFit (centred (0.8f), true));
    g.setColour (look.baseColour.withMultipliedBrightness (0.5f));
    g.fillPath (base);

    auto c = EQScenes::getDisplayColour (editorInstance.get(), b->getChannelIndex() - 1, getBandInstance());
    // A band that is not being processed keeps its hue but only 30 percent of its opacity.
    if (!b->isProcessed())
        c = c.withMultipliedAlpha (0.3f);

    // Even-odd filling turns the type icon, added to the same path below, into a cut-out through
    // which the dark base shows. With non-zero winding the icon could vanish into the filled
    // outline.
    shape.setUsingNonZeroWinding (false);
    if (auto* icons = SVGIcon::getInstance())
    {
        auto icon = icons->getIconPath (b->getType().getIconName());
        if (!icon.isEmpty())
        {
            icon.applyTransform (icon.getTransformToScaleToFit (centred (0.5f), true));
            shape.addPath (icon);
        }
    }

    g.setColour (c);
    // A dynamic band is told apart by dashes, 1 drawn and 2 skipped, where a static one is filled.
    if (b->isDynamic())
    {
        juce::Path dashed;
        const float dashes[] = {1.0f, 2.0f};
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, shape, dashes, 2);
        g.strokePath (dashed, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillPath (shape);
    }

    if (isSelected())
    {
        g.setColour (c);
        if (linear)
        {
            g.drawRect (ring, 2.0f);
            g.setColour (look.accentColour.withAlpha (0.5f));
            g.fillRect (ring);
        }
        else
        {
            g.drawEllipse (ring, 2.0f);
            g.setColour (look.accentColour.withAlpha (0.5f));
            g.fillEllipse (ring);
        }
    }
}

//==============================================================================
EQBandGUIGraphic::AuditionParts EQBandGUIGraphic::auditionParts() const
{
    // The pointers are filled in even when valid is false, because auditionRelease can still use
    // the scene after the band has gone. The legacy flag is read only once the owner is known to
    // exist.
    AuditionParts parts{getBand(), getScene(), getBandInstance(), false, false};
    parts.valid = parts.band != nullptr && parts.scene != nullptr && parts.owner != nullptr;
    parts.legacy = parts.valid && parts.owner->getMonitorLegacyMode().isOn();
    return parts;
}

void EQBandGUIGraphic::auditionPress (bool keysHeld)
{
    const auto parts = auditionParts();
    if (!parts.valid)
        return;
    auto* b = parts.band;
    auto* s = parts.scene;

    if (!parts.legacy)
    {
        // Width and frequency are copied even when no audition key is held. If a key is pressed
        // later in the drag, auditionDrag shows the listen band but sets only its frequency, so
        // the width has to be right already.
        auto& listen = showListenBand (*s, keysHeld);
        listen.getWidthParameter().setValue (b->getWidthParameter().getValue());
        listen.getFrequency().setValue (b->getFrequency().getValue());
    }
    else if (keysHeld)
    {
        // This mode alters the edited band itself; auditionRelease puts the type back from
        // typeAtPress.
        b->setBandType (3, nullptr);
    }
}

void EQBandGUIGraphic::auditionDrag (bool keysHeld, double gainBefore, double frequencyBefore)
{
    const auto parts = auditionParts();
    if (!parts.valid)
        return;
    auto* b = parts.band;
    auto* s = parts.scene;
    auto* owner = parts.owner;

    if (!parts.legacy)
    {
        // mouseDrag calls this before it writes the new position, so the frequency passed in is
        // the one the band had until this step.
        showListenBand (*s, keysHeld).getFrequency().setValue (frequencyBefore);
        // The channel choice lasts for the gesture: auditionRelease sets the mode back to -1.
        if (keysHeld && owner->getMonitorFollowChannel().isOn())
            s->getListen().setListenMode (b->getChannelIndex());
    }
    else if (keysHeld)
    {
        // Adding to the gain stored at the press, not to the current one, keeps repeated drag
        // events from piling up. With band gain 3 and scene gain -2 at the press, the scene is set
        // to 7 each time.
        const double u = gainBefore + sceneGainAtPress + 6.0;
        if (s->getGain().getValue() != u)
            s->getGain().setValue (u);
    }
}

void EQBandGUIGraphic::auditionRelease()
{
    // Cleared before anything else, so that neither the destructor nor endAlongAuditions ends the
    // same gesture twice.
    gestureRunning = false;
    const auto parts = auditionParts();
    auto* b = parts.band;
    auto* s = parts.scene;

    // The listen band is the scene's: it is put away also when the band itself has gone.
    if (s != nullptr && parts.owner != nullptr && !parts.owner->getMonitorLegacyMode().isOn())
    {
        s->getListen().setListenMode (-1);
        showListenBand (*s, false);
    }
    else if (parts.valid)
    {
        // Runs whether or not keys were held, so it relies on the values mouseDown stored. Only
        // the type, scene gain and width are put back; the band's gain and frequency keep what the
        // drag gave them.
        b->setBandType (typeAtPress, nullptr);
        s->getGain().setValue (sceneGainAtPress);
        b->getWidthParameter().setNormalisedValue (nullptr, qAtPress);
    }
}

//==============================================================================
void EQBandGUIGraphic::mouseDown (const juce::MouseEvent& e)
{
    auto* b = getBand();
    if (b == nullptr)
        return;

    b->getWidthParameter().rememberNormalisedStart();
    b->getGain().rememberNormalisedStart();
    b->getFrequency().rememberNormalisedStart();

    // The handle's centre is stored, not the mouse position. mouseDrag adds the mouse's travel to
    // it, so a handle grabbed near its rim does not jump.
    pressCentreX = getX() + getWidth() / 2;
    pressCentreY = getY() + getHeight() / 2;
    // The start values must be read before auditionPress runs. In legacy mode it already sets the
    // type to 3, and a later read would make the release restore that 3.
    typeAtPress = juce::jlimit (0, 10, (int)b->getType().getValue());
    if (auto* s = getScene())
        sceneGainAtPress = s->getGain().getValue();
    qAtPress = b->getWidthParameter().getNormalisedValue();
    gestureRunning = true;
    edit ([&] { auditionPress (auditionKeys (e.mods)); });

    draggedAlong.clear();

    // Only an unselected handle changes the selection, so pressing one of several selected handles
    // keeps the group together for a drag. This comes before the forwarding below, which goes by
    // the new selection.
    if (anyButton (e.mods) && !isSelected())
        if (auto* editor = editorInstance.get())
            editor->getReferences().getBandReader().getSelection().addToSelectionBasedOnModifiers (b, e.mods);

    // Each forwarded press lets the other handle store its own start values. Its band is noted in
    // draggedAlong, because only handles that had a press can be dragged or released sensibly.
    if (receivedItself (e) && isSelected())
        forEachOtherHandle ([] (EQBandGUIGraphic& h) { return h.isSelected(); },
                            [&] (EQBandGUIGraphic& h)
                            {
                                h.mouseDown (e.getEventRelativeTo (&h));
                                draggedAlong.add (h.getBand());
                            });
}

void EQBandGUIGraphic::mouseDrag (const juce::MouseEvent& e)
{
    auto* b = getBand();
    auto* parent = getParentComponent();
    if (b == nullptr || parent == nullptr)
        return;

    // A parent 1 wide or 0 high has no positions to divide by: such a drag changes nothing.
    const int w = parent->getWidth(), h = parent->getHeight();
    if (anyButton (e.mods) && e.getDistanceFromDragStart() > 0 && w > 1 && h > 0)
    {
        // Distances count from the press, not from the last event, so rounding does not add up. In
        // a parent 801 wide, a centre pressed at 390 and moved by 10 gives 400 / 800 = 0.5.
        const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
        const double fx = juce::jlimit (0.0, 1.0, (double)(pressCentreX + dx) / (double)(w - 1));
        const double y = (double)(pressCentreY + dy) / (double)h;
        auto* s = getScene();
        // Without a scene the height maps linearly to 1 at the top and -1 at the bottom, so y =
        // 0.25 gives 0.5.
        const double g = s != nullptr ? s->positionToFrequencyAndGain (fx, y).second : (0.5 - y) * 2.0;
        const double gainBefore = b->getGain().getValue();
        const double frequencyBefore = b->getFrequency().getValue();

        edit (
            [&]
            {
                // The audition goes first, with the values read before the edit; the band's new
                // gain and frequency follow in the same edit.
                auditionDrag (auditionKeys (e.mods), gainBefore, frequencyBefore);
                b->sendChangeMessage();
                b->setGain (g);
                if (fx != b->getFrequency().getValue())
                    b->getFrequency().setValue (fx);
            });
    }

    if (receivedItself (e) && isSelected())
    {
        // Membership is tested against a copy, so a handler that changes draggedAlong cannot
        // disturb the search. A band deleted since the press reads as null and matches nothing, as
        // forEachOtherHandle has already dropped handles without a band.
        auto along = draggedAlong;
        forEachOtherHandle (
            [&along] (EQBandGUIGraphic& other)
            {
                for (auto& d : along)
                    if (d.get() == other.getBand())
                        return true;
                return false;
            },
            [&] (EQBandGUIGraphic& other) { other.mouseDrag (e.getEventRelativeTo (&other)); });
    }
}

void EQBandGUIGraphic::mouseUp (const juce::MouseEvent& e)
{
    auto* b = getBand();
    if (b == nullptr)
        return;

    // The audition ends before the undo steps are added, so its temporary values are gone by then.
    edit ([this] { auditionRelease(); });

    if (e.getDistanceFromDragStart() > 0)
    {
        // Only the handle that was hit opens a transaction; forwarded releases look up the history
        // and add to the open one. Dragging three handles is therefore undone as a single action.
        auto* history = receivedItself (e) ? beginTransaction ("drag band", this) : findHistory (this);
        b->getGain().addUndoStep (history);
        b->getFrequency().addUndoStep (history);
        if (receivedItself (e) && isSelected())
            forEachOtherHandle ([] (EQBandGUIGraphic& h) { return h.isSelected(); },
                                [&] (EQBandGUIGraphic& h) { h.mouseUp (e.getEventRelativeTo (&h)); });
        // A handle deselected during the drag gets no forwarded release and would keep
        // auditioning. Those already released have gestureRunning cleared and are left alone.
        if (receivedItself (e))
            endAlongAuditions();
        return;
    }

    // A click's release goes to this handle alone, but its press went to every selected one.
    if (receivedItself (e))
        endAlongAuditions();

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        buildBandMenu (menu);
        // Shown with no lock held; the choice is acted on under the locks of what it changes.
        const juce::Component::SafePointer<EQBandGUIGraphic> alive (this);
        const int result = menuHook ? menuHook (menu) : menu.show();
        // The modal loop may have rebuilt the pane, and this handle with it.
        if (alive != nullptr)
            applyBandMenu (result);
        return;
    }

    // Reached only by a click without movement that opens no menu. The middle button alone toggles
    // mute; with Alt it toggles solo.
    if (e.mods.isMiddleButtonDown())
    {
        const bool solo = e.mods.isAltDown();
        edit (
            [&]
            {
                if (solo)
                    b->setSoloed (!b->isSoloed());
                else
                    b->setMuted (!b->isMuted());
            });
        if (auto* s = getScene())
            s->sendChangeMessage();
    }
}

void EQBandGUIGraphic::endAlongAuditions()
{
    // Only handles that got the press from this one and are still in a gesture are ended. Each
    // uses its own edit, since their bands can belong to different instances.
    forEachOtherHandle (
        [this] (EQBandGUIGraphic& h)
        {
            for (auto& d : draggedAlong)
                if (d.get() == h.getBand())
                    return h.gestureRunning;
            return false;
        },
        [] (EQBandGUIGraphic& h) { h.edit ([&h] { h.auditionRelease(); }); });
}

void EQBandGUIGraphic::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* b = getBand();
    // Movement since the press rules out a double click, so two quick drags do not delete the
    // band.
    if (b == nullptr || !e.mods.isLeftButtonDown() || e.getDistanceFromDragStart() > 0)
        return;

    auto* history = beginTransaction ("remove", this);
    edit ([&] { b->removeToTrash (history); });
}

void EQBandGUIGraphic::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* b = getBand();
    auto* owner = getBandInstance();
    if (b == nullptr)
        return;

    auto& q = b->getWidthParameter();
    const double start = q.getValue();
    // Inverting and Alt each flip the sign, so both together cancel out. With value 10 and step
    // 0.5, turning up gives 11, and with Alt alone it gives 9.
    double d = owner != nullptr && owner->getInvertQWheel().isOn() ? -2.0 : 2.0;
    if (e.mods.isAltDown())
        d = -d;
    // Only the direction counts, not the amount turned; a zero delta counts as down.
    const double dir = wheel.deltaY > 0.0f ? 1.0 : -1.0;
    const double step = q.getStepSize (e.mods, true);

    auto* history = findHistory (this);
    // Turns in a row stay in one transaction as long as its name is still "changeQ", so they are
    // undone together. Other selected handles, called below, find the name already set and join
    // in.
    if (history != nullptr && history->getCurrentTransactionName() != "changeQ")
        beginTransactionOn (*history, "changeQ");

    const float value = (float)((double)(float)start + d * dir * step);
    edit ([&] { q.setValue ((double)value, history); });

    if (receivedItself (e) && isSelected())
        forEachOtherHandle ([] (EQBandGUIGraphic& h) { return h.isSelected(); }, [&] (EQBandGUIGraphic& h)
                            { h.mouseWheelMove (e.getEventRelativeTo (&h), wheel); });
}

void EQBandGUIGraphic::mouseEnter (const juce::MouseEvent&)
{
    auto* b = getBand();
    if (b == nullptr)
        return;

    // The flag lives in the band, so its EQBandFill gets brighter too.
    b->setHighlighted (true);
    if (auto* owner = getBandInstance(); owner != nullptr && owner->getShowPopUps().isOn())
        EQPopup::showFor (b, this);
}

void EQBandGUIGraphic::mouseExit (const juce::MouseEvent&)
{
    auto* b = getBand();
    if (b == nullptr)
        return;

    b->setHighlighted (false);
    // Another handle may have opened the popup for its own band by now, and that one must stay.
    if (bandOfShownPopup() == b)
        EQPopup::hide (1000);
}

//==============================================================================
void EQBandGUIGraphic::buildBandMenu (juce::PopupMenu& menu)
{
    // Cleared before the band check, so positions from an earlier menu cannot be used with this
    // one.
    listedInstances.clear();
    auto* b = getBand();
    if (b == nullptr)
        return;

    auto* icons = SVGIcon::getInstance();
    auto item = [&] (int id, const juce::String& text, const juce::String& icon, bool ticked)
    {
        juce::PopupMenu::Item entry (text);
        entry.itemID = id;
        entry.isTicked = ticked;
        entry.image = icons->createIconDrawable (icon, false);
        menu.addItem (std::move (entry));
    };
    item (removeId, "remove", "delete", false);
    item (duplicateId, "duplicate", "duplicate", false);
    item (mirrorId, "mirror", "mirrorY", false);
    // The tick shows the opposite of the mute flag, so a muted band appears unticked.
    item (enabledId, "enabled", "power", !b->isMuted());

    menu.addSectionHeader ("filter type");
    addOptionItems (menu, b->getType(), typeBase);
    menu.addSectionHeader ("filter kind");
    addOptionItems (menu, b->getLinearPhase(), kindBase, {"minphase", "linphase"});
    menu.addSectionHeader ("target channel");
    addOptionItems (menu, b->getChannelParameter(), channelBase,
                    {"c_all", "c_left", "c_right", "c_mid", "c_side"});

    menu.addSectionHeader ("track");
    juce::PopupMenu moveTo, copyTo;
    auto* own = getBandInstance();
    auto* registry = EQInstanceList::getInstance();
    // Every registry entry is stored, even a null one, so that a position in this list equals the
    // offset in the item id. Skipping one would shift the later ids to the wrong instance.
    for (int i = 0; i < registry->size(); ++i)
        listedInstances.add (registry->getInstanceAt (i));
    for (int i = registry->size(); --i >= 0;)
        if (auto* target = registry->getInstanceAt (i))
        {
            // Moving to the band's own instance is listed but disabled, while copying to it is
            // allowed.
            moveTo.addItem (moveBase + i, target->getName(), target != own, target == own);
            copyTo.addItem (copyBase + i, target->getName(), true, target == own);
        }
    menu.addSubMenu ("move to", moveTo);
    menu.addSubMenu ("copy to", copyTo);
}

void EQBandGUIGraphic::applyBandMenu (int result)
{
    auto* b = getBand();
    // A result of 0 means the menu was closed without a choice.
    if (b == nullptr || result == 0)
        return;

    // The bands of the selected handles, last handle first; held weakly across the edits.
    juce::Array<juce::WeakReference<EQSceneBand>> selected;
    // The selection is gathered from the pane's handles. Without a pane only this handle's band
    // counts, and only if it is selected; otherwise the list stays empty and changes made through
    // it do nothing.
    if (auto* p = pane.getComponent())
    {
        for (int i = p->getHandles().size(); --i >= 0;)
            if (auto* h = p->getHandles()[i]; h != nullptr && h->isSelected())
                selected.add (h->getBand());
    }
    else if (isSelected())
    {
        selected.add (b);
    }

    auto* editor = editorInstance.get();
    // Each band is changed under its own instance. The weak reference is read again just before
    // use, because an earlier change may have deleted a later band.
    auto forEachSelected = [&] (const std::function<void (EQSceneBand&)>& change)
    {
        for (auto& weak : selected)
            if (auto* s = weak.get())
                performInstanceEdit (instanceOfBand (s), editor, this, [&] { change (*s); });
    };

    if (result == removeId || result == duplicateId)
    {
        // These two work on the selection itself, not on the handles. It is copied first because
        // removing bands can change it during the loop; entries that are not bands become null and
        // are skipped.
        juce::Array<juce::WeakReference<EQSceneBand>> copy;
        if (editor != nullptr)
            for (auto* item : editor->getReferences().getBandReader().getSelection().getItemArray())
                copy.add (dynamic_cast<EQSceneBand*> (item));

        auto* history = beginTransaction (result == removeId ? "remove" : "duplicate", this);
        for (int i = copy.size(); --i >= 0;)
            if (auto* s = copy[i].get())
                performInstanceEdit (instanceOfBand (s), editor, this,
                                     [&]
                                     {
                                         if (result == removeId)
                                             s->removeToTrash (history);
                                         else
                                             s->duplicate (nullptr, history);
                                     });
        return;
    }

    if (result == mirrorId)
    {
        auto* history = beginTransaction ("mirror band(s)", this);
        // Mirroring only negates the gain, so 4 becomes -4, and the shared history makes all bands
        // one undo action.
        forEachSelected ([history] (EQSceneBand& s)
                         { s.getGain().setValue (-s.getGain().getValue(), history); });
        return;
    }

    if (result == enabledId)
    {
        // Each band flips its own state, so a mixed selection swaps muted and unmuted bands
        // instead of making them equal. No history is passed here.
        forEachSelected ([] (EQSceneBand& s) { s.setMuted (!s.isMuted()); });
        return;
    }

    // The id alone selects the parameter: 103 goes to the type, 152 to the kind and 202 to the
    // channel. The untouched id is passed on with its base, which turns 152 into option index 1.
    if (result > typeBase && result < copyBase)
    {
        const char* name =
            result < kindBase ? "change type" : (result < channelBase ? "change kind" : "change channel");
        auto* history = beginTransaction (name, this);
        forEachSelected (
            [&] (EQSceneBand& s)
            {
                if (result < kindBase)
                    s.getType().handleOptionMenuResult (result, typeBase, history);
                else if (result < channelBase)
                    s.getLinearPhase().handleOptionMenuResult (result, kindBase, history);
                else
                    s.getChannelParameter().handleOptionMenuResult (result, channelBase, history);
            });
        return;
    }

    if (result >= copyBase)
    {
        // The instance the menu listed, not the one at that registry position now.
        const bool move = result >= moveBase;
        // Id 2003 is a move to list position 3, and 1003 a copy to the same instance. If that
        // instance was deleted while the menu was open, the weak reference is null and nothing
        // happens.
        auto* target = listedInstances[result - (move ? moveBase : copyBase)].get();
        if (target == nullptr)
            return;

        // One transaction spans all bands, and for a move it holds both the additions and the
        // removals.
        auto* history = beginTransaction (move ? "move band" : "copy band", this);
        auto& targetScene = target->getScene();
        for (auto& weak : selected)
        {
            auto* s = weak.get();
            if (s == nullptr)
                continue;
            // The type is chosen by the copy: addBand opens no menu of its own inside the lock.
            performInstanceEdit (target, editor, this,
                                 [&]
                                 {
                                     if (auto* copy = targetScene.addBand (
                                             history, 0, targetScene.positionToFrequency (0.0), 0.0, false))
                                         copy->XmlAble::copyFrom (*s);
                                 });
            // The source goes only after it has been copied from, in a separate edit of its own
            // instance.
            if (move)
                performInstanceEdit (instanceOfBand (s), editor, this, [&] { s->removeToTrash (history); });
        }
    }
}
