#pragma once

#include "PlayMode.h"
#include "VoiceParameterSet.h"

#include "Orbolib/audiodata/AudioDataClientListener.h"
#include "Orbolib/audiodata/AudioPart.h"
#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/LoopListener.h"
#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/audiodata/Region.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/DeZipper.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/Preset.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/fx/MonoPhonicMultiFXChain.h"
#include "Orbolib/fx/MultiFxRenderThread.h"

#include <atomic>
#include <functional>

/**
    What a voice reads of a sound to play it. Published whole: a reader copies it once per block
    while it holds the sound's processing lock, and its read pointers stay valid until it lets
    that lock go (a sound publishes the empty record, under that lock, before its data goes).
*/
struct PlaybackRange
{
    int firstFrame = 0;
    /** The span's end − 1. */
    int lastFrame = -1;
    int totalFrames = 0;
    /** 0 in shot mode. */
    int crossfadeFrames = 0;
    /** The range start, or its end − 1 when reversed; always inside the data. */
    float startPosition = 0.0f;
    /** The data's second channel (its only one when mono), and its first channel. */
    const float* primary = nullptr;
    const float* secondary = nullptr;
    bool forward = true;
    PlayModeParameter* mode = nullptr;

    /** False for the empty record: nothing to play. */
    bool hasData() const noexcept { return primary != nullptr && secondary != nullptr && totalFrames > 0; }
};

/**
    One sample with a range and a loop region, a scratch marker, a play mode, reverse, polarity
    flip, crossfade, its own voice parameters and an effect chain rendered offline over the
    sample. Sounds live in the sound list; voices read the play record, the render output and,
    in scratch mode, the scratch output.

    Locks: the processing lock (the instrument's render lock) guards the published record; the
    sound mutex guards the scratch window, the scratch output and the smoothers. Order:
    processing lock, then the sound mutex, nothing under it.
*/
class BriskoSound : public juce::ChangeListener,
                    public AudioDataClientListener,
                    public LoopListener,
                    public AudioItem,
                    public ParameterListener
{
    ORBO_XMLABLE (BriskoSound)

public:
    /** The longest scratch window, in frames, whatever a restored "x-fade" says. */
    static constexpr int maxScratchWindowFrames = 768000;

    /** A new sound; an existing file names it and is loaded. */
    explicit BriskoSound (const juce::File& file = {});
    ~BriskoSound() override;

    /**
        The locks audio reads this sound under (null: the process-wide default lock): the
        processing lock guards the play record, the callback lock is the one the effect render
        takes. Message thread, before audio reads the sound.
    */
    void setLocks (juce::CriticalSection* processingLock, juce::CriticalSection* callbackLock);
    juce::CriticalSection& getProcessingLock() const;

    /** Puts a sample file into the sound; undoable with an undo manager. */
    void loadFile (const juce::File& file, juce::UndoManager* undoManager);

    /** Amount 0..1 (the modulation wheel): position = (window frames − 6) × amount + 3. Audio thread. */
    void setScratchPosition (double amount) noexcept;
    double getScratchPosition() const noexcept { return scratchPosition.load (std::memory_order_relaxed); }

    /** Fills the scratch output with numFrames frames; in scratch mode only. Audio thread. */
    void renderScratch (int numFrames) noexcept;

    /** The frames of the last scratch render and their count. Audio thread, after renderScratch. */
    const SSE2Buffer& getScratchOutput() const noexcept { return scratchOutput; }
    int getScratchFrames() const noexcept { return scratchFrames; }

    /** Refreshes the scratch window from the sample around the marker. Message thread. */
    void fillScratchWindow();
    int getScratchWindowFrames() const noexcept { return windowFrames.load (std::memory_order_acquire); }
    const SSE2Buffer& getScratchWindow() const noexcept { return scratchWindow; }

    /** Recomputes and publishes the play record. Message thread. */
    void updatePlayData();

    /** A copy of the published record; see PlaybackRange for how long its pointers hold. */
    PlaybackRange getPlayRecord() const;

    /** The render's progress 0..1; voices play the render output only at 1. Any thread. */
    double getRenderProgress() const noexcept;

    /** The completed render (two channels of total + 10 frames, data from frame 5), or null while
        the progress is below 1. Audio thread, under the processing lock. */
    const MultiClientAudioSampleBuffer<float>* getRenderOutput() const noexcept;

    /** After every block in which a voice may have read the render output. Audio thread. */
    void audioBlockFinished() noexcept;

    bool getKeytrack() const noexcept { return keytrack; }
    void setKeytrack (bool on);

    // AudioItem
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override;
    void listChanged (List* newList) override;
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;
    juce::String getIconName() const override { return "sound"; }

    /** The sound editor; with this sound among several selected in its list, it edits them all
        and shows this one. */
    juce::Component* createEditorComponent() override;

    /** The sound's row in the sound list. */
    juce::Component* createComponent() override;
    juce::String getBaseTypeName() const override { return "sound"; }
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    // Listener hooks
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;
    void audioDataWillChange() override;
    void audioDataChanged (AudioDataPart* data) override;
    void rangeSelected (LoopGUI* view, double start, double end) override;
    void positionDoubleClicked (LoopGUI*, double) override {}
    void markerDragEnded (Marker* marker, const juce::MouseEvent& event) override;

    /** A span dragged out in the loop view (normalised): with Alt held it replaces the loop
        region, else the range, as one undo step in the history found from the component. */
    void spanSelected (const juce::Component* component, double start, double end);

    /** A bound of a region was released after a drag: one undo step of that region's change. */
    void markerDragEnded (Marker* marker, const juce::Component* component, bool moved);

    /** How the loop view's component is found from the view; the loop editor installs it. */
    static std::function<const juce::Component*(LoopGUI*)> viewComponentOf;

    /** The parameters and the chain take the context; stored connections resolve against it. */
    void setModulationInfo (ModulationInfo& info);

    // The members voices and editors use.
    PlayModeParameter& getMode() noexcept { return mode; }
    MonoPhonicMultiFXChain& getChain() noexcept { return chain; }
    AudioPart& getSample() noexcept { return sample; }
    VoiceParameterSet& getVoiceParameters() noexcept { return voiceParameters; }
    OnOffParameter& getPhaseFlip() noexcept { return phaseFlip; }
    OnOffParameter& getReversed() noexcept { return reversed; }
    PercentageParameter& getCrossfade() noexcept { return crossfade; }
    Loop& getLoopView() noexcept { return loopView; }
    Region& getRange() noexcept { return range; }
    Region& getRangeCopy() noexcept { return rangeCopy; }
    Region& getLoopRegion() noexcept { return loopRegion; }
    Region& getLoopCopy() noexcept { return loopCopy; }
    Marker& getScratchMarker() noexcept { return scratchMarker; }
    PresetList<Preset>& getPresets() noexcept { return presets; }
    const juce::XmlElement& getGuiState() const noexcept { return guiState; }
    MultiFxRenderThread& getRenderThread() noexcept { return *renderThread; }
    const juce::OwnedArray<DeZipper>& getSmoothers() const noexcept { return smoothers; }

private:
    PlaybackRange computeRecord() const;
    void publish (const PlaybackRange& next);
    void showRegionsOf (PlayMode newMode);
    void followModeChange (PlayMode newMode);
    void pointRenderSourceAtData();
    void listenToRenderThread (bool shouldListen);
    bool isRegionBound (const Marker& marker, const Region& region) const noexcept;

    SSE2Buffer scratchOutput;
    SSE2Buffer scratchWindow;
    juce::OwnedArray<DeZipper> smoothers;
    PresetList<Preset> presets{"BriskoSound", "sound", "Vorn"};
    PlayModeParameter mode;
    MonoPhonicMultiFXChain chain{0};
    MultiClientAudioSampleBuffer<float> renderSource;
    std::unique_ptr<MultiFxRenderThread> renderThread;
    AudioPart sample;
    juce::XmlElement guiState{"guistate"};
    VoiceParameterSet voiceParameters;
    OnOffParameter phaseFlip{"phaseFlip", false};
    OnOffParameter reversed{"reversed", false};
    PercentageParameter crossfade{"x-fade", 0.0, 0.0, 1.0};
    Loop loopView;
    Region range;
    Region rangeCopy;
    Marker scratchMarker;
    Region loopRegion;
    Region loopCopy;
    bool keytrack = false;
    std::atomic<double> scratchPosition{3.0};
    juce::CriticalSection soundMutex;

    PlaybackRange record;
    std::atomic<int> windowFrames{0};
    int scratchFrames = 0;
    juce::CriticalSection* processingLock = nullptr;
    juce::CriticalSection* callbackLock = nullptr;
    bool reading = false;
    juce::File refusedFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BriskoSound)
    JUCE_DECLARE_NON_COPYABLE (BriskoSound)
};
