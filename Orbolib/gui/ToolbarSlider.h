#pragma once

#include "ParameterSlider.h"
#include "TallmarkDragAndDropTarget.h"

class ModulationSource;

/**
    The parameter slider of toolbars and effect editors: modulation sources dragged onto it are
    connected to its main parameter, one connection per source, in one "add modulation" step.
    The connections are made under the processing lock found from the slider, since the audio
    thread reads them. Message thread only.
*/
class ToolbarSlider : public ParameterSlider, public TallmarkDragAndDropTarget
{
public:
    ToolbarSlider (int style, Parameter* parameter, const juce::String& caption, bool showValueAlways);
    ~ToolbarSlider() override;

    /** True when a dragged object is a modulation source the main parameter accepts; without a
        main parameter nothing is accepted. */
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;

    /** Connects the dropped sources, the last dragged first. */
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    /** The live modulation sources among the payload's dragged objects, in the order dragged. */
    static juce::Array<ModulationSource*> sourcesIn (const TallmarkTreeItemDragAndDropComponent& payload);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarSlider)
};
