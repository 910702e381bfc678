/*
 * Decides under which instance's locks a band edit runs, comparing the band's instance with that
 * of the EQ editor around the view. The locker form packs the same call for controls that edit
 * later.
 */
#include "EQBandEditLock.h"

#include "EQInstanceEdit.h"
#include "EQSceneBand.h"
#include "EQScenesGUI.h"

void performBandEdit (EQSceneBand* band, const juce::Component* view, const std::function<void()>& edit)
{
    auto* instance = instanceOfBand (band);

    // Outside an EQ editor the band counts as the view's own, as for any other control.
    const EQScenes* editorInstance = instance;
    if (view != nullptr)
        if (auto* editor = view->findParentComponentOfClass<EQScenesGUI>())
            editorInstance = editor->getInstance();

    performInstanceEdit (instance, editorInstance, view, edit);
}

EditLocker bandEditLocker (EQSceneBand& band, const juce::Component* view)
{
    // Both ends are held weakly because the locker can outlive them: a lost band drops the edit,
    // while a lost view passes null and the band then counts as the view's own.
    juce::WeakReference<EQSceneBand> weak (&band);
    juce::Component::SafePointer<juce::Component> safeView (const_cast<juce::Component*> (view));
    return [weak, safeView] (const std::function<void()>& edit)
    {
        if (auto* b = weak.get())
            performBandEdit (b, safeView.getComponent(), edit);
    };
}
