#include "EQBandEditLock.h"

#include "EQInstanceEdit.h"
#include "EQSceneBand.h"
#include "EQScenes.h"

#include "Orbolib/core/LockSource.h"

void performBandEdit (EQSceneBand* band, const juce::Component* view, const std::function<void()>& edit)
{
    if (auto* instance = instanceOfBand (band))
    {
        instance->performLocked (edit);
        return;
    }

    const juce::ScopedLock sl (findLock (view));
    edit();
}

EditLocker bandEditLocker (EQSceneBand& band, const juce::Component* view)
{
    juce::WeakReference<EQSceneBand> weak (&band);
    juce::Component::SafePointer<juce::Component> safeView (const_cast<juce::Component*> (view));
    return [weak, safeView] (const std::function<void()>& edit)
    {
        if (auto* b = weak.get())
            performBandEdit (b, safeView.getComponent(), edit);
    };
}
