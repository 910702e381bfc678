#pragma once

#include "instrument/SamplerInstrumentModule.h"

#include "Orbolib/core/Preset.h"
#include "Orbolib/core/TaggedItemHandler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class OrboStudioFrame;
class VornPad;
class VornStandalone;

/**
    The preview instance: hidden second products that play pad, layer and kit presets from the
    browser, heard through the main product's block, and render pads to files.

    Every preview or render is a pool job with its own frame and preview product. Previews join
    the active list and are rendered by the audio thread's pull, each into its own scratch buffer
    that is then added into the main work buffer, so earlier previews and the browser's file
    preview keep sounding. Renders write 512-sample blocks on their pool thread (every output pair
    added into the first, which is written) until the voices end, the instance goes or the
    maximum length is reached. The pool is JUCE's default, made on the first job.

    Jobs build, load and delete frames only under the message-manager lock in its job form, which
    gives up when the job is asked to exit; the destructor asks every job to exit and waits until
    all have ended (no thread is killed). Lock order: the main frame's callback lock, the
    worker-list lock, a job frame's callback lock; the message-manager lock is never waited for
    while the worker-list lock is held.
*/
class SlaveInstance : public TaggedItemHandler
{
public:
    class PreviewWorker;

    static constexpr int renderBlockSize = 512;
    static constexpr int scratchChannels = 32;
    static constexpr double fadeOutSeconds = 0.01;
    static constexpr double defaultMaximumRenderSeconds = 600.0;

    /** The master is the main product; its transport is what the jobs report. */
    explicit SlaveInstance (VornStandalone& master);

    /** Stops the previews, asks every job to exit and waits until all have ended, deletes the
        frames they handed over, then the shared frame. Message thread. */
    ~SlaveInstance() override;

    //==============================================================================
    /**
        The processing rate and the largest block the pull will be given (the main block size ×
        the factor). Sizes the scratch and prepares the frame of every active preview (last to
        first) and the shared frame. Message thread.
    */
    void prepare (int blockSize, double rate);

    /**
        The pull: every active preview, last to first, processes its own cleared scratch (with
        its fade-out applied) and is added into the buffer; its MIDI is cleared. Allocates
        nothing after prepare; blocks longer than prepared for are skipped. Audio thread, inside
        the main frame's callback lock.
    */
    void renderPreviews (juce::AudioBuffer<float>& buffer) noexcept;

    /** The pull on raw channels (a buffer over 32 channels would allocate its pointer list);
        true when a preview was added. */
    bool renderPreviews (float* const* channels, int numChannels, int numSamples) noexcept;

    //==============================================================================
    /** Ensures the shared product and returns a new preview pad grid on its grid (the caller owns
        it); null when the shared product could not be made. */
    juce::Component* createUI() override;

    /** "VornPad", "SoundSetup" or "Vorn", compared case-sensitively. */
    bool canHandleTaggedItem (TaggedItemBase& item) override;

    /** The listen gesture: stops the previews, then a job on a preset of the item's file. */
    void taggedItemHandled (TaggedItemBase& item) override;

    /**
        A render job on the pad's preset (flags 1) writing to the writer, which the job owns and
        deletes when the render ends (that completes the file). Nothing for a null pad or writer
        or before the first prepare; true when a job was started. Message thread.
    */
    virtual bool renderPad (VornPad* pad, std::unique_ptr<juce::AudioFormatWriter> writer);

    /** A preview job on the pad's preset with its own preset list; earlier previews keep
        playing. Nothing for a null pad. Message thread. */
    void previewPad (VornPad* pad);

    /**
        The kit branch of a job: loads the kit into the shared product when its path differs
        (case-sensitively) from the last kit, picks the next pad with layers, lights it and starts
        a preview job for it, all under one message-manager lock. The job (may be null on the
        message thread) is the one whose exit request gives the lock up.
    */
    void previewKit (const Preset& kit, juce::ThreadPoolJob* job);

    /**
        All Sound Off (controller 120, value 0, channel 1, sample 0) into every listed job's MIDI,
        and every preview job started so far marked stopping: a listed one fades out over 10 ms
        from its next poll and leaves, one not listed yet never joins. Message thread.
    */
    void stopPreviews();

    /** Creates the shared frame and product when there is none, under one message-manager lock;
        false when the lock was given up. The job as in previewKit. */
    bool ensureSharedProduct (juce::ThreadPoolJob* job);

    //==============================================================================
    /** The render bound in samples; 0 (the default) means 10 minutes at the processing rate.
        Rendered in whole 512-sample blocks. */
    void setMaximumRenderLength (juce::int64 samples) noexcept { maximumRenderLength.store (samples); }
    juce::int64 getMaximumRenderLength() const noexcept;

    /** The jobs that have not ended yet (previews, renders and kit jobs). A job counts until its
        frame and writer are gone; poll it to observe a job finishing. Any thread. */
    int getNumJobs() const;

    /** The previews the pull renders now. Any thread. */
    int getNumActivePreviews() const;

    /** A copy of the MIDI that listed preview index has not processed yet, and its product
        (null out of range). Message thread. */
    juce::MidiBuffer getPendingMidi (int index) const;
    VornStandalone* getPreviewProduct (int index) const;

    /** The listed previews whose fade-out is running. Any thread. */
    int getNumFadingPreviews() const;

    /** The jobs that have built their frame (loading or playing). Message thread: frames are
        built and deleted under the message-manager lock. */
    int getNumLoadedJobs() const;

    double getRate() const noexcept { return rate.load(); }
    int getPreparedBlockSize() const noexcept { return preparedBlock.load(); }

    /** The shared product, or null before its first use. Message thread. */
    VornStandalone* getSharedProduct() const;
    OrboStudioFrame* getSharedFrame() const { return sharedFrame.get(); }
    int getNextPad() const noexcept { return nextPad; }
    const juce::String& getLastKit() const noexcept { return lastKit; }

    VornStandalone* getMaster() const;

private:
    friend class PreviewWorker;

    void registerJob (PreviewWorker& job);
    void unregisterJob (PreviewWorker& job);
    void adoptFrame (std::unique_ptr<OrboStudioFrame> frame);
    static void prepareFrame (OrboStudioFrame& frame, double rate, int blockSize);
    bool ensureSharedProductLocked();
    void previewKitLocked (const Preset& kit, juce::ThreadPoolJob* job);
    juce::ThreadPool& getPool();
    bool startJob (std::unique_ptr<Preset> preset, std::unique_ptr<juce::AudioFormatWriter> writer,
                   const InstrumentTransport* renderTransport);

    juce::WeakReference<VornStandalone> master;
    // The master's transport, read by the previews inside the master's block. The master's
    // instrument outlives this instance.
    const InstrumentTransport* masterTransport = nullptr;
    juce::CriticalSection* masterCallbackLock = nullptr;

    juce::CriticalSection workerListLock;
    juce::Array<PreviewWorker*> activePreviews;
    juce::Array<PreviewWorker*> jobs;
    juce::OwnedArray<OrboStudioFrame> handedFrames;

    std::unique_ptr<OrboStudioFrame> sharedFrame;
    juce::WeakReference<VornStandalone> sharedProduct;
    int nextPad = 0;
    juce::String lastKit;

    juce::AudioBuffer<float> scratch;
    int scratchCapacity = 0;
    std::atomic<double> rate{0.0};
    std::atomic<int> preparedBlock{0};
    std::atomic<juce::int64> maximumRenderLength{0};
    std::atomic<bool> closing{false};

    // JUCE's default pool, made on the first job. Declared last: destroyed first, after the
    // destructor has waited for every job.
    juce::CriticalSection poolLock;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SlaveInstance)
    JUCE_DECLARE_NON_COPYABLE (SlaveInstance)
};

/**
    One preview or render: its preset, its MIDI, its frame with a preview product and, for a
    render, its writer. Started by construction (added to the instance's pool, deleted by it).
    Its play head reports the master's transport: live for a preview (read inside the master's
    block), a copy taken when the render started for a render.
*/
class SlaveInstance::PreviewWorker : public juce::ThreadPoolJob, public juce::AudioPlayHead
{
public:
    PreviewWorker (SlaveInstance& instance, juce::ThreadPool& pool, std::unique_ptr<Preset> preset,
                   std::unique_ptr<juce::AudioFormatWriter> writer, const InstrumentTransport* renderTransport);
    ~PreviewWorker() override;

    JobStatus runJob() override;

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }
    void transportPlay (bool) override {}
    void transportRecord (bool) override {}
    void transportRewind() override {}

    bool isRender() const noexcept { return rendering; }

private:
    friend class SlaveInstance;

    bool createJobProduct();
    void loadPadPreset();
    void loadLayerPreset();
    void loadIntoFirstPad (bool asLayer);
    VornPad* firstPad() const;
    juce::String whatIsMissing();
    bool waitUntilReady();
    void render();
    void preview();
    bool joinList();
    bool keepsPlaying();
    bool waitForNextPoll();
    void deleteFrame();
    void applyFade (juce::AudioBuffer<float>& block, int numSamples) noexcept;

    SlaveInstance& owner;
    const bool rendering;
    std::unique_ptr<Preset> preset;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<OrboStudioFrame> frame;
    juce::WeakReference<VornStandalone> product;
    SamplerInstrumentModule* productInstrument = nullptr; // of the job's own frame
    juce::MidiBuffer midi;

    const InstrumentTransport* liveTransport = nullptr;
    InstrumentTransport renderTransport;

    // The rate and block size the frame was prepared with (compared before joining).
    double preparedRate = 0.0;
    int preparedBlock = 0;

    bool registered = false;
    std::atomic<bool> stopping{false};
    // Under the worker-list lock: the fade's length and what is left of it (-1: no fade).
    int fadeLength = 0;
    int fadeRemaining = -1;
    int fadePolls = 0;

    JUCE_DECLARE_NON_COPYABLE (PreviewWorker)
};
