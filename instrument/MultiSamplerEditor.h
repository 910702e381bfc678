#pragma once

#include "Orbolib/gui/LayoutSlots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioItemListComp;
class AudioItemListEditorComp;
class ContextEditor;
class PadGridGUI;
class SamplerInstrument;

/**
    The instrument's editor: the context editor at the top left, the pad grid view below it, the
    editor of the selected pad on the right (at the left edge while "padmode" is off) and the
    busses along the bottom. Dialogs of its children open in its modal slot. Holds the
    instrument weakly. Message thread only.
*/
class MultiSamplerEditor : public juce::Component, public LayoutSlots, public juce::ChangeListener
{
public:
    explicit MultiSamplerEditor (SamplerInstrument& instrument);
    ~MultiSamplerEditor() override;

    /** The instrument's change messages: the grid view shows while "padmode" is on. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    AudioItemListEditorComp& getPadEditor() { return *padEditor; }
    ContextEditor* getContextEditor() const { return contextEditor.get(); }
    AudioItemListComp& getBusRow() { return *busRow; }
    PadGridGUI& getPadGridView() { return *padGridView; }

private:
    juce::WeakReference<SamplerInstrument> instrument;
    std::unique_ptr<AudioItemListEditorComp> padEditor;
    std::unique_ptr<ContextEditor> contextEditor;
    std::unique_ptr<AudioItemListComp> busRow;
    std::unique_ptr<PadGridGUI> padGridView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSamplerEditor)
};
