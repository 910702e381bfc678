#pragma once

#include "Orbolib/audiodata/AudioPartGUI.h"
#include "Orbolib/audiodata/LoopGUI.h"
#include "Orbolib/gui/Zoomed.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioPart;
class Loop;

/**
    The loop editor of a sound's sample: the waveform with the loop's handles and regions over
    it, zoomable horizontally up to five pixels per frame of its frame's width. Holds the part
    and the loop weakly. Message thread only.
*/
class BriskoLoopGUI : public juce::Component, public juce::ChangeListener
{
public:
    BriskoLoopGUI (AudioPart* part, Loop* loop);
    ~BriskoLoopGUI() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The largest horizontal zoom: 5 × the part's frames / the parent's width, at least 1; 1
        without a parent, a parent of no width or a part. */
    float horizontalExtent() const;

    Zoomed& getZoomed() { return zoomed; }
    AudioPartGUI& getWaveform() { return waveform; }
    LoopGUI& getLoopView() { return loopView; }

private:
    juce::WeakReference<AudioPart> part;
    juce::WeakReference<Loop> loop;
    AudioPartGUI waveform;
    LoopGUI loopView;
    Zoomed zoomed{this, true};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BriskoLoopGUI)
};
