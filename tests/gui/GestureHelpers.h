#pragma once

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HeldModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

/** The keys of the modifier query that a set of event modifiers stands for. */
inline HeldModifiers::Keys heldKeysOf (juce::ModifierKeys mods)
{
    HeldModifiers::Keys keys;
    keys.popup = mods.isPopupMenu();
    keys.command = mods.isCommandDown();
    keys.alt = mods.isAltDown();
    keys.shift = mods.isShiftDown();
    return keys;
}

/**
    Gestures of a user on the Xvfb desktop, sent through the window's peer: JUCE hit-tests, sends
    enter and exit, starts drags and counts double clicks from the event times as for a real
    mouse. The times are a clock of the gesture's own, so no test waits for real time. While the
    gesture lives, the modifier query answers the keys and buttons of its last event (the real
    X pointer never moves).
*/
class DesktopGesture
{
public:
    /** The component must be on the desktop or inside a component that is. */
    explicit DesktopGesture (juce::Component& onDesktop)
        : peer (onDesktop.getPeer())
        , time (juce::Time::currentTimeMillis())
        , held (HeldModifiers::Keys{})
    {
        jassert (peer != nullptr);
    }

    ~DesktopGesture()
    {
        if (mods.isAnyMouseButtonDown())
            release();
        juce::ModifierKeys::currentModifiers = {};
    }

    bool hasPeer() const { return peer != nullptr; }

    /** Moves the mouse, no button held, over a point of the component. */
    void moveTo (juce::Component& component, juce::Point<int> local)
    {
        position = toPeer (component, local);
        send (mods.withoutMouseButtons());
    }

    /** Moves to the point and presses the button(s) in the modifiers, with its keys held. */
    void press (juce::Component& component, juce::Point<int> local,
                juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        position = toPeer (component, local);
        send (buttonsAndKeys.withoutMouseButtons());
        send (buttonsAndKeys);
    }

    /** Drags with the held buttons by the distance, in equal steps. */
    void dragBy (int dx, int dy, int steps = 4)
    {
        const auto start = position;
        for (int i = 1; i <= steps; ++i)
        {
            position = start + juce::Point<float> ((float)dx, (float)dy) * ((float)i / (float)steps);
            send (mods);
        }
    }

    /** Drags with the held buttons to a point of a component, in equal steps. */
    void dragTo (juce::Component& component, juce::Point<int> local, int steps = 4)
    {
        const auto target = toPeer (component, local) - position;
        dragBy (juce::roundToInt (target.x), juce::roundToInt (target.y), steps);
    }

    /** Lets go of every button where the mouse is. */
    void release() { send (mods.withoutMouseButtons()); }

    /** Press and release at once; separate clicks are far apart in time, so they never pair. */
    void click (juce::Component& component, juce::Point<int> local,
                juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        time += 1000;
        press (component, local, buttonsAndKeys);
        release();
    }

    /** Two clicks at one point within the double-click time. */
    void doubleClick (juce::Component& component, juce::Point<int> local,
                      juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        click (component, local, buttonsAndKeys);
        press (component, local, buttonsAndKeys);
        release();
    }

    /** A wheel turn over a point of the component. */
    void wheel (juce::Component& component, juce::Point<int> local, float deltaY, float deltaX = 0.0f)
    {
        moveTo (component, local);
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        time += 20;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time, details);
    }

    /** A key press delivered by the peer to the component, given the keyboard focus first. */
    bool key (juce::Component& component, const juce::KeyPress& keyPress)
    {
        component.grabKeyboardFocus();
        held.set (heldKeysOf (keyPress.getModifiers()));
        juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
        const bool used = peer->handleKeyPress (keyPress);
        juce::ModifierKeys::currentModifiers = mods;
        held.set (heldKeysOf (mods));
        return used;
    }

    /** Files dragged in from another program and dropped on a point of the component; JUCE
        delivers the drop with a message, so pump before looking. */
    bool dropFiles (juce::Component& component, juce::Point<int> local, const juce::StringArray& files)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.position = toPeer (component, local).roundToInt();
        peer->handleDragMove (info);
        return peer->handleDragDrop (info);
    }

    juce::ModifierKeys getModifiers() const { return mods; }

private:
    juce::Point<float> toPeer (juce::Component& component, juce::Point<int> local) const
    {
        return peer->globalToLocal (component.localPointToGlobal (local).toFloat());
    }

    void send (juce::ModifierKeys newMods)
    {
        mods = newMods;
        // The X11 peer keeps these up to date from its own events; code may read them.
        juce::ModifierKeys::currentModifiers = newMods;
        held.set (heldKeysOf (newMods));
        time += 10;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, newMods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::ComponentPeer* peer;
    juce::int64 time;
    juce::Point<float> position;
    juce::ModifierKeys mods;
    HeldModifiers::Override held;

    JUCE_DECLARE_NON_COPYABLE (DesktopGesture)
};

/**
    Gestures off the desktop: mouse events of the main mouse source sent straight to one
    component's handlers, positions in its coordinates. No hit testing, enter, exit or drag start
    by JUCE: for components that need no window.
*/
class HandlerGesture
{
public:
    explicit HandlerGesture (juce::Component& target)
        : component (target)
    {
    }

    void press (juce::Point<float> local,
                juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        downPosition = position = local;
        mods = buttonsAndKeys;
        downTime = juce::Time::getCurrentTime();
        component.mouseDown (event (clicks, false));
    }

    void dragBy (float dx, float dy, int steps = 4)
    {
        const auto start = position;
        for (int i = 1; i <= steps; ++i)
        {
            position = start + juce::Point<float> (dx, dy) * ((float)i / (float)steps);
            component.mouseDrag (event (1, true));
        }
    }

    void release()
    {
        component.mouseUp (event (1, position != downPosition));
        mods = mods.withoutMouseButtons();
    }

    void click (juce::Point<float> local,
                juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        press (local, buttonsAndKeys);
        release();
    }

    /** Two clicks, the second with its click count and the double-click handler, as JUCE sends them. */
    void doubleClick (juce::Point<float> local,
                      juce::ModifierKeys buttonsAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        click (local, buttonsAndKeys);
        press (local, buttonsAndKeys, 2);
        component.mouseUp (event (2, false));
        component.mouseDoubleClick (event (2, false));
        mods = mods.withoutMouseButtons();
    }

    void wheel (juce::Point<float> local, float deltaY, juce::ModifierKeys keys = {})
    {
        position = downPosition = local;
        mods = keys;
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        component.mouseWheelMove (event (0, false), details);
    }

    bool key (const juce::KeyPress& keyPress) { return component.keyPressed (keyPress); }

private:
    juce::MouseEvent event (int clicks, bool dragged) const
    {
        return juce::MouseEvent (
            juce::Desktop::getInstance().getMainMouseSource(), position, mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
            downPosition, downTime, clicks, dragged);
    }

    juce::Component& component;
    juce::Point<float> position, downPosition;
    juce::ModifierKeys mods;
    juce::Time downTime;
};

/** One entry of a menu as a test reads it. */
struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    bool hasIcon = false;
    bool isSeparator = false;
    bool hasSubMenu = false;
};

/** The menu's entries in order, sub-menus' entries after their parent's when recursing. */
inline std::vector<MenuEntry> menuEntries (const juce::PopupMenu& menu, bool recurse = false)
{
    std::vector<MenuEntry> entries;
    juce::PopupMenu::MenuItemIterator it (menu, recurse);
    while (it.next())
    {
        const auto& item = it.getItem();
        MenuEntry e;
        e.id = item.itemID;
        e.text = item.text;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        e.hasIcon = item.image != nullptr;
        e.isSeparator = item.isSeparator;
        e.hasSubMenu = item.subMenu != nullptr;
        entries.push_back (e);
    }
    return entries;
}

/** The entry with the id, or an entry with id 0 and no text when the menu has none. */
inline MenuEntry menuEntryWithId (const juce::PopupMenu& menu, int id)
{
    for (auto& e : menuEntries (menu, true))
        if (e.id == id)
            return e;
    return {};
}

/** While it lives, a hook (a dialog or chooser the code would show) holds the test's answer. */
template <class Hook> class ScopedHookAnswer
{
public:
    ScopedHookAnswer (Hook& hookSlot, Hook answer)
        : slot (hookSlot)
        , saved (std::exchange (hookSlot, std::move (answer)))
    {
    }
    ~ScopedHookAnswer() { slot = std::move (saved); }

private:
    Hook& slot;
    Hook saved;

    JUCE_DECLARE_NON_COPYABLE (ScopedHookAnswer)
};

/** While it lives, error alerts are recorded instead of shown. */
class ErrorAlertCatcher
{
public:
    ErrorAlertCatcher()
        : previous (ErrorAlert::setHandler ([this] (const juce::String& message) { messages.add (message); }))
    {
    }
    ~ErrorAlertCatcher() { ErrorAlert::setHandler (previous); }

    juce::StringArray messages;

private:
    ErrorAlert::Handler previous;

    JUCE_DECLARE_NON_COPYABLE (ErrorAlertCatcher)
};
