#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ContextEditorManager;
class ContextEditorManagerScene;

/**
    A model object whose editor the context editor can show. A click on a component that shows
    the object (the component's owner registers the source as its mouse and component listener)
    puts the object on top of the current scene of the manager found above the component.
*/
class ContextEditorSource : public juce::MouseListener, public juce::ComponentListener
{
public:
    ContextEditorSource();

    /** Takes the source off every stack it was pushed onto, so no scene keeps a dead source. */
    ~ContextEditorSource() override;

    /** Shows this object in the manager found above the component the mouse went down on. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** A new editor for this object, owned by the caller, or null. */
    virtual juce::Component* createContextEditor() = 0;

    virtual juce::String getContextEditorText() = 0;

    /** Picks up the manager and scene of the component's new place; a pending request is shown. */
    void componentParentHierarchyChanged (juce::Component& component) override;

    /** Shows this object in the manager found above the component (not the component itself). */
    void showInManagerOf (juce::Component* component);

    /** Remembers the manager (null allowed) and shows this object in its current scene. */
    void attachToManager (ContextEditorManager* newManager);

    /** Remembers the scene when it is a new one, then puts this object on top of the remembered scene. */
    void showInScene (ContextEditorManagerScene* newScene);

    /** Leaves the scene; true (and pending) when this object was on top, so it can come back there. */
    bool removeFromScene();

    /** Puts this object back on top of its scene when it was pending; clears the request. */
    void showIfPending();

    /** Asks to be shown the next time the object is attached. */
    void requestShow() { pending = true; }

    bool isPending() const { return pending; }
    ContextEditorManagerScene* getScene() const;
    ContextEditorManager* getManager() const;

private:
    friend class ContextEditorManagerScene;

    static ContextEditorManager* findManagerAbove (juce::Component* component, bool& found);

    bool pending = false;
    juce::WeakReference<ContextEditorManagerScene> scene;
    juce::WeakReference<ContextEditorManager> manager;

    // Every scene this source was pushed onto, not only the remembered one.
    juce::Array<juce::WeakReference<ContextEditorManagerScene>> stackedOn;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorSource)
};
