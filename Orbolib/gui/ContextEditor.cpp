/*
 * Keeps one editor in step with the top source of the manager's current scene. The constructor and
 * each change message of the manager run update(), which compares scene and source with the shown
 * ones before it builds anything.
 */
#include "ContextEditor.h"

ContextEditor::ContextEditor (ContextEditorManager& m)
    : manager (&m)
{
    m.addChangeListener (this);
    update();
}

ContextEditor::~ContextEditor()
{
    if (auto* m = manager.get())
        m->removeChangeListener (this);
}

void ContextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void ContextEditor::update()
{
    auto* m = manager.get();
    if (m == nullptr)
        return;

    // Waits for a stack change in progress to finish.
    {
        const juce::ScopedLock sl (m->getLock());
    }

    auto* scene = m->getCurrentScene();
    if (scene == nullptr)
        return;

    const auto& stack = scene->getStack();
    if (stack.isEmpty())
    {
        shownSource = nullptr;
        editor.reset();
        return;
    }

    // The same source in another scene still counts as a change, and a source that gave no editor
    // is asked again next time.
    auto* top = stack.getLast();
    if (top == shownSource.get() && scene == shownScene.get() && editor != nullptr)
        return;

    shownScene = scene;
    shownSource = top;

    // The source may hand back the editor already held; resetting to that same pointer would
    // delete it while in use.
    auto* made = top->createContextEditor();
    if (made != editor.get())
        editor.reset (made);

    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    resized();
}

void ContextEditor::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}
