#pragma once

#include "Orbolib/core/ContextEditorSource.h"

/**
    Stands for a context-editor source as a component's mouse and component listener. It is
    owned by the component and reaches the source through a weak reference, so a source deleted
    before the component (a list cleared without a history) is never called.
*/
class ContextEditorSourceForwarder : public juce::MouseListener, public juce::ComponentListener
{
public:
    /** Registers with the component (its children's mouse events included). */
    ContextEditorSourceForwarder (ContextEditorSource* source, juce::Component& component);
    ~ContextEditorSourceForwarder() override;

    ContextEditorSource* getSource() const { return source.get(); }

    /** Mouse events that start inside the child (a nested row with sources of its own) are left to it. */
    void ignoreEventsInside (juce::Component& child) { ignored.add (&child); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront (juce::Component& c) override;
    void componentVisibilityChanged (juce::Component& c) override;
    void componentChildrenChanged (juce::Component& c) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    void componentNameChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;
    void componentEnablementChanged (juce::Component& c) override;

private:
    ContextEditorSource* sourceFor (const juce::MouseEvent& e) const;

    juce::WeakReference<ContextEditorSource> source;
    juce::Array<juce::Component::SafePointer<juce::Component>> ignored;
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextEditorSourceForwarder)
};
