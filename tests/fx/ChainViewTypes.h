#pragma once

#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/XmlAbleFactoryManager.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/WidgetKit.h"

#include <algorithm>
#include <functional>

/** An editor panel with a history and a lock that is the drag container and leads its children
    to a context editor. */
class ChainViewPanel : public EditorPanel,
                       public AudioDragAndDropContainer,
                       public ContextEditorManager::Source
{
public:
    explicit ChainViewPanel (juce::Rectangle<int> bounds = {80, 80, 600, 600})
        : EditorPanel (bounds)
    {
        WidgetKit::install();
        manager.setCurrentScene (&scene);
    }

    ContextEditorManager* getContextEditorManager() override { return &manager; }

    /** The source on top of the scene, or null. */
    ContextEditorSource* shown() const
    {
        const auto& stack = scene.getStack();
        return stack.isEmpty() ? nullptr : stack.getLast();
    }

    void finishDrags()
    {
        pumpUntil ([this] { return !isDragAndDropActive(); }, 3000);
    }

    ContextEditorManager manager;
    ContextEditorManagerScene scene{manager};
};

/** A chain whose effect menu the test answers (an effect type name, or empty for a cancelled
    menu), and that records whether the panel's lock was held at its menus and changes. */
class MenuChain : public LockCheckingListOf<MultiFXChain>
{
public:
    explicit MenuChain (int flags = 0)
        : LockCheckingListOf<MultiFXChain> (flags)
    {
    }

    /** While armed, each read of the flag notes whether the lock was held. */
    bool isEnabled() const override
    {
        if (probeEnabled && panel != nullptr)
            (panel->isLockHeldElsewhere() ? lockedFlagReads : unlockedFlagReads)++;
        return MultiFXChain::isEnabled();
    }

    using AudioItemList::setMinimumItemCount;

    bool probeEnabled = false;
    mutable int lockedFlagReads = 0;
    mutable int unlockedFlagReads = 0;
    juce::String answer = "TestCurve";
    int menusShown = 0;
    int menusWithLock = 0;

    /** Runs while the menu is open (the editor may close meanwhile). */
    std::function<void()> duringMenu;

protected:
    MultiFXChainElement* chooseNewElement() override
    {
        ++menusShown;
        if (panel != nullptr && panel->isLockHeldElsewhere())
            ++menusWithLock;

        if (duringMenu)
            duringMenu();

        if (answer.isEmpty())
            return nullptr;

        auto* made = ::makeElement (answer);
        made->setName ("new");
        return made;
    }
};

/** While it lives, the registry's effect menu (that of chains the test does not subclass) picks
    the effect named answer (empty: the menu is cancelled) and notes whether the panel's lock was
    held while it was open. */
class RegistryMenuAnswer
{
public:
    explicit RegistryMenuAnswer (EditorPanel& p, juce::String effect = "TestCurve")
        : answer (std::move (effect))
        , panel (p)
        , hook (XmlAbleFactoryManager::menuHook,
                [this] (juce::PopupMenu& menu)
                {
                    ++shown;
                    if (panel.isLockHeldElsewhere())
                        ++shownWithLock;
                    for (const auto& e : menuEntries (menu, true))
                        if (answer.isNotEmpty() && e.text == answer)
                            return e.id;
                    return 0;
                })
    {
    }

    juce::String answer;
    int shown = 0;
    int shownWithLock = 0;

private:
    EditorPanel& panel;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> hook;
};

inline CurveElement* addNamed (MultiFXChain& chain, const juce::String& type, const juce::String& name)
{
    auto* e = makeElement (type);
    e->setName (name);
    e->moveToList (&chain, -1, nullptr);
    return e;
}

/** The children of a component of type T, from top to bottom. */
template <class T> juce::Array<T*> childrenOfType (const juce::Component& parent)
{
    juce::Array<T*> found;
    for (auto* child : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (child))
            found.add (t);
    std::sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return found;
}
