#pragma once

#include "EQBand.h"
#include "MultiFXChainElementFactory.h"
#include "Noise.h"
#include "StripComp.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/SimpleParameter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

/**
    The channel strip "KA-V-E-L": a character stage (even and odd harmonics and noise), three tanh
    saturation points, a five-band EQ with input gain and a compressor with a side-chain high pass,
    in a selectable order, with a gain-reduction meter. Named styles from "styles.json" set the
    character stage. Every live strip is entered in one process-wide registry; a strip has a
    unique instance id and may reference another strip (the reference does not change the sound).

    Lock order: the audio thread takes the registry lock inside the element's oversampler locks
    (and the frame's callback lock), so it is the innermost lock. The message thread holds it only
    while it reads or changes the registry itself.
*/
class CompStrip : public MultiFXChainElement,
                  public ParameterOption::Listener,
                  public juce::Timer,
                  public ParamaterRecalculator
{
    ORBO_XMLABLE (CompStrip)

public:
    /** "KA-V-E-L", icon "KA-V-E-Licon", not offered in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<CompStrip>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "KA-V-E-Licon")
        {
        }
    };

    static constexpr const char* typeName = "KA-V-E-L";

    /** The factory in the process registry, filed under "dynamic"; the first call registers it. */
    static Factory* registerFactory();

    /** One entry of "styles.json"; a number that is missing or not finite is NaN. */
    struct Style
    {
        juce::String name;
        double noise, odd, even;
    };

    /** An immutable parsed style list, published to any thread once built. */
    struct StyleList
    {
        std::vector<Style> styles;
    };

    /** The most styles "style" (0..100) can select; entries beyond are ignored. */
    static constexpr int maxStyles = 101;

    /** "KA-V-E-L/styles.json" in the common data folder. */
    static juce::File getStylesFile();

    /** Parses the styles file; a missing file, a parse error or a document that is no array give none. */
    static std::unique_ptr<StyleList> loadStripStyles();

    CompStrip();
    ~CompStrip() override;

    //==============================================================================
    /** "instance_id" and "referenced_id" (32 lower-case hex digits), then the element's own. */
    void writeXml (juce::XmlElement* element, int flags) override;

    /** The ids under the registry lock (a fresh one when another strip has it), then the element's own. */
    void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* undoManager) override;

    void releaseResources() override {}
    int getLatencySamples() override { return MultiFXChainElement::getLatencySamples(); }

    /** The element's rows, then one for "style" when there is a style; from then on "style" recalculates. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** The whole strip under the registry lock. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The 22 parameters of the editor, the first five the tile's sliders. */
    juce::Array<Parameter*> getParameters() override;
    juce::Array<Parameter*> getToolbarParameters() override { return {style.get()}; }

    /** Restarts both fades, reseeds the noise, re-prepares the bands and clears all state. */
    void processingRateChanged (double rate) override;

    void processEqStage (SSE2Buffer& w) noexcept;
    void processCompressorStage (SSE2Buffer& w) noexcept;

    Parameter* getParameter (int index) { return parameters.getParameter (index); }
    int getNumParameters() { return parameters.getCount(); }

    /** Alt-synchronised bypass, style selection, and a change message of the strip for every call. */
    void recalculate (Parameter& parameter) override;

    /** A link option: reference that strip. */
    bool optionSelected (Parameter& parameter, ParameterOption& option) override;

    /** The reduction meter, every 40 ms on the message thread. */
    void timerCallback() override;

    /** Whether Alt is held; tests hold it by overriding. */
    virtual bool isAltHeld() const;

    /** Looks up the referenced strip in the registry (itself when none has the id) and rebuilds the link
     * options. */
    void resolveReference();

    //==============================================================================
    const juce::Uuid& getInstanceId() const { return instanceId; }
    const juce::Uuid& getReferencedId() const { return referencedId; }
    const juce::String& getInstanceLabel() const { return instanceLabel; }
    CompStrip* getReferencedStrip() const { return referencedStrip; }

    /** A copy of the live strips in registry order (message thread). */
    static juce::Array<CompStrip*> getLiveStrips();

    /** The kept style list (message thread; other threads apply its published copy). */
    const StyleList* getKeptStyles() const { return keptStyles.get(); }

    StripComp& getCompressor() { return comp; }
    EQBand& getSideChainBand() { return scBand; }
    EQBand& getHighPass() { return hp; }
    EQBand& getLowShelf() { return ls; }
    EQBand& getPeak1() { return pk1; }
    EQBand& getPeak2() { return pk2; }
    EQBand& getHighShelf() { return hs; }

    DBParameter& getNoiseLevel() { return *noise; }
    DBParameter& getEven() { return *even; }
    DBParameter& getOdd() { return *odd; }
    SimpleParameter& getBypass() { return *bypass; }
    SimpleParameter& getCompressorState() { return *compressorState; }
    SimpleParameter& getEqState() { return *eqState; }
    SimpleParameter& getMasterRole() { return *masterRole; }
    SimpleParameter& getOptimized() { return *optimized; }
    SimpleParameter& getStyle() { return *style; }
    DBParameter& getEqGain() { return *eqGain; }
    DBParameter& getReduction() { return *reduction; }
    SimpleParameter& getOrder() { return *order; }
    SimpleParameter& getPreSat() { return *preSat; }
    SimpleParameter& getCompSat() { return *compSat; }
    SimpleParameter& getPostSat() { return *postSat; }
    SimpleParameter& getLink() { return *link; }

    double getRate() const noexcept { return rate; }
    double getFadePosition() const noexcept { return fadePosition; }
    double getEvenFade() const noexcept { return evenFade; }

    /** The work buffers' capacities, in frames. */
    int getWorkCapacity() const noexcept
    {
        return std::min ({w.getCapacity(), x.getCapacity(), y.getCapacity()});
    }

private:
    // An EQ band whose frequency carries its own icon whatever its type says.
    class Band : public EQBand
    {
    public:
        void setFrequencyIcon (const juce::String& icon);
        void updateIconNames() override;

    private:
        juce::String frequencyIcon;
    };

    // Delivers the strip's change message when the change was made off the message thread.
    struct ChangeRelay : public AsyncNotifier::Receiver
    {
        explicit ChangeRelay (CompStrip& s)
            : owner (s)
        {
        }
        void handleNotification() override { owner.sendChangeMessage(); }
        CompStrip& owner;
    };

    void notifyChange();
    /** The noise source, the bands (block size 128) and the compressor at the strip's rate. */
    void prepareMembers();
    void reserveWork (int frames);
    void characterStage (SSE2Buffer& frames, double* meanR) noexcept;
    static void saturate (SSE2Buffer& frames, double v) noexcept;

    void publishStyles (std::unique_ptr<StyleList> styles);
    void freeRetiredStyles();
    void rebuildStyleOptions();
    void applyStyle (double value);
    void synchroniseBypass();

    /** Every registered strip resolves again; the caller holds the registry lock. */
    static void resolveAll();

    double fadePosition = 0.0;
    StripComp comp;
    SSE2Buffer w, x, y;
    Noise noiseSource;
    Band scBand, hp, ls, pk1, pk2, hs;

    std::unique_ptr<DBParameter> noise, even, odd;
    std::unique_ptr<SimpleParameter> bypass, compressorState, eqState, masterRole, optimized, style;
    std::unique_ptr<DBParameter> eqGain, reduction;
    std::unique_ptr<SimpleParameter> order, preSat, compSat, postSat, link;

    juce::Uuid instanceId, referencedId;
    juce::String instanceLabel;
    CompStrip* referencedStrip = nullptr;

    // Defined before the first rate change.
    double rate = 44100.0;
    double inverseRate = 1.0 / 44100.0;
    double evenFade = 1e-25;
    double releaseStep = 0.0;

    // The kept style list: owned here, published to readers through the atomic pointer; a
    // replaced list waits in retiredStyles until no reader can still hold it.
    std::unique_ptr<StyleList> keptStyles;
    std::atomic<const StyleList*> publishedStyles{nullptr};
    std::atomic<int> styleReaders{0};
    std::vector<std::unique_ptr<StyleList>> retiredStyles;
    juce::StringArray styleOptionNames;

    ChangeRelay changeRelay{*this};

    JUCE_DECLARE_NON_COPYABLE (CompStrip)
};
