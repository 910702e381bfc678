/*
 * Passes a component's mouse and component events on to a source, as long as the source lives.
 * Mouse events go through sourceFor(), which can hold them back for ignored children; component
 * events go straight to the source. Both ends are weak pointers, so source and component may be
 * deleted in either order.
 */
#include "ContextEditorSourceForwarder.h"

ContextEditorSourceForwarder::ContextEditorSourceForwarder (ContextEditorSource* s, juce::Component& c)
    : source (s)
    , component (&c)
{
    c.addMouseListener (this, true);
    c.addComponentListener (this);
}

// The component may be gone already; then there is nothing left to unregister from.
ContextEditorSourceForwarder::~ContextEditorSourceForwarder()
{
    if (auto* c = component.getComponent())
    {
        c->removeMouseListener (this);
        c->removeComponentListener (this);
    }
}

// Gives null when the source is deleted or the event started in an ignored child or below it, and
// the handlers then do nothing. The test uses originalComponent, which stays the same during a
// drag: one begun in an ignored child is held back even after the pointer leaves it.
ContextEditorSource* ContextEditorSourceForwarder::sourceFor (const juce::MouseEvent& e) const
{
    // Ignored children that were deleted read as null and are skipped.
    for (const auto& child : ignored)
        if (auto* c = child.getComponent();
            c != nullptr && (c == e.originalComponent || c->isParentOf (e.originalComponent)))
            return nullptr;

    return source.get();
}

void ContextEditorSourceForwarder::mouseMove (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseMove (e);
}
void ContextEditorSourceForwarder::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseEnter (e);
}
void ContextEditorSourceForwarder::mouseExit (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseExit (e);
}
void ContextEditorSourceForwarder::mouseDown (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseDown (e);
}
void ContextEditorSourceForwarder::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseDrag (e);
}
void ContextEditorSourceForwarder::mouseUp (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseUp (e);
}
void ContextEditorSourceForwarder::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* s = sourceFor (e))
        s->mouseDoubleClick (e);
}

void ContextEditorSourceForwarder::mouseWheelMove (const juce::MouseEvent& e,
                                                   const juce::MouseWheelDetails& wheel)
{
    if (auto* s = sourceFor (e))
        s->mouseWheelMove (e, wheel);
}

// This and the other component events need no ignore test: the registration covers the component
// itself, not its children.
void ContextEditorSourceForwarder::componentMovedOrResized (juce::Component& c, bool moved, bool resized)
{
    if (auto* s = source.get())
        s->componentMovedOrResized (c, moved, resized);
}

void ContextEditorSourceForwarder::componentBroughtToFront (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentBroughtToFront (c);
}
void ContextEditorSourceForwarder::componentVisibilityChanged (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentVisibilityChanged (c);
}
void ContextEditorSourceForwarder::componentChildrenChanged (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentChildrenChanged (c);
}
void ContextEditorSourceForwarder::componentParentHierarchyChanged (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentParentHierarchyChanged (c);
}
void ContextEditorSourceForwarder::componentNameChanged (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentNameChanged (c);
}
void ContextEditorSourceForwarder::componentEnablementChanged (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentEnablementChanged (c);
}

void ContextEditorSourceForwarder::componentBeingDeleted (juce::Component& c)
{
    if (auto* s = source.get())
        s->componentBeingDeleted (c);

    // Cleared after the source was told, so that the destructor does not reach into a component
    // being destroyed.
    component = nullptr;
}
