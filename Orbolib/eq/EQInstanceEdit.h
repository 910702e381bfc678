#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EQScenes;
class EQSceneBand;

/**
    Runs an edit of an EQ instance's model from a view of the editor's instance: the view's own
    instance changes under the lock found from the view and then its own locks, any other
    instance (another plug-in's, with its own audio thread) only under its own locks, so no edit
    holds two instances' locks. Without an instance the lock found from the view is used.
    Message thread; never call it around a menu.
*/
void performInstanceEdit (EQScenes* target, const EQScenes* editorInstance, const juce::Component* view,
                          const std::function<void()>& edit);

/** The instance that owns the band's scene, or null. */
EQScenes* instanceOfBand (const EQSceneBand* band);
