#pragma once

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/ContextEditorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The area that shows the editor of the source on top of the manager's current scene. */
class ContextEditor : public juce::Component, public juce::ChangeListener
{
public:
    /** Follows the manager and shows its current top at once. */
    explicit ContextEditor (ContextEditorManager& manager);
    ~ContextEditor() override;

    /** Rebuilds the editor when the top of the current scene changed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void resized() override;

    /** The editor on show, or null. */
    juce::Component* getEditor() const { return editor.get(); }

    /** The source whose editor is on show, or null. */
    ContextEditorSource* getShownSource() const { return shownSource.get(); }

private:
    void update();

    juce::WeakReference<ContextEditorManagerScene> shownScene;
    juce::WeakReference<ContextEditorSource> shownSource;
    std::unique_ptr<juce::Component> editor;
    juce::WeakReference<ContextEditorManager> manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextEditor)
};
