/*
 * Opens, finds and closes editor windows, tracking them in one shared list by an owner pointer
 * that is compared and never dereferenced. showFor() goes through create(), which attaches content
 * and slot host and registers the window; showFor() then adds the name owner and its timer.
 * Closing takes two paths: closeAllFor() deletes at once, while a dying content, a dying host or a
 * vanished owner leads to closeLater(), because the window's own callback is still running at that
 * moment.
 */
#include "QuickEditorFloatingWindow.h"

#include "BriskoLook.h"
#include "LayoutSlots.h"

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/QuickEditorWindow.h"

/** The open windows, and those closed inside a callback that are deleted once it has returned. */
class QuickEditorFloatingWindow::WindowList : public juce::DeletedAtShutdown, private juce::AsyncUpdater
{
public:
    // The pending update goes first, so that it cannot arrive at a destroyed list. The instance
    // pointer is cleared last: code run by the window destructors still finds this list, where
    // getInstance() would otherwise make a new one.
    ~WindowList() override
    {
        cancelPendingUpdate();
        closing.clear();
        open.clear();
        clearSingletonInstance();
    }

    void closeLater (QuickEditorFloatingWindow* window)
    {
        // Passing false gives up ownership without deleting; the closing list takes it over below.
        open.removeObject (window, false);
        window->setVisible (false);
        // The static closeLater() can hand in the same window twice, once from its loop and once
        // as alsoThis. A second entry would be deleted twice.
        if (!closing.contains (window))
            closing.add (window);
        triggerAsyncUpdate();
    }

    juce::OwnedArray<QuickEditorFloatingWindow> open;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (WindowList)

private:
    // Runs from the message loop, after the callback that asked for the closing has returned.
    // Several requests made before that are merged into one call.
    void handleAsyncUpdate() override { closing.clear(); }

    juce::OwnedArray<QuickEditorFloatingWindow> closing;
};

JUCE_IMPLEMENT_SINGLETON (QuickEditorFloatingWindow::WindowList)

namespace
{
// A window whose owner has gone notices it within this time.
constexpr int ownerCheckIntervalMs = 100;
} // namespace

QuickEditorFloatingWindow::QuickEditorFloatingWindow (const juce::String& title)
    : juce::ResizableWindow (title, true)
{
    // The title shows the owner's name; a plain resizable window has no bar to draw it in.
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
}

QuickEditorFloatingWindow::~QuickEditorFloatingWindow()
{
    stopTimer();

    // Stop listening first: deleting a content we still listen to would call back into us.
    if (auto* c = content.getComponent())
    {
        c->removeComponentListener (this);
        setContentNonOwned (nullptr, false);
        // The window was given the content as non-owned, so detaching it deletes nothing and the
        // deletion is done here. A content that died earlier reads as null above.
        delete c;
    }

    if (auto* n = nameOwner.get())
        static_cast<juce::ChangeBroadcaster*> (n)->removeChangeListener (this);

    if (auto* h = slotHost.getComponent())
        h->removeComponentListener (this);
}

QuickEditorFloatingWindow* QuickEditorFloatingWindow::showFor (const void* owner, NamableObject* nameOwner,
                                                               juce::Component* content,
                                                               juce::Component* anchor,
                                                               const juce::String& prefix,
                                                               const juce::String& suffix)
{
    if (content == nullptr)
        return nullptr;

    const auto title = prefix + (nameOwner != nullptr ? nameOwner->getName() : juce::String()) + suffix;

    // create() fits the window to the content, so a usable size must be set before. One missing
    // dimension replaces both: 0 x 30 becomes 100 x 100.
    if (content->getWidth() < 1 || content->getHeight() < 1)
        content->setSize (100, 100);

    auto* window = create (owner, content, anchor, title);
    window->titlePrefix = prefix;
    window->titleSuffix = suffix;

    if (nameOwner != nullptr)
    {
        window->nameOwner = nameOwner;
        window->hadNameOwner = true;
        static_cast<juce::ChangeBroadcaster*> (nameOwner)->addChangeListener (window);
        // A weak reference gives no notice when its object goes, hence the polling. Windows
        // without a name owner need no timer.
        window->startTimer (ownerCheckIntervalMs);
    }

    return window;
}

QuickEditorFloatingWindow* QuickEditorFloatingWindow::create (const void* owner, juce::Component* content,
                                                              juce::Component* anchor,
                                                              const juce::String& title)
{
    if (content == nullptr)
        return nullptr;

    auto& look = *BriskoLook::getInstance();
    auto* window = new QuickEditorFloatingWindow (title);
    window->setLookAndFeel (&look);

    // Listening to the alert's direct child buttons lets buttonClicked() record which one was
    // pressed.
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (content))
        for (int i = alert->getNumChildComponents(); --i >= 0;)
            if (auto* button = dynamic_cast<juce::Button*> (alert->getChildComponent (i)))
                button->addListener (window);

    window->setContentNonOwned (content, true);
    window->content = content;
    content->addComponentListener (window);

    // Resizable first: the border it adds would move a window centred before.
    window->setResizable (true, false);

    auto* slots = dynamic_cast<LayoutSlots*> (LayoutSlotProvider::findProvider (anchor));
    auto* host = slots != nullptr ? slots->getHost() : nullptr;

    if (host != nullptr)
    {
        // The constructor put the window on the desktop; here it becomes a child of the host. It
        // is centred after that, so the position is relative to the host's area.
        window->removeFromDesktop();
        host->addAndMakeVisible (window);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->slotHost = host;
        host->addComponentListener (window);
    }

    window->owner = owner;
    WindowList::getInstance()->open.add (window);

    // A hosted window was already shown by addAndMakeVisible(); a desktop one appears once it is
    // registered and complete.
    if (host == nullptr)
        window->setVisible (true);

    return window;
}

bool QuickEditorFloatingWindow::bringToFrontFor (const void* owner)
{
    auto* list = WindowList::getInstanceWithoutCreating();
    if (list == nullptr)
        return false;

    auto& open = list->open;

    // Searching backwards prefers the newest: with A and then B opened for one owner, B comes to
    // the front.
    for (int i = open.size(); --i >= 0;)
    {
        auto* window = open.getUnchecked (i);

        // A window whose owner is gone belongs to no one, even when a new object took its address.
        if (window->owner == owner && !window->isOwnerGone())
        {
            window->setVisible (true);
            window->toFront (true);
            return true;
        }
    }

    return false;
}

void QuickEditorFloatingWindow::closeAllFor (const void* owner)
{
    // Model objects close their windows as they go, also after shutdown: no list is made for that.
    auto* list = WindowList::getInstanceWithoutCreating();
    if (list == nullptr)
        return;

    auto& open = list->open;

    // Deleting a window also deletes its content, whose destructor may close further windows, so
    // the index is checked again. If removing index 4 leaves two windows, 3 and 2 are skipped and
    // the loop goes on at 1.
    for (int i = open.size(); --i >= 0;)
        if (i < open.size() && open.getUnchecked (i)->owner == owner)
            open.remove (i, true);
}

juce::Array<QuickEditorFloatingWindow*> QuickEditorFloatingWindow::getOpenWindows()
{
    if (auto* list = WindowList::getInstanceWithoutCreating())
        return juce::Array<QuickEditorFloatingWindow*> (list->open.begin(), list->open.size());

    return {};
}

void QuickEditorFloatingWindow::install()
{
    QuickEditorWindow::Windows windows;
    windows.bringToFrontFor = [] (const void* o) { return bringToFrontFor (o); };
    windows.closeAllFor = [] (const void* o) { closeAllFor (o); };
    // release() passes the content to the window, whose destructor deletes it.
    windows.showFor = [] (const void* o, NamableObject* n, std::unique_ptr<juce::Component> c,
                          juce::Component* a, const juce::String& prefix, const juce::String& suffix)
    { showFor (o, n, c.release(), a, prefix, suffix); };
    QuickEditorWindow::install (windows);
}

void QuickEditorFloatingWindow::closeLater (const void* owner, QuickEditorFloatingWindow* alsoThis)
{
    auto* list = WindowList::getInstance();

    // Hiding a window can run other code that changes the list, so size and index are read afresh
    // on each round.
    for (int i = list->open.size(); --i >= 0;)
        if (i < list->open.size() && list->open.getUnchecked (i)->owner == owner)
            list->closeLater (list->open.getUnchecked (i));

    // Named separately because it may already be off the open list; if the loop has moved it, the
    // closing list ignores the repeat.
    list->closeLater (alsoThis);
}

// The flag tells a name owner that has died from one that was never given; both read as null.
bool QuickEditorFloatingWindow::isOwnerGone() const
{
    return hadNameOwner && nameOwner.get() == nullptr;
}

void QuickEditorFloatingWindow::timerCallback()
{
    if (isOwnerGone())
    {
        stopTimer();
        // Closes just this window. Going by the owner's address could also hit windows of a new
        // object that now lives there.
        WindowList::getInstance()->closeLater (this);
    }
}

void QuickEditorFloatingWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* n = nameOwner.get();
    if (n != nullptr && source == static_cast<juce::ChangeBroadcaster*> (n))
        setName (titlePrefix + n->getName() + titleSuffix);
}

void QuickEditorFloatingWindow::componentBeingDeleted (juce::Component& component)
{
    // JUCE calls this before it clears the component's weak references, so both comparisons can
    // still match.
    if (&component == content.getComponent())
    {
        // Let go of the dying content; the windows go once its deletion has finished.
        component.removeComponentListener (this);
        setContentNonOwned (nullptr, false);
        content = nullptr;
        closeLater (owner, this);
    }
    else if (&component == slotHost.getComponent())
    {
        // Left without a parent, the window would still be found for its owner and hide the editor.
        component.removeComponentListener (this);
        slotHost = nullptr;
        // The content is still alive in this case and is deleted together with the window. Other
        // windows of the same owner stay open.
        WindowList::getInstance()->closeLater (this);
    }
}

void QuickEditorFloatingWindow::buttonClicked (juce::Button* button)
{
    // Keeps the id for getResult() and closes nothing.
    result = button->getCommandID();
}
