/*
 * Filters a drag payload down to its modulation sources and hands them to the slider's main
 * parameter. The hover test and the drop both go through sourcesIn and both look the main
 * parameter up afresh, so neither relies on a pointer or list kept by the other.
 */
#include "ToolbarSlider.h"

#include "TallmarkTreeItemDragAndDropComponent.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/OrboHistory.h"

ToolbarSlider::ToolbarSlider (int style, Parameter* parameter, const juce::String& sliderCaption,
                              bool valueAlways)
    : ParameterSlider (style, parameter, sliderCaption, valueAlways)
    , TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
{
}

ToolbarSlider::~ToolbarSlider() = default;

juce::Array<ModulationSource*> ToolbarSlider::sourcesIn (const TallmarkTreeItemDragAndDropComponent& payload)
{
    juce::Array<ModulationSource*> sources;
    for (auto* object : payload.getLiveDraggedObjects())
        if (auto* source = dynamic_cast<ModulationSource*> (object))
            sources.add (source);
    return sources;
}

bool ToolbarSlider::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* main = getMainParameter();
    if (main == nullptr)
        return false;

    const auto sources = sourcesIn (payload);
    return !sources.isEmpty() && main->canConnectAll (sources, false);
}

void ToolbarSlider::payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent& payload)
{
    // The target the connections go to must still exist at the drop, not only at the drag's start.
    auto* main = getMainParameter();
    if (main == nullptr)
        return;

    auto sources = sourcesIn (payload);
    // Checked before the transaction begins, so a drop without sources leaves no empty step
    // behind.
    if (sources.isEmpty())
        return;

    // Sources dragged as A, B, C are passed on as C, B, A.
    std::reverse (sources.begin(), sources.end());
    auto* history = beginTransaction ("add modulation", this);
    beganTransaction();

    // Taken last and held to the end of the method, so only the connecting runs under it.
    const juce::ScopedLock sl (findLock (this));
    main->createConnections (sources, 0, history);
}
