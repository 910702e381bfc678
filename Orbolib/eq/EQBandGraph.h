#pragma once

#include "EQSceneWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class EQScene;
class EQScenes;
class EQSceneBand;

/**
    The response curves of one scene: the all-channel curve, each single channel's curve on top of
    it, and under each a dashed curve with the dynamic bands at their static settings. Buffered;
    recomputed only on change messages. Message thread only.
*/
class EQBandGraph : public juce::ChangeListener, public juce::Component
{
public:
    /** The editor's instance decides the colours; null takes the scene's own. */
    EQBandGraph (EQScene* scene, EQScenes* editorInstance);
    ~EQBandGraph() override;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Draws the channel's curve of the pass (0 static, 1 dynamic) after adding its bands to it. */
    void drawCurve (juce::Graphics& g, std::vector<double>& curve, int channel, int pass);

    /** Adds the responses of the counting bands of the channel and pass, in pixels from mid height. */
    void addBandResponses (std::vector<double>& curve, int channel, int pass);

    EQScene* getScene() const { return scene.get(); }

    /** x of column i of a width: i / (W - 1), 0 for a graph 1 pixel wide or less. */
    static double columnPosition (int i, int width);

private:
    bool counts (EQSceneBand& band, int channel) const;

    juce::WeakReference<EQScene> scene;
    juce::WeakReference<EQScenes> instance;
    EQSceneWatcher watcher;
    juce::Rectangle<float> drawnArea; // what the last paint drew into

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGraph)
};
