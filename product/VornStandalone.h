#pragma once

#include "product/SimpleProduct.h"
#include "product/VornPreset.h"

#include "instrument/SamplerInstrumentModule.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/fx/Bus.h"
#include "Orbolib/fx/MultiOverSampler.h"

#include <array>
#include <atomic>
#include <memory>

class OrboStudioFrame;
class SlaveInstance;
class Sortelle;
class SortelleNode;

/**
    The product: the pad sampler on the studio frame, rendered at the oversampled rate into
    sixteen output pairs and brought back to the host's rate pair by pair. It owns the instrument
    (the frame's node), the oversampler and one down-sampler per pair, the reference to the bus
    that receives the browser preview, and the whole-product presets.

    The latency it reports is an impulse's delay at the outputs: the predelay offset, the grid's
    path alignment and the bus list's alignment, rounded up to whole base-rate frames, plus the
    down-sampler's share.

    Construction, state, presets and settings run on the message thread; the block render on the
    audio thread under the frame's callback lock, allocating and posting nothing once prepared.
*/
class VornStandalone : public SimpleProduct<VornPreset>, private MultiOverSampler::Listener
{
    ORBO_XMLABLE (VornStandalone)

public:
    static constexpr int numOutputPairs = 16;
    static constexpr int numChannels = 2 * numOutputPairs;
    /** The instrument is prepared for at least this many frames per block. */
    static constexpr int minimumInstrumentBlock = 512;

    /** Builds the product on the frame, which owns it from then on. A preview product (isSlave)
        has no browser and no preview instance of its own. */
    VornStandalone (OrboStudioFrame* studioFrame, bool isSlave);
    ~VornStandalone() override;

    //==============================================================================
    /** The host rate to the oversampler; everything follows at the processing rate. The block
        size is the host's: the render is prepared for factor × it. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;

    /** Pads from the last to the first, then the busses, then the shared resources, in the
        frame's history; the oversampler and the output reference stay. */
    void clearAll() override;

    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** A new three-column layout on this product, owned by the caller. */
    juce::Component* createMainComponent() override;

    /** A new product toolbar, owned by the caller; null when the frame is gone. */
    FrameToolbar* createToolbar() override;

    /** The product's section, then the browser's own one when there is a browser. */
    void addPropertiesTo (juce::PropertyPanel& panel) override;

    juce::String getSettingsTitle() const override;
    juce::String getPropertySectionName() override { return getSettingsTitle(); }

    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    /** The product's name is fixed. */
    using SimpleNamableObject::setName;
    void setName (const juce::String&, bool) override {}

    //==============================================================================
    /**
        One host block: the MIDI re-timed to the oversampled positions, every channel rendered at
        factor × the host's frames in its own storage, then every pair the block reached brought
        down to the host's frames. Silent while a settings change waits for its re-prepare.
        Audio thread, under the frame's callback lock.
    */
    void renderProductBlock() noexcept;

    /**
        Recomputes the instrument's latency, rounds the whole path up to whole base-rate frames
        (the added frames go back to the instrument) and reports the host latency. Message thread.
        Returns the instrument's latency.
    */
    int updateLatency();

    /** The whole path's latency at the processing rate rounded up to a multiple of the factor. */
    static long long roundUpToFactor (long long samples, int factor) noexcept;

    /** The host's frames for a rounded path at the factor, with the down-sampler's half of the
        oversampler's round trip. */
    static int hostLatencyFor (long long rounded, int factor, int overSamplerLatency) noexcept;

    /** The latency last reported to the host, in base-rate frames. */
    int getHostLatency() const noexcept { return hostLatency.load (std::memory_order_relaxed); }

    /** Whether a settings change of the oversampler waits for the message thread's re-prepare. */
    bool isPreparePending() const noexcept { return preparePending.load (std::memory_order_acquire); }

    /** The re-prepare a settings change asked for, at once; message thread. */
    void prepareIfPending();

    //==============================================================================
    bool isBrowserVisible() const;
    void setBrowserVisible (bool visible);
    bool isMixerVisible() const;
    void setMixerVisible (bool visible);

    SamplerInstrumentModule& getInstrument();
    MultiOverSampler& getOverSampler() { return oversampler; }
    AudioItemClientTyped<Bus>& getOutputClient() { return *outputClient; }
    int getNumRenderers() const { return renderers.size(); }
    MultiOverSampler::Renderer* getRenderer (int pair) const { return renderers[pair]; }
    OrboStudioFrame* getStudioFrame() const;
    bool isSlave() const noexcept { return slave; }

    /** The browser model of the browser node; null in a preview product. */
    Sortelle* getSortelle() const;
    SortelleNode* getBrowserNode() const noexcept { return browserNode.get(); }

    /** The preview instance that plays and renders the product's own items; null in a preview
        product. */
    SlaveInstance* getSlaveInstance() const noexcept { return slaveInstance.get(); }

    /** The host block the render is prepared for (base-rate frames). */
    int getPreparedHostBlock() const noexcept { return hostBlock; }

    //==============================================================================
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The instrument; with flags 0 also the layout and the oversampler; then the output
        reference. Processing stays suspended while it reads (only what this suspended resumes). */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    class Instrument;

    void processingRateChanged (double rate) override;
    void prepareForProcessingRate();
    void renderSilence() noexcept;
    void renderBrowserPreview (int frames) noexcept;
    void renderPreviewInstance (int frames) noexcept;
    void markUsedPairs() noexcept;
    void downsampleUsedPairs (int frames, int factor) noexcept;
    static int toPresetFlags (int xmlFlags) noexcept { return xmlFlags == XmlFlags::preset ? XmlFlags::productPreset : xmlFlags; }

    bool slave = false;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<AudioItemClientTyped<Bus>> outputClient;
    MultiOverSampler oversampler{48};
    juce::OwnedArray<MultiOverSampler::Renderer> renderers;

    std::unique_ptr<SlaveInstance> slaveInstance;
    std::unique_ptr<SortelleNode> browserNode;
    SSE2Buffer previewFrames;
    juce::AudioBuffer<float> previewSide;
    // The pair the preview's bus sends to in this block; -1 without one.
    int previewPair = -1;

    SSE2Buffer upBuffer, downBuffer;
    juce::MidiBuffer retimedMidi;
    std::array<bool, numOutputPairs> usedPairs{};

    int hostBlock = minimumInstrumentBlock;
    int preparedFactor = 0; // 0 until prepared: blocks stay silent
    std::atomic<bool> preparePending{false};
    std::atomic<int> hostLatency{0};
    bool preparing = false;
    AsyncNotifier::Call prepareRequest{[this] { prepareIfPending(); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE (VornStandalone)
    JUCE_DECLARE_NON_COPYABLE (VornStandalone)
};
