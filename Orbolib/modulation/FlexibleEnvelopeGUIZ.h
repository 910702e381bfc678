#pragma once

#include "FlexibleEnvelopeGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EnvelopeSegmentModulationsGUI;
class FlexibleEnvelope;
class PresetListGUI;
class SimpleStrecher;
class ZoomerViewPort;

/**
    The editor of a flexible envelope: its preset bar above the segment list and the zoomable
    curve editor, side by side with a bar between them whose place is kept under "Envelope".
    Message thread only.
*/
class FlexibleEnvelopeGUIZ : public juce::Component
{
public:
    explicit FlexibleEnvelopeGUIZ (FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeGUIZ() override;

    FlexibleEnvelopeGUI& getCurveEditor() { return curve; }
    PresetListGUI& getPresetBar() { return *presetBar; }
    SimpleStrecher& getStrecher() { return *strecher; }
    EnvelopeSegmentModulationsGUI* getSegmentList() const;
    ZoomerViewPort* getViewPort() const;

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    std::unique_ptr<PresetListGUI> presetBar;
    FlexibleEnvelopeGUI curve;
    std::unique_ptr<SimpleStrecher> strecher;
    juce::Component::SafePointer<ZoomerViewPort> viewPort;
    juce::Component::SafePointer<EnvelopeSegmentModulationsGUI> segmentList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeGUIZ)
};
