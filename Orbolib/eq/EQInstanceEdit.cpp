/*
 * Picks the locks an edit runs under by comparing the target instance with the editor's own, and
 * finds a band's instance through its scene.
 */
#include "EQInstanceEdit.h"

#include "EQScene.h"
#include "EQScenes.h"

#include "Orbolib/core/LockSource.h"

void performInstanceEdit (EQScenes* target, const EQScenes* editorInstance, const juce::Component* view,
                          const std::function<void()>& edit)
{
    if (target == nullptr)
    {
        const juce::ScopedLock sl (findLock (view));
        edit();
        return;
    }

    if (target == editorInstance)
    {
        // The frame's lock is outside the element's on the audio path: the same order here.
        const juce::ScopedLock sl (findLock (view));
        target->performLocked (edit);
        return;
    }

    target->performLocked (edit);
}

EQScenes* instanceOfBand (const EQSceneBand* band)
{
    // Null comes back for a null band, for a scene that is not an EQScene and for a scene whose
    // owner is gone.
    if (band == nullptr)
        return nullptr;
    if (auto* scene = dynamic_cast<EQScene*> (band->getScene()))
        return scene->getOwner();
    return nullptr;
}
