#pragma once

#include "EQSceneWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EQScene;
class EQSceneBand;
class EQScenes;
class ListReadInterface;

/**
    The translucent area of one band between the 0 dB line and its response, in its channel's
    colour (hatched for a single channel), brighter while audible. A static band is buffered; a
    dynamic one repaints at the analyser's refresh rate with its moving response filled and its
    static one outlined. Message thread only; the moving response reads the band's atomic mix.
*/
class EQBandFill : public juce::ChangeListener, public juce::Component, public juce::Timer
{
public:
    /** The editor's instance decides the colours; null takes the scene's own. */
    EQBandFill (EQSceneBand* band, EQScenes* editorInstance);
    ~EQBandFill() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** One area: with the current dynamic gain or without; filled only, or also outlined. */
    void drawFill (juce::Graphics& g, bool withDynamics, bool fillOnly);

    /** 0.05; 0.15 while the band is heard and its scene enabled; × 1.5 while highlighted. */
    float getOpacity() const;

    /** ⌊1000 / rate⌋ ms for the instance's refresh rate limited to 1 .. 100. */
    int getRefreshInterval() const;

    EQSceneBand* getBand() const;

private:
    juce::WeakReference<ListItem> band;
    juce::WeakReference<EQScene> scene;
    juce::WeakReference<EQScenes> instance;
    EQSceneWatcher watcher;
    juce::Path hitPath;
    juce::Rectangle<float> drawnArea; // what the last paint drew into

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandFill)
};

/** One fill per edited band, the editor scene's listen band first; rebuilt on every change of the
    edited bands. Takes no mouse clicks. */
class EQBandFills : public juce::Component, public juce::ChangeListener
{
public:
    EQBandFills (ListReadInterface* editedBands, EQScenes* editorInstance);
    ~EQBandFills() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    int getNumFills() const { return fills.size(); }
    EQBandFill* getFill (int index) const { return fills[index]; }

private:
    juce::OwnedArray<EQBandFill> fills;
    juce::WeakReference<ListReadInterface> reader;
    juce::WeakReference<EQScenes> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandFills)
};
