#pragma once

#include "MapEditorII.h"

#include "Orbolib/audiodata/LoopGUI.h"
#include "Orbolib/gui/ContextEditorSourceForwarder.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/ToolbarSlider.h"

class LFO;

/**
    The LFO's full editor: "tempo" and "freq" in one row, the shape's map editor below and the
    phase marker on a loop view at the bottom. A click in the shape editor shows the LFO in the
    context editor. Holds the LFO weakly. Message thread only.
*/
class LFOGUI : public juce::Component
{
public:
    explicit LFOGUI (LFO& lfo);
    ~LFOGUI() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    LFO* getLFO() const;

    static constexpr int loopViewHeight = 20;

    MapEditorII& getMapEditor() { return mapEditor; }
    ToolbarSlider& getFreqSlider() { return freqSlider; }
    ParameterSlider& getTempoSlider() { return tempoSlider; }
    LoopGUI& getLoopView() { return loopView; }

private:
    juce::WeakReference<LFO> lfo;
    MapEditorII mapEditor;
    ToolbarSlider freqSlider;
    ParameterSlider tempoSlider;
    LoopGUI loopView;
    // Owned by the view, so a click after the LFO's deletion reaches no deleted listener.
    ContextEditorSourceForwarder showsLfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOGUI)
};
