/*
 * Keeps a stack of sources and tells the manager when it is edited. push and remove work under the
 * manager's lock and send its change message after releasing it. push also notes the scene in the
 * source, whose destructor comes back through forget.
 */
#include "ContextEditorManagerScene.h"
#include "ContextEditorManager.h"
#include "ContextEditorSource.h"

ContextEditorManagerScene::ContextEditorManagerScene (ContextEditorManager& m)
    : manager (&m)
{
    m.scenes.add (this);
}

ContextEditorManagerScene::~ContextEditorManagerScene()
{
    if (auto* m = manager.get())
        m->scenes.removeAllInstancesOf (this);
}

void ContextEditorManagerScene::push (ContextEditorSource* source)
{
    auto* m = manager.get();
    if (m == nullptr || source == nullptr)
        return;

    {
        const juce::ScopedLock sl (m->getLock());
        // Removing first keeps a source on the stack once: pushing A onto [A, B] gives [B, A].
        stack.removeAllInstancesOf (source);
        stack.add (source);
    }

    // The source's destructor visits just the scenes noted here; without this entry its pointer
    // would stay on the stack.
    source->stackedOn.addIfNotAlreadyThere (this);
    m->sendChangeMessage();
}

void ContextEditorManagerScene::remove (ContextEditorSource* source)
{
    auto* m = manager.get();
    if (m == nullptr)
        return;

    {
        const juce::ScopedLock sl (m->getLock());
        stack.removeAllInstancesOf (source);
    }

    m->sendChangeMessage();
}

void ContextEditorManagerScene::forget (ContextEditorSource* source)
{
    if (!stack.contains (source))
        return;

    // remove returns early without a manager, which owns the lock, so the stack is then edited
    // directly below.
    if (manager.get() != nullptr)
    {
        remove (source);
        return;
    }

    stack.removeAllInstancesOf (source);
}

bool ContextEditorManagerScene::isTop (const ContextEditorSource* source) const
{
    return stack.getLast() == source;
}

void ContextEditorManagerScene::makeCurrent()
{
    if (auto* m = manager.get())
        m->setCurrentScene (this);
}

ContextEditorManager* ContextEditorManagerScene::getManager() const
{
    return manager.get();
}
