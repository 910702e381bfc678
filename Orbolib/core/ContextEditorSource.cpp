/*
 * Brings an object onto the scene stack of the manager its component sits under. A click runs
 * through showInManagerOf, attachToManager and showInScene to a push; a hierarchy change updates
 * the remembered manager and scene but pushes only for a pending request. removeFromScene sets
 * that request when the object was on top, and showIfPending or a later hierarchy change uses it
 * up.
 */
#include "ContextEditorSource.h"
#include "ComponentSearch.h"
#include "ContextEditorManager.h"
#include "ContextEditorManagerScene.h"

ContextEditorSource::ContextEditorSource() = default;

ContextEditorSource::~ContextEditorSource()
{
    // Scenes hold plain pointers: a source deleted without going through the trash (a list
    // cleared during a restore, a list destroyed) would stay on a stack and be called later.
    for (auto& s : stackedOn)
        if (auto* stacked = s.get())
            stacked->forget (this);
}

ContextEditorManager* ContextEditorSource::findManagerAbove (juce::Component* component, bool& found)
{
    auto* source = findAbove<ContextEditorManager::Source> (component);
    // Tells "nothing above leads to a manager", where callers keep the remembered one, from a
    // source that answers null.
    found = source != nullptr;
    return source != nullptr ? source->getContextEditorManager() : nullptr;
}

void ContextEditorSource::mouseDown (const juce::MouseEvent& event)
{
    showInManagerOf (event.eventComponent);
}

void ContextEditorSource::showInManagerOf (juce::Component* component)
{
    bool found = false;
    auto* m = findManagerAbove (component, found);

    if (found)
        attachToManager (m);
}

void ContextEditorSource::attachToManager (ContextEditorManager* newManager)
{
    manager = newManager;

    if (auto* m = manager.get())
        showInScene (m->getCurrentScene());
}

void ContextEditorSource::showInScene (ContextEditorManagerScene* newScene)
{
    if (newScene != nullptr && newScene != scene.get())
        scene = newScene;

    // Reached for a null or unchanged scene too: without a current scene, the object goes on top
    // of the last remembered one.
    if (auto* s = scene.get())
        s->push (this);
}

bool ContextEditorSource::removeFromScene()
{
    auto* s = scene.get();

    if (s == nullptr)
    {
        auto* m = manager.get();
        // With no manager either, this also drops an earlier request.
        pending = m != nullptr && m->removeFromAllScenes (this);
        return pending;
    }

    // Tested before remove changes the top; scene stays set, so showIfPending can push there
    // again.
    pending = s->isTop (this);
    s->remove (this);
    return pending;
}

void ContextEditorSource::showIfPending()
{
    if (pending)
        if (auto* s = scene.get())
            s->push (this);

    // The request ends even with no scene to push onto, whereas componentParentHierarchyChanged
    // keeps it until there is one.
    pending = false;
}

void ContextEditorSource::componentParentHierarchyChanged (juce::Component& component)
{
    bool found = false;
    auto* m = findManagerAbove (&component, found);

    if (!found)
        return;

    // A null manager leaves the remembered one in place, unlike in attachToManager.
    if (m != nullptr && m != manager.get())
        manager = m;

    if (auto* current = manager.get())
        if (auto* currentScene = current->getCurrentScene();
            currentScene != nullptr && currentScene != scene.get())
            scene = currentScene;

    // A request waits for a place that has a scene.
    if (auto* s = scene.get(); pending && s != nullptr)
    {
        pending = false;
        s->push (this);
    }
}

ContextEditorManagerScene* ContextEditorSource::getScene() const
{
    return scene.get();
}

ContextEditorManager* ContextEditorSource::getManager() const
{
    return manager.get();
}
