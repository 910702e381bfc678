/*
 * Runs the shared popup window through its cycle: showFor() takes content and anchor and ends in
 * show(), which starts the fade in; closeAfter() or a mouse exit arms the timer, which ends in
 * hide(). The desktop's animator does the fades and slides, and its change message tells when a
 * fade out is done and the window can go invisible. The steps share targetAlpha, where the fade is
 * heading, while getAlpha() tells how far it has come.
 */
#include "CompPopup.h"

JUCE_IMPLEMENT_SINGLETON (CompPopup)

CompPopup::CompPopup()
{
    // Alpha 0 is what show() takes as not on screen, so the first call places the window directly
    // instead of sliding it in.
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

CompPopup::~CompPopup()
{
    stopTimer();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.removeChangeListener (this);
    animator.cancelAnimation (this, false);

    if (auto* a = anchor.getComponent())
        a->removeComponentListener (this);

    // Both listeners come off before the content dies, so its deletion makes no calls into this
    // half-destroyed window.
    if (content != nullptr)
    {
        content->removeMouseListener (this);
        content->removeComponentListener (this);
    }

    removeAllChildren();
    content.reset();
    clearSingletonInstance();
}

void CompPopup::showFor (std::unique_ptr<juce::Component> newContent, juce::Component* newAnchor)
{
    if (newContent != nullptr)
    {
        if (content != nullptr)
        {
            content->removeMouseListener (this);
            content->removeComponentListener (this);
        }

        removeAllChildren();
        // The replaced content goes now: the window is its only owner.
        content = std::move (newContent);
        content->setTopLeftPosition (0, 0);
        addAndMakeVisible (*content);
        content->addComponentListener (this);
        // Listening to nested children too lets the pointer entering a control inside the content
        // stop the close timer.
        content->addMouseListener (this, true);
        setSize (content->getWidth(), content->getHeight());
    }

    // A control inside the window leads back to the window for its lock: it anchors nothing.
    if (newAnchor == this || isParentOf (newAnchor))
        newAnchor = nullptr;

    if (newAnchor != nullptr && newAnchor != anchor.getComponent())
    {
        if (auto* old = anchor.getComponent())
            old->removeComponentListener (this);

        anchor = newAnchor;
        newAnchor->addComponentListener (this);
    }

    show();
}

// Centres the window below the anchor: an anchor at x 100, 60 wide, and content 100 wide give x =
// 100 + (60 - 100) / 2 = 80. Without an anchor the window stays where it is and just takes the
// content's size.
juce::Rectangle<int> CompPopup::targetBounds() const
{
    const int w = content != nullptr ? content->getWidth() : getWidth();
    const int h = content != nullptr ? content->getHeight() : getHeight();

    if (auto* a = anchor.getComponent())
    {
        const auto area = a->getScreenBounds();
        return { area.getX() + (area.getWidth() - w) / 2, area.getBottom(), w, h };
    }

    return getBounds().withSize (w, h);
}

void CompPopup::show()
{
    const auto target = targetBounds();

    if (getAlpha() <= 0.0f)
        setBounds (target);

    if (!isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary);

    setVisible (true);
    setInterceptsMouseClicks (true, true);
    stopTimer();

    auto& animator = juce::Desktop::getInstance().getAnimator();
    const bool movingThere = animator.isAnimating (this) && animator.getComponentDestination (this) == target;

    if (movingThere && targetAlpha != 0.0f)
    {
        animator.animateComponent (this, target, getAlpha(), fadeMs, false, 0.0, 0.0);
        return;
    }

    targetAlpha = shownAlpha;
    animator.animateComponent (this, target, shownAlpha, fadeMs, false, 0.0, 0.0);
}

void CompPopup::hide()
{
    // Clicks go off even when a fade out is already running; the return below keeps a second call
    // from restarting that fade.
    setInterceptsMouseClicks (false, false);

    if (targetAlpha == 0.0f)
        return;

    targetAlpha = 0.0f;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (!followingAnimator)
    {
        animator.addChangeListener (this);
        followingAnimator = true;
    }

    animator.animateComponent (this, getBounds(), 0.0f, fadeMs, false, 0.0, 0.0);
}

// Skips the fade but leaves the same state as a finished one: no timer, no animation, not
// following the animator, alpha 0 and invisible.
void CompPopup::hideNow()
{
    stopTimer();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    animator.removeChangeListener (this);
    followingAnimator = false;
    targetAlpha = 0.0f;
    setInterceptsMouseClicks (false, false);
    setAlpha (0.0f);
    setVisible (false);
}

void CompPopup::closeAfter (int milliseconds)
{
    // Asking for an existing instance keeps a close request from creating the window.
    if (auto* popup = getInstanceWithoutCreating())
    {
        if (milliseconds <= 0)
            popup->hide();
        else
            popup->startTimer (milliseconds);
    }
}

void CompPopup::stopClosing()
{
    stopTimer();
}

juce::CriticalSection& CompPopup::getLock()
{
    return findLock (anchor.getComponent());
}

OrboHistory* CompPopup::getHistory()
{
    return anchor != nullptr ? findHistory (anchor.getComponent()) : nullptr;
}

void CompPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void CompPopup::mouseEnter (const juce::MouseEvent&)
{
    stopTimer();
}

void CompPopup::mouseExit (const juce::MouseEvent&)
{
    startTimer (closeDelayMs);
}

void CompPopup::timerCallback()
{
    // A juce::Timer repeats until stopped; one expiry is one hide.
    stopTimer();
    hide();
}

void CompPopup::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator reports on other components' animations too, so its message alone proves
    // nothing: the window must be heading for 0 and have got there.
    if (targetAlpha == 0.0f && getAlpha() <= 0.0f)
    {
        setVisible (false);
        juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
        followingAnimator = false;
    }
}

void CompPopup::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == content.get())
    {
        if (wasResized)
            setSize (content->getWidth(), content->getHeight());
    }
    else if (&component == anchor.getComponent() && isVisible())
    {
        // Heads for the anchor's new place. The isVisible() test keeps a moving anchor from
        // bringing back a hidden window.
        show();
    }
}

void CompPopup::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != anchor.getComponent() || !isVisible())
        return;

    // An anchor taken out of its editor leads to no lock or history, as a deleted one. A move
    // between parents passes through "no parent", so where it ends is judged afterwards.
    juce::MessageManager::callAsync ([popup = juce::Component::SafePointer<CompPopup> (this)]
    {
        if (popup == nullptr || !popup->isVisible())
            return;
        if (auto* a = popup->getAnchor(); a == nullptr || !a->isShowing())
            popup->hideNow();
    });
}

void CompPopup::componentBeingDeleted (juce::Component& component)
{
    if (&component != anchor.getComponent())
        return;

    component.removeComponentListener (this);
    anchor = nullptr;
    // Edits made after this would find no lock and no history.
    hideNow();
}
