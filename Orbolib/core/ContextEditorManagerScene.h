#pragma once

#include <juce_core/juce_core.h>

class ContextEditorManager;
class ContextEditorSource;

/**
    One context's stack of sources: the last one is on top, and its editor is what the context
    editors show while this scene is current. The scene never owns its sources; a source takes
    itself off every stack it was pushed onto when it is destroyed, so a stack never holds a
    dead source.
*/
class ContextEditorManagerScene
{
public:
    /** Registers the scene with the manager. */
    explicit ContextEditorManagerScene (ContextEditorManager& manager);

    /** Leaves the manager; a manager whose current scene this was has none from then on. */
    ~ContextEditorManagerScene();

    /** Puts the source on top (taking it from wherever it was on the stack); null is ignored. */
    void push (ContextEditorSource* source);

    /** Takes every occurrence of the source off the stack. */
    void remove (ContextEditorSource* source);

    /** Whether the source is the top; an empty stack has null on top. */
    bool isTop (const ContextEditorSource* source) const;

    int size() const { return stack.size(); }
    const juce::Array<ContextEditorSource*>& getStack() const { return stack; }

    /** Makes this scene the manager's current one. */
    void makeCurrent();

    /** The manager, or null once it is gone. */
    ContextEditorManager* getManager() const;

private:
    friend class ContextEditorSource;

    // Called by a dying source: unlike remove, it works also once the manager is gone.
    void forget (ContextEditorSource* source);

    juce::Array<ContextEditorSource*> stack;
    juce::WeakReference<ContextEditorManager> manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorManagerScene)
    JUCE_DECLARE_NON_COPYABLE (ContextEditorManagerScene)
};
