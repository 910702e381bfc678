#pragma once

#include "ChangeTransporter.h"

class ContextEditorManagerScene;
class ContextEditorSource;

/**
    Knows the scenes of one frame and which of them is current. Its change message tells every
    context editor to show the source on top of the current scene.
*/
class ContextEditorManager : public ChangeTransporter
{
public:
    /** A component that leads to a manager (the editor frame). */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual ContextEditorManager* getContextEditorManager() = 0;
    };

    ContextEditorManager();
    ~ContextEditorManager() override;

    /** The current scene, or null. */
    ContextEditorManagerScene* getCurrentScene() const;

    /** Makes the scene (or none) current; a change sends the change message. */
    void setCurrentScene (ContextEditorManagerScene* scene);

    /** Takes the source off every scene; true when it was the top of at least one. */
    bool removeFromAllScenes (ContextEditorSource* source);

    /** Guards every change of a scene's stack. */
    juce::CriticalSection& getLock() { return lock; }

    /** The registered scenes, in the order they were built. */
    const juce::Array<ContextEditorManagerScene*>& getScenes() const { return scenes; }

private:
    friend class ContextEditorManagerScene;

    juce::Array<ContextEditorManagerScene*> scenes;
    juce::CriticalSection lock;
    juce::WeakReference<ContextEditorManagerScene> currentScene;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorManager)
    JUCE_DECLARE_NON_COPYABLE (ContextEditorManager)
};
