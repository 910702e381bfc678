/*
 * Tracks the current scene and can take a source off the registered scenes in one call, while the
 * scenes themselves join and leave the list walked here.
 */
#include "ContextEditorManager.h"
#include "ContextEditorManagerScene.h"

ContextEditorManager::ContextEditorManager() = default;

ContextEditorManager::~ContextEditorManager() = default;

ContextEditorManagerScene* ContextEditorManager::getCurrentScene() const
{
    return currentScene.get();
}

void ContextEditorManager::setCurrentScene (ContextEditorManagerScene* scene)
{
    // A deleted current scene already reads as null, so passing null then sends no message.
    if (scene == currentScene.get())
        return;

    currentScene = scene;
    sendChangeMessage();
}

bool ContextEditorManager::removeFromAllScenes (ContextEditorSource* source)
{
    bool wasTop = false;

    for (int i = scenes.size(); --i >= 0;)
    {
        auto* scene = scenes[i];
        if (scene == nullptr)
            continue;

        // Asked before remove, which would change the answer; one true result survives the
        // remaining scenes.
        wasTop = scene->isTop (source) || wasTop;

        if (scene->getManager() != nullptr)
            scene->remove (source);
    }

    return wasTop;
}
