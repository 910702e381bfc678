/*
 * Turns one band's parameters into filter coefficients, designs and spectra, and filters audio
 * blocks with them. A parameter change updates the coefficients on the calling thread, while the
 * structural work (designs, engine, delays, change messages) runs on the message thread, either at
 * once or through pending step bits and a notification. Audio goes through process, which leaves
 * the filtered signal in the work buffer and then copies or fades it into the block. Neighbouring
 * linear phase bands share one engine run by the first of the group, the head. Data shared with
 * the audio thread is exchanged under the band-list lock, with memory allocated before the lock
 * and freed after it.
 */
#include "EQSceneBand.h"
#include "EQBandEditorGUI.h"
#include "EQBandListGUI.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include "Dsp/ButterworthFilter.h"

#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/XmlAble.h"

#include <algorithm>
#include <cmath>

namespace
{
// Also false when no message manager exists, so the structural work is then deferred too.
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// The order handed to the design: 3 for type 8, 1 for types 9 and 10, the other two that
// usesDesign accepts.
int designOrderFor (int type)
{
    return type == 8 ? 3 : 1;
}

// Types 8 to 10 run through the Butterworth design, the others through the smoothed biquad.
// Filtering, graph response and design creation all ask here, so what is drawn and what is heard
// stay on the same path.
bool usesDesign (int type)
{
    return type >= 8 && type <= 10;
}

// The frames are cleared because a delay ring plays its old content out first: a fresh ring must
// give silence until real input has gone round. A negative length counts as 0.
SSE2Buffer zeroedBuffer (int frames)
{
    SSE2Buffer b (std::max (0, frames));
    for (int i = 0; i < b.getSize(); ++i)
        b[i] = _mm_setzero_pd();
    return b;
}
} // namespace

//==============================================================================
EQSceneBand::EQSceneBand (bool withDetector)
{
    linearPhase.addOption (new ParameterOption ("minimal phase", juce::String(), 0.0));
    linearPhase.addOption (new ParameterOption ("linear phase", juce::String(), 1.0));
    linearPhase.setDisplayName ("linear phase");
    linearPhase.setIconName ("phaseFlip");
    bypassDynamics.setIconName ("dynamicsBypass");
    boostRatio.setDisplayName ("boost ratio");
    boostRatio.setIconName ("boostRatio");

    for (auto* p : std::initializer_list<Parameter*>{&linearPhase, &bypassDynamics, &ratio, &boostRatio, &range,
                                                     &getChannelParameter()})
        p->setRecalculator (this);

    // Threshold, attack and release belong to comp but are listed here, so they belong to the
    // band's own parameter list as well.
    for (auto* p : std::initializer_list<Parameter*>{&linearPhase, &bypassDynamics, &boostRatio,
                                                     &comp.getThreshold(), &ratio, &comp.getAttack(),
                                                     &comp.getRelease(), &range})
        parameters.addParameter (p, {});

    gain.setTextReader (this);

    // The coefficient lock is the band-list lock from the start, so publish and process agree.
    setCoefficientLock (ownLock);

    // An engine switched or reordered off the message thread restarts (unity spectra, new latency)
    // only when its own notification runs, which may come after the band's: spectra and delays follow it.
    engine.onDeferredChange = [this] {
        // With a scene, the regroup refreshes the spectra and delays of the whole list, this band
        // included. Without one the band does the same two steps for itself, spectrum first.
        if (auto* s = scene.get())
        {
            s->regroupLinearPhaseBands();
            return;
        }
        if (engine.isActive())
            engine.updateFilterSpectrum (*this);
        resizeDelays();
    };

    // The detector is itself an EQSceneBand built with false, which ends the recursion after one
    // level.
    if (withDetector)
        setBandPassDetector (true);

    // Null means that no particular parameter changed: the values are derived and the structure
    // step runs, but no type or phase switch is assumed.
    recalculate (nullptr);
}

EQSceneBand::~EQSceneBand()
{
    // Cleared first, so that the engine can't call back into a band that is being taken apart.
    // setScene (nullptr) then unregisters the scene's listener while the parameters still exist.
    engine.onDeferredChange = nullptr;
    setScene (nullptr);
    masterReference.clear();
    detector.reset();
    design.reset();

    // The parameters are members; the list must not reach them after they are gone.
    parameters.clear();
}

// The defaults are those of a freshly built band, copied over this one as a preset, so there is no
// second table of default values to keep in step with the constructor.
void EQSceneBand::resetToDefaults (EQSceneBand& band, juce::UndoManager* undoManager)
{
    EQSceneBand defaults (true);
    static_cast<XmlAble&> (band).copyFrom (static_cast<XmlAble&> (defaults), undoManager,
                                                    XmlFlags::preset);
}

//==============================================================================
juce::CriticalSection& EQSceneBand::getBandListLock() const
{
    // Without a scene the band guards its data with its own lock. Code that touches shared data
    // must ask here and not use ownLock directly, as the lock changes with the scene.
    if (auto* s = scene.get())
        return s->getBandListLock();
    return const_cast<juce::CriticalSection&> (ownLock);
}

// Moves the listener registration and the lock from the old scene to the new one. The old listener
// has to be removed before the pointer is replaced, as it is reached through the old scene.
void EQSceneBand::setScene (EQSceneInterface* newScene)
{
    auto all = getParameters();

    if (auto* old = scene.get())
        if (auto* listener = old->getBandParameterListener())
            for (int i = all.size(); --i >= 0;)
                all.getUnchecked (i)->removeParameterListener (listener);

    scene = newScene;
    // Switched together with the scene, so that publishing coefficients and processing a block
    // keep using the same lock.
    setCoefficientLock (newScene != nullptr ? newScene->getBandListLock() : ownLock);

    if (newScene == nullptr)
        return;

    // The detector reads its gain range, frequency limits and processing state from a scene too,
    // so it has to follow the band.
    if (detector != nullptr)
        detector->setScene (newScene);

    if (auto* listener = newScene->getBandParameterListener())
        for (int i = all.size(); --i >= 0;)
            all.getUnchecked (i)->addParameterListener (listener);
}

// Adds or removes the detector. A new one is set up completely before it is moved in under the
// lock, so a block sees either no detector or a configured one. A call that changes nothing
// returns without a change message.
void EQSceneBand::setBandPassDetector (bool on)
{
    if (on && detector == nullptr)
    {
        auto fresh = std::make_unique<EQSceneBand> (false);
        // The detector is not in the scene's band list, and isProcessed refuses such a band unless
        // its listen mark is non-zero. Without the mark it would leave the side chain unfiltered.
        fresh->setListenBand (1);
        fresh->setScene (scene.get());
        fresh->setBandType (3);
        fresh->getFrequency().setValue (frequency.getValue());
        {
            const juce::ScopedLock sl (getBandListLock());
            detector = std::move (fresh);
        }
        // Comes after the move because it works on the member. If no rate is known yet it returns,
        // and processingRateChanged calls it again.
        prepareDetector();
    }
    else if (! on && detector != nullptr)
    {
        std::unique_ptr<EQSceneBand> old;
        {
            const juce::ScopedLock sl (getBandListLock());
            old = std::move (detector);
        }
        // Deleted outside the lock: a block never waits for it.
    }
    else
    {
        return;
    }

    sendChangeMessage();
}

// Gives the detector the band's rate, smoothing constants and buffer size, then derives its
// coefficients. The filter state is changed under the lock because a running block uses it.
void EQSceneBand::prepareDetector()
{
    const double rate = processingRate.load();
    if (detector == nullptr || rate <= 0.0)
        return;

    auto& d = *detector;
    d.setSampleRate (rate);
    d.processingRate.store (rate);
    {
        const juce::ScopedLock sl (getBandListLock());
        d.filterState.approach = filterState.approach;
        d.filterState.keep = filterState.keep;
        d.filterState.reset();
    }
    d.prepareBuffers (std::max (work.getCapacity(), 1));
    d.recalculate (nullptr);
}

// exchange returns the former value, so setting the same state twice sends no second message.
void EQSceneBand::setExternalSideChain (bool on)
{
    if (externalSideChain.exchange (on) != on)
        sendChangeMessage();
}

void EQSceneBand::setSideChainSource (const juce::String& instanceName)
{
    sideChainSourceName = instanceName;
    refreshSideChainSource();
    sendChangeMessage();
}

// Looks the stored name up again through the scene. An empty name or a missing scene gives a null
// source, and fillSideChain then falls back to the band's own block.
void EQSceneBand::refreshSideChainSource()
{
    SideChainSource::Ptr found;
    if (sideChainSourceName.isNotEmpty())
        if (auto* s = scene.get())
            found = s->getSideChainSource (sideChainSourceName);

    swapSideChainSource (found);
}

void EQSceneBand::swapSideChainSource (SideChainSource::Ptr newSource)
{
    {
        const juce::ScopedLock sl (getBandListLock());
        std::swap (sideChainSource, newSource);
        // Taken in the same locked section as the swap, so the number later passed to readNewBlock
        // belongs to the current source and not to the previous one.
        lastSideChainSequence = sideChainSource != nullptr ? sideChainSource->getSequenceNumber() : 0;
    }
    // newSource now holds the old one: released here, on the message thread, outside the lock.
}

SideChainSource::Ptr EQSceneBand::getSideChainSource() const
{
    const juce::ScopedLock sl (getBandListLock());
    return sideChainSource;
}

// A non-zero mark lets isProcessed accept a band that is not in the scene's band list.
void EQSceneBand::setListenBand (juce::uint8 mark)
{
    if (listenBand != mark)
    {
        listenBand = mark;
        sendChangeMessage();
    }
}

//==============================================================================
bool EQSceneBand::isLinearPhase() const
{
    return linearPhase.getValueWithin (0.0, 1.0, 0.0) != 0.0;
}

// A ratio of exactly 0 makes the band static. Otherwise the sign chooses the direction of the fade
// in process and the size scales the detected level.
bool EQSceneBand::isDynamic() const
{
    return getRatioValue() != 0.0 && ! bypassDynamics.isOn();
}

// transition marks a band that has left linear phase, or was moved to the trash, while its engine
// was running. It keeps the engine's delay until linear phase is switched on again or the rate is
// set anew.
bool EQSceneBand::usesOwnSpectralPath() const
{
    return (isLinearPhase() && isDynamic()) || transition.load();
}

// Must follow the same condition as the ring length in resizeDelays, or the reported latency and
// the real delay would differ.
int EQSceneBand::getEngineLatency() const
{
    if ((transition.load() || isLinearPhase()) && engine.isActive())
        return engine.getLatency();
    return 0;
}

// The limit to 0..4 is needed: fillSpectrum uses the result as an index into an array of five
// products. Halves round to the even number, so 2.5 gives 2.
int EQSceneBand::getChannelIndex() const
{
    return (int) Parameter::roundHalfToEven (const_cast<EQSceneBand*> (this)->getChannelParameter().getValueWithin (0.0, 4.0, 0.0));
}

int EQSceneBand::getLimitedBandType() const
{
    return (int) Parameter::roundHalfToEven (type.getValueWithin (0.0, 10.0, 0.0));
}

double EQSceneBand::getRatioValue() const
{
    return ratio.getValueWithin (-1.0, 1.0, 0.0);
}

double EQSceneBand::getRangeDecibels() const
{
    return range.getValueWithin (-50.0, 50.0, 0.0);
}

// A power of ten with reversed sign: -1 gives 10, 0 gives 1 and 2 gives 0.01.
double EQSceneBand::getBoostRatioWidth() const
{
    return std::pow (0.1, boostRatio.getValueWithin (-2.0, 2.0, 0.0));
}

double EQSceneBand::getGainRange() const
{
    if (auto* s = scene.get())
    {
        const double r = s->getGainRange();
        return std::isfinite (r) ? r : 15.0;
    }
    return 15.0;
}

// The gain parameter is a fraction of the scene's range: 0.5 with a range of 15 dB is 7.5 dB. A
// new range therefore changes the gain in dB without touching the parameter.
double EQSceneBand::getGainDecibels() const
{
    return gain.getValueWithin (-1.0, 1.0, 0.0) * getGainRange();
}

double EQSceneBand::getMinFrequency() const
{
    if (auto* s = scene.get())
        return s->getMinFrequency();
    return EQBand::getMinFrequency();
}

double EQSceneBand::getMaxFrequency() const
{
    if (auto* s = scene.get())
        return s->getMaxFrequency();
    return EQBand::getMaxFrequency();
}

// Derives the width from the width parameter, or from the gain for types 3 and up, then applies
// the scene's scaling and, for type 0, the boost ratio.
double EQSceneBand::widthFor (int t) const
{
    const double gainDb = getGainDecibels();
    double q = std::pow (0.1, width.getValueWithin (-2.0, 2.0, 0.0));

    // A larger boost or cut raises the value: at 12 dB with an interaction of 1, a width of 1
    // becomes 1 * (1 + 12 / 24) = 1.5.
    if (t == 0)
        q *= 1.0 + std::abs (gainDb) / 24.0 * const_cast<EQSceneBand*> (this)->getGainQInteraction().getValueWithin (0.0, 2.0, 0.0);

    // These types replace the width by a function of the gain: full gain gives 100, half gain 10,
    // zero gain 1 and full cut 0.01. A range of 0 counts as zero gain and avoids the division.
    if (t >= 3)
    {
        const double r = getGainRange();
        q = std::pow (100.0, r != 0.0 ? gainDb / r : 0.0);
    }

    // A scene value of -1 multiplies by 10, a value of 1 by 0.1.
    if (auto* s = scene.get())
        q *= std::pow (0.1, Parameter::limitedValue (s->getScaleQ(), -1.0, 1.0, 0.0));

    // Boosts are multiplied and cuts divided by the same factor, so the two become unequal: with a
    // factor of 10, a value of 1 becomes 10 for a boost and 0.1 for a cut. A gain of 0 takes the
    // cut branch.
    if (t == 0)
        q = gainDb > 0.0 ? q * getBoostRatioWidth() : q / getBoostRatioWidth();

    return q;
}

// Copies the new values into the targets that minimumPhaseFilter reads, under the lock, so that a
// block can't see half of an update. When a value is rejected as not finite the channel is still
// taken over, so the routing follows the parameter.
void EQSceneBand::publish (const Derived& derived, std::uint32_t generation)
{
    const juce::ScopedLock sl (getBandListLock());
    BiquadPeakEQCoeffs::publish (derived, generation);

    Targets t;
    t.amplitude = amplitudeFactor;
    t.angularFrequency = limitAngularFrequency (frequency.getAngularFrequency());
    t.width = widthValue;
    t.type = bandType;
    t.channel = getChannelIndex();
    t.coefficients = coefficients;

    // A value that is not finite would make every later frame NaN: the previous target stays.
    if (std::isfinite (t.amplitude) && std::isfinite (t.width) && std::isfinite (t.coefficients.b0)
        && std::isfinite (t.coefficients.b1) && std::isfinite (t.coefficients.b2)
        && std::isfinite (t.coefficients.a1) && std::isfinite (t.coefficients.a2))
        targets = t;
    else
        targets.channel = t.channel;
}

// The design takes frequency as a fraction of the rate, so 12000 Hz at 48000 is asked as 0.25.
// Without a rate the answer is 1, a flat line. A design type that has no design yet uses the
// biquad's answer.
double EQSceneBand::getMagnitudeForFrequency (double f) const
{
    if (usesDesign (getLimitedBandType()) && design != nullptr)
    {
        const double rate = processingRate.load();
        return rate > 0.0 ? std::abs (design->response (f / rate)) : 1.0;
    }
    return BiquadPeakEQCoeffs::getMagnitudeForFrequency (f);
}

bool EQSceneBand::isShownInGraph() const
{
    if (popupState == 0)
        return false;
    auto* s = scene.get();
    return s != nullptr && s->isChannelShown (getChannelIndex());
}

// Tells whether the band filters at this moment. process, the regroup and the spectrum all rely on
// it, so a new condition here changes the audio and the grouping together.
bool EQSceneBand::isProcessed() const
{
    auto* s = scene.get();
    if (s == nullptr || ! (s->getGainRange() != 0.0))
        return false;
    // A band moved to the trash stops filtering through this test, even while it is still in the
    // processing array.
    if (! s->isInBandList (*this) && listenBand == 0)
        return false;
    if (isMuted() || ! isAudible())
        return false;
    if (! s->isChannelProcessed (getChannelIndex()))
        return false;
    return s->isEqProcessing();
}

// The graph height of the band at x. With dynamics the dB value is scaled by the latest fade: 8 dB
// at a fade of 0.25 is drawn as 2 dB for a positive ratio and as 6 dB for a negative one. The
// range is added after that scaling.
double EQSceneBand::getResponseY (double x, bool withDynamics) const
{
    auto* s = scene.get();
    if (s == nullptr)
        return 0.0;

    double dB = gainToDecibels (getMagnitudeForFrequency (s->positionToFrequency (x)));
    if (withDynamics && isProcessed() && isDynamic())
    {
        const double v = (double) getFirstMixValue();
        dB *= getRatioValue() > 0.0 ? v : 1.0 - v;
    }
    return s->gainToPosition (dB + getRangeDecibels());
}

// Turns typed decibels into the normalised gain: "7.5" with a range of 15 gives 0.5. Text without
// a digit keeps the present value, and an unusable range or a missing scene gives 0 instead of a
// division by zero.
double EQSceneBand::textToValue (Parameter& parameter, const juce::String& text)
{
    auto* s = scene.get();
    if (s == nullptr)
        return 0.0;

    const double r = s->getGainRange();
    if (r == 0.0 || ! std::isfinite (r))
        return 0.0;

    const auto trimmed = text.trim();
    if (! trimmed.containsAnyOf ("0123456789"))
        return parameter.getValue();

    return readStoredNumber (trimmed) / r;
}

// The lock is needed because the side chain source can be swapped while the question is asked.
bool EQSceneBand::dependsOn (const DependecyNode& node) const
{
    const juce::ScopedLock sl (getBandListLock());
    return sideChainSource != nullptr && sideChainSource->getOwner() == &node;
}

//==============================================================================
void EQSceneBand::recalculate (Parameter* changed)
{
    // Coefficients at once, on whatever thread the change came (host automation: the audio thread).
    EQBand::recalculate (changed);

    // The structure step is set for whatever parameter changed. Type and linear phase add their
    // own bits, since they also need a new design or an engine switch.
    int steps = stepStructure;
    if (changed == &type)
        steps |= stepTypeChanged;
    if (changed == &linearPhase)
        steps |= stepLinearPhaseChanged;

    if (onMessageThread())
    {
        // Steps left over from other threads are taken along. exchange empties the mask, so a
        // notification still on its way finds nothing to repeat.
        runStructuralSteps (steps | pendingSteps.exchange (0));
    }
    else
    {
        // Designs, workers, delays and change messages wait for the message thread.
        pendingSteps.fetch_or (steps);
        requestNotification();
    }
}

// Off the message thread the request becomes a structure step, which calls the base version when
// it runs.
void EQSceneBand::updateIconNames()
{
    if (onMessageThread())
    {
        EQBand::updateIconNames();
        return;
    }

    pendingSteps.fetch_or (stepStructure);
    requestNotification();
}

// The mask may already be empty, if a change on the message thread has picked up the steps first.
void EQSceneBand::handleNotification()
{
    const int steps = pendingSteps.exchange (0);
    if (steps != 0)
        runStructuralSteps (steps);
}

void EQSceneBand::audibleChanged()
{
    // May come under a list's lock: the regroup follows from the notifier.
    pendingSteps.fetch_or (stepRegroup);
    requestNotification();
}

// Carries out the collected steps. The order matters: the design exists before its parameters are
// pushed, and the engine's state is settled by the switch and the regroup before the delays are
// sized from it.
void EQSceneBand::runStructuralSteps (int steps)
{
    auto* s = scene.get();

    if ((steps & stepTypeChanged) != 0)
        rebuildDesign();

    if ((steps & stepStructure) != 0)
    {
        EQBand::updateIconNames();
        updateEnabledStates();

        if (s != nullptr && s->isInProcessingArray (*this))
            sendChangeMessage();

        if (isLinearPhase())
        {
            if (isDynamic())
            {
                // A band turning dynamic runs its own engine, head or not.
                engine.setActive (true);
                engine.updateFilterSpectrum (*this);
            }
        }

        // Switching to linear phase ends a transition. The engine is started here for a dynamic
        // band or one without a scene, while a static band in a scene gets it from the regroup if
        // it becomes a head. Switching away keeps a running engine as a transition, so the delay
        // does not jump.
        if ((steps & stepLinearPhaseChanged) != 0)
        {
            if (isLinearPhase())
            {
                transition.store (false);
                if (isDynamic() || s == nullptr)
                    engine.setActive (true);
            }
            else
            {
                transition.store (engine.isActive());
            }
            if (s != nullptr)
                s->resetRenderers();
        }

        // The detector follows the band's frequency and width, so it listens to the region that
        // the band works on.
        if (isDynamic() && detector != nullptr)
        {
            detector->getFrequency().setValue (frequency.getValue());
            detector->getWidthParameter().setValue (width.getValue());
        }
    }

    // A change in one band can alter the shared spectrum or move the head to another band, so the
    // whole list is regrouped. A band that has become audible but is missing from the processing
    // array has the scene update its active bands first.
    if (s != nullptr && (steps & (stepStructure | stepRegroup)) != 0)
    {
        if ((steps & stepRegroup) != 0 && isAudible() && ! s->isInProcessingArray (*this))
            s->updateActiveBands();
        s->regroupLinearPhaseBands();
    }

    resizeDelays();

    if ((steps & stepStructure) != 0 && processingRate.load() > 0.0)
    {
        if (design == nullptr)
            rebuildDesign();
        pushDesignParameters();
    }
}

// The present state is compared first, so that setEnabled is called just on a real change. The
// gain interaction and the boost ratio are enabled for type 0 alone, the one type for which
// widthFor uses them.
void EQSceneBand::updateEnabledStates()
{
    const bool dynamic = isDynamic();
    for (auto* p : std::initializer_list<Parameter*>{&comp.getThreshold(), &ratio, &comp.getAttack(),
                                                     &comp.getRelease(), &bypassDynamics})
        if (p->isEnabled() != dynamic)
            p->setEnabled (dynamic);

    const int t = getLimitedBandType();
    const bool qUsed = ! (t >= 3 && t <= 6);
    if (width.isEnabled() != qUsed)
        width.setEnabled (qUsed);
    if (getGainQInteraction().isEnabled() != (t == 0))
        getGainQInteraction().setEnabled (t == 0);
    if (boostRatio.isEnabled() != getGainQInteraction().isEnabled())
        boostRatio.setEnabled (getGainQInteraction().isEnabled());
}

// Type 10 gets a low pass, types 8 and 9 a high pass. Other types, or a missing rate, leave no
// design. The last argument grows with the rate: 480 at 48000. The new design still needs
// pushDesignParameters to receive its frequency.
void EQSceneBand::rebuildDesign()
{
    const double rate = processingRate.load();
    const int t = getLimitedBandType();

    std::unique_ptr<Dsp::ButterworthFilter> fresh;
    if (usesDesign (t) && rate > 0.0)
        fresh = std::make_unique<Dsp::ButterworthFilter> (t == 10 ? Dsp::ButterworthFilter::Type::lowPass
                                                                  : Dsp::ButterworthFilter::Type::highPass,
                                                          (int) (rate * 0.01));

    {
        const juce::ScopedLock sl (getBandListLock());
        std::swap (design, fresh);
    }
    // fresh holds the replaced design: deleted here, after the lock.
}

void EQSceneBand::pushDesignParameters()
{
    const int t = getLimitedBandType();
    const double rate = processingRate.load();
    if (! usesDesign (t) || design == nullptr || rate <= 0.0)
        return;

    const double hz = frequency.getFrequency();
    // A frequency that is not finite leaves the design with its former settings.
    if (! std::isfinite (hz))
        return;

    const juce::ScopedLock sl (getBandListLock());
    design->setParameters (rate, designOrderFor (t), hz);
}

// Matches both delay rings to the engine's latency, so that the unfiltered signal and the side
// chain arrive together with the engine's output.
void EQSceneBand::resizeDelays()
{
    // The delays run only while the engine does; an off engine leaves none.
    const int length = (isLinearPhase() || transition.load()) && engine.isActive() ? engine.getLatency() : 0;

    SSE2Buffer freshDry, freshSide;
    const bool dryDiffers = dryDelay.getSize() != length;
    const bool sideDiffers = sideChainDelay.getSize() != length;
    if (! dryDiffers && ! sideDiffers && isLinearPhase())
        return;

    // A dry ring of the right length is kept with its content, as replacing it would put a stretch
    // of silence into the running signal. The side chain ring is renewed whenever this point is
    // reached.
    if (dryDiffers)
        freshDry = zeroedBuffer (length);
    freshSide = zeroedBuffer (length);

    {
        const juce::ScopedLock sl (getBandListLock());
        if (dryDiffers)
        {
            std::swap (dryDelay, freshDry);
            dryDelayPosition = 0;
        }
        std::swap (sideChainDelay, freshSide);
        sideChainDelayPosition = 0;
    }
}

//==============================================================================
void EQSceneBand::processingRateChanged (double rate)
{
    auto* s = scene.get();
    // A band that has left the list but still plays out of the processing array keeps its old
    // setup.
    if (s != nullptr && ! s->isInBandList (*this) && s->isInProcessingArray (*this))
        return;

    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    // An unchanged rate needs no work, unless the scene's flags are 7, when the setup is repeated.
    if (rate == processingRate.load() && ! (s != nullptr && s->getPersistenceFlags() == 7))
        return;

    transition.store (false);
    // A new rate starts afresh, so no transition is carried over. The engine runs for a linear
    // phase band that is dynamic, a head or without a scene.
    engine.setActive (isLinearPhase() && (isDynamic() || runHead.load() || s == nullptr));
    processingRate.store (rate);
    EQBand::processingRateChanged (rate);

    {
        const juce::ScopedLock sl (getBandListLock());
        // The step shrinks as the rate grows, so smoothing takes the same time at different rates:
        // 44100 gives 0.001 per frame and 88200 gives 0.0005.
        filterState.approach = 44.1 / rate;
        filterState.keep = 1.0 - filterState.approach;
        filterState.reset();
        comp.setSampleRate (rate);
    }

    if (s != nullptr)
    {
        // Offset and buffers are scaled to the oversampled rate: blocks of 512 frames at a factor
        // of 4 need room for 2048. The order grows by one for each oversampling stage, with at
        // most 6 counted.
        const int factor = std::max (1, s->getOversamplingFactor());
        engine.setLatencyOffset (s->getEngineLatencyOffset() * factor);
        engine.setOrder (s->getEngineOrder() + std::clamp (s->getOversamplingStages(), 0, 6));
        prepareBuffers (std::max (1, s->getElementBlockSize()) * factor);
    }

    prepareDetector();

    // The graph reads the design on the message thread: only there may it be replaced.
    if (onMessageThread())
        rebuildDesign();
    else
        pendingSteps.fetch_or (stepTypeChanged);

    // Derives the coefficients for the new rate and starts the structural work, including a design
    // step left pending above.
    recalculate (nullptr);
}

// Buffers grow but don't shrink. The memory is reserved before the lock and the smaller buffers
// are released after it, so a block does not wait for the allocation.
void EQSceneBand::prepareBuffers (int frames)
{
    frames = std::max (1, frames);
    SSE2Buffer w, d, m, c;
    for (auto* b : {&w, &d, &m, &c})
        b->reserve (frames);

    {
        const juce::ScopedLock sl (getBandListLock());
        for (auto [mine, fresh] : {std::pair{&work, &w}, std::pair{&detectorOutput, &d},
                                   std::pair{&mixBuffer, &m}, std::pair{&sideChainBuffer, &c}})
            if (mine->getCapacity() < frames)
                std::swap (*mine, *fresh);
    }

    if (detector != nullptr)
        detector->prepareBuffers (frames);
}

//==============================================================================
void EQSceneBand::fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide)
{
    // Writes the combined gain of a group into the two spectra, one for left/right and one for
    // mid/side. If there is no usable rate the buffers are left untouched.
    const int n = std::min (leftRight.getSize(), midSide.getSize());
    if (n < 2)
        return;

    juce::Array<const EQSceneBand*> collected;
    auto* s = scene.get();
    if (s != nullptr && ! isDynamic())
    {
        int start = -1;
        for (int i = 0; i < s->getNumBands(); ++i)
            if (s->getBand (i) == this)
                start = i;

        // Starting at this band, the linear phase bands that are processed are gathered up to the
        // first processed dynamic band. For linear A, minimum phase B, linear C, dynamic D and
        // linear E, A gathers A and C. The stop must agree with regroupLinearPhaseBands, or a band
        // would be applied twice or not at all.
        for (int i = std::max (0, start); start >= 0 && i < s->getNumBands(); ++i)
        {
            auto* b = s->getBand (i);
            if (b == nullptr || ! b->isProcessed())
                continue;
            if (b->isDynamic())
                break;
            if (b->isLinearPhase())
                collected.add (b);
        }
    }
    else
    {
        collected.add (this);
    }

    const double rate = processingRate.load();
    if (! (rate > 0.0))
        return;

    const int half = n / 2;
    // Element k < N/2 is bin k's real part, element N/2 + k its imaginary part; N/2 is the top bin.
    auto gainsAt = [&] (int bin, double* products) {
        // Bin 0 would ask for 0 Hz, so the frequency is kept at 10 Hz or more.
        const double f = std::max ((double) bin * rate / (double) n, 10.0);
        for (int c = 0; c < 5; ++c)
            products[c] = 1.0;
        for (auto* b : collected)
        {
            // Gains multiply per channel choice, so bands on different channels don't affect each
            // other's product. A product that becomes NaN is stored as 0.
            auto& p = products[b->getChannelIndex()];
            p *= b->getMagnitudeForFrequency (f);
            if (std::isnan (p))
                p = 0.0;
        }
    };

    auto store = [&] (int element, const double* p) {
        // _mm_set_pd takes the upper lane first: lane 1 receives channel 1 and lane 0 channel 2,
        // both including channel 0. In the other buffer channel 3 is in lane 1 and channel 4 in
        // lane 0.
        leftRight[element] = _mm_set_pd (p[0] * p[1], p[0] * p[2]);
        midSide[element] = _mm_set_pd (p[3], p[4]);
    };

    double products[5];
    // Both parts of a bin get the same real gain. With n = 8, bin 1 fills elements 1 and 5, while
    // element 4 is left for the top bin, which is stored after the loop; bin 0 has one element.
    for (int k = 0; k < half; ++k)
    {
        gainsAt (k, products);
        store (k, products);
        if (k > 0)
            store (half + k, products);
    }
    gainsAt (half, products);
    store (half, products);
}

// Walks the list in order and decides which engines run. For linear A, linear B, dynamic D, linear
// E, the heads are A and E, and B stays off because A's spectrum contains it. D runs an engine of
// its own if it is linear phase.
void EQSceneBand::regroupLinearPhaseBands (EQSceneInterface& scene)
{
    bool headNeeded = true;
    for (int i = 0; i < scene.getNumBands(); ++i)
    {
        auto* b = scene.getBand (i);
        if (b == nullptr)
            continue;

        const bool lp = b->isLinearPhase();
        bool head = false;
        bool on = b->transition.load();

        if (b->isProcessed() && b->isDynamic())
        {
            // A dynamic band depends on the signal at its place in the chain, so bands after it
            // can't be merged with those before it and need a new head.
            headNeeded = true;
            on = on || lp;
        }
        else if (b->isProcessed() && lp)
        {
            head = headNeeded;
            headNeeded = false;
            on = on || head;
        }
        else if (lp && b->isDynamic())
        {
            // A dynamic band that is not processed keeps its engine as it is.
            on = b->engine.isActive();
        }

        // Remembered for processingRateChanged, which decides about the engine before the next
        // regroup.
        b->runHead.store (head);
        b->engine.setActive (on);
        // The spectrum is refreshed after the engine is switched on, and the delays are sized last
        // because their length depends on the engine being active.
        if (on && (head || b->isDynamic()))
            b->engine.updateFilterSpectrum (*b);
        b->resizeDelays();
    }
}

void EQSceneBand::removeToTrash (juce::UndoManager* undoManager)
{
    auto* s = scene.get();
    if (s == nullptr)
        return;

    detachClients (undoManager);
    // Held over the move and the transition mark, so that a block can't run between them and miss
    // the delay.
    const juce::ScopedLock sl (getBandListLock());
    s->moveToTrash (*this, undoManager);

    // A linear phase band with a running engine stays in the processing array and goes on delaying
    // the signal. A minimum phase band is taken out at once below.
    if (! transition.load())
        transition.store (isLinearPhase() && engine.isActive());
    if (! isLinearPhase())
        s->removeFromProcessingArray (*this);
}

//==============================================================================
void EQSceneBand::beforeWriteXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("bandPassDetector", hasBandPassDetector());
    element->setAttribute ("externalsidechain", usesExternalSideChain());
    element->setAttribute ("sidechainsource", sideChainSourceName);
    ratio.addToParentXml (*element, xmlFlags);
}

void EQSceneBand::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    EQBand::readXml (element, xmlFlags, undoManager);

    // A missing attribute keeps the present setting, as the current value is passed as the
    // default. The side chain source is likewise left alone when its attribute is absent.
    setBandPassDetector (element->getBoolAttribute ("bandPassDetector", hasBandPassDetector()));
    setExternalSideChain (element->getBoolAttribute ("externalsidechain", usesExternalSideChain()));
    if (element->hasAttribute ("sidechainsource"))
        setSideChainSource (element->getStringAttribute ("sidechainsource"));

    // The counterpart of addToParentXml in beforeWriteXml: the two calls have to stay a pair.
    ratio.restoreFromParentXml (*element, xmlFlags, undoManager);
}

//==============================================================================
void EQSceneBand::exchangeWithRing (SSE2Buffer& frames, int n, SSE2Buffer& ring, int& position) noexcept
{
    // Swapping each frame with the ring delays the signal by exactly the ring's length: with
    // length 3, the input a b c d comes out as 0 0 0 a. An empty ring leaves the frames as they
    // are.
    const int length = ring.getSize();
    if (length <= 0)
        return;

    auto* f = frames.getData();
    auto* r = ring.getData();
    // The remainder keeps the position inside the ring even if it was left by a longer one.
    int p = position % length;
    for (int i = 0; i < n; ++i)
    {
        std::swap (f[i], r[p]);
        if (++p == length)
            p = 0;
    }
    position = p;
}

// Filters in place while amplitude, frequency and width glide to their targets, so a parameter
// change causes no jump. Both lanes share the coefficients but keep separate histories.
void EQSceneBand::smoothedBiquad (SSE2Buffer& frames, const Targets& t) noexcept
{
    auto& st = filterState;
    const double a = st.approach, k = st.keep;
    double As = st.amplitudeFactor, ws = st.angularFrequency, qs = st.widthValue;
    // A state that is not finite could not glide back, so it starts directly at the target.
    if (! std::isfinite (As) || ! std::isfinite (ws) || ! std::isfinite (qs))
    {
        As = t.amplitude;
        ws = t.angularFrequency;
        qs = t.width;
    }

    __m128d x1 = *st.x1, x2 = *st.x2, y1 = *st.y1, y2 = *st.y2;
    auto* d = frames.getData();
    const int n = frames.getSize();

    for (int i = 0; i < n; ++i)
    {
        Coefficients c;
        // While a value is more than 1e-8 away, the coefficients are computed anew for each frame:
        // with an approach of 0.001, moving from 1 to 2 gives 1.001 first. Once all three are
        // close they snap to the target, and the published coefficients save that work.
        if (std::abs (ws - t.angularFrequency) > 1e-8 || std::abs (As - t.amplitude) > 1e-8
            || std::abs (qs - t.width) > 1e-8)
        {
            As = a * t.amplitude + k * As;
            ws = a * t.angularFrequency + k * ws;
            qs = a * t.width + k * qs;
            c = coefficientsFor (t.type, ws, As, qs);
        }
        else
        {
            As = t.amplitude;
            ws = t.angularFrequency;
            qs = t.width;
            c = t.coefficients;
        }

        const __m128d x = d[i];
        const __m128d ff = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.b0), x), _mm_mul_pd (_mm_set1_pd (c.b1), x1)),
                                       _mm_mul_pd (_mm_set1_pd (c.b2), x2));
        const __m128d fb = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.a1), y1), _mm_mul_pd (_mm_set1_pd (c.a2), y2));
        const __m128d y = _mm_sub_pd (ff, fb);
        d[i] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    *st.x1 = x1;
    *st.x2 = x2;
    *st.y1 = y1;
    *st.y2 = y2;
    st.amplitudeFactor = As;
    st.angularFrequency = ws;
    st.widthValue = qs;
}

// Writes the filtered signal to work and leaves the block unchanged, since process still needs the
// dry signal for fading and for the side chain.
void EQSceneBand::minimumPhaseFilter (SSE2Buffer& block) noexcept
{
    const int n = block.getSize();
    const Targets t = targets;
    const int route = std::clamp (t.channel, 0, 4);

    work.setSize (n);
    auto* in = block.getData();
    auto* out = work.getData();

    if (route == 3 || route == 4)
    {
        // The filter runs on the mid signal in lane 1 and the side signal in lane 0, so one pass
        // covers both routes and the unwanted half is discarded afterwards.
        for (int i = 0; i < n; ++i)
        {
            const double r = reinterpret_cast<const double*> (in + i)[0];
            const double l = reinterpret_cast<const double*> (in + i)[1];
            out[i] = _mm_set_pd (r + l, r - l);
        }
    }
    else
    {
        std::copy (in, in + n, out);
    }

    if (usesDesign (t.type))
    {
        // Before the first rate change there is no design: the block passes unchanged.
        if (design != nullptr)
            design->process (out, n);
    }
    else
    {
        smoothedBiquad (work, t);
    }

    for (int i = 0; i < n; ++i)
    {
        const double* x = reinterpret_cast<const double*> (in + i);
        double* y = reinterpret_cast<double*> (out + i);
        // Puts the unfiltered part back. Route 1 restores lane 0 and route 2 lane 1, so one
        // channel is filtered; route 0 keeps both filtered lanes.
        switch (route)
        {
            case 1: y[0] = x[0]; break;
            case 2: y[1] = x[1]; break;
            case 3:
            {
                // The filtered mid joins the dry side. With lanes 0.2 and 0.6 and a filter that
                // changes nothing, mid is 0.8 and side -0.4, which gives back 0.2 and 0.6.
                const double mid = y[1], side = x[0] - x[1];
                y[0] = (mid + side) * 0.5;
                y[1] = (mid - side) * 0.5;
                break;
            }
            case 4:
            {
                const double side = y[0], mid = x[0] + x[1];
                y[0] = (mid + side) * 0.5;
                y[1] = (mid - side) * 0.5;
                break;
            }
            default: break;
        }
    }
}

// Leaves the engine's output in work and replaces the block by the dry signal delayed by the
// engine's latency, so the two line up for fading. With the engine off, work is a plain copy,
// which is how a band covered by a head passes the signal on.
void EQSceneBand::linearPhaseFilter (SSE2Buffer& block) noexcept
{
    const int n = block.getSize();
    work.setSize (n);
    std::copy (block.getData(), block.getData() + n, work.getData());

    if (engine.isActive())
    {
        engine.processBlock (work);
        exchangeWithRing (block, n, dryDelay, dryDelayPosition);
    }
}

void EQSceneBand::staticFilter (SSE2Buffer& block) noexcept
{
    if (isLinearPhase())
        linearPhaseFilter (block);
    else
        minimumPhaseFilter (block);
}

// Chooses the detector signal: the second channel pair if the external side chain is on, otherwise
// a named source, otherwise the block itself. A source that delivers 100 of 256 frames has the
// remaining 156 filled from the block.
void EQSceneBand::fillSideChain (const SSE2Buffer& block, int n) noexcept
{
    sideChainBuffer.setSize (n);
    int copied = 0;

    if (usesExternalSideChain())
    {
        if (auto* s = scene.get())
            if (auto* second = s->getSecondPairBuffer())
            {
                copied = std::min (n, second->getSize());
                std::copy (second->getData(), second->getData() + copied, sideChainBuffer.getData());
            }
    }
    else if (sideChainSource != nullptr)
    {
        copied = sideChainSource->readNewBlock (sideChainBuffer, n, processingRate.load(), lastSideChainSequence);
    }

    // What the source does not cover comes from the band's own block.
    std::copy (block.getData() + copied, block.getData() + n, sideChainBuffer.getData() + copied);
}

// Runs one block in place, and expects the caller to hold the band-list lock, since targets, rings
// and design are used here without locking.
void EQSceneBand::process (SSE2Buffer& block) noexcept
{
    const int n = block.getSize();
    if (n <= 0)
        return;

    const bool lp = isLinearPhase();
    const bool processed = isProcessed();

    // A band in transition, or a linear phase band that is not processed, still sends the block
    // through its delay. The latency stays as reported and switching the band causes no jump in
    // time.
    if ((transition.load() && ! lp) || (lp && ! processed))
        linearPhaseFilter (block);

    if (! processed)
        return;

    staticFilter (block);

    if (! isDynamic())
    {
        std::copy (work.getData(), work.getData() + n, block.getData());
        return;
    }

    fillSideChain (block, n);

    if (detector != nullptr)
        detector->process (sideChainBuffer);

    // The band's own block was already delayed by linearPhaseFilter, but the second pair comes in
    // undelayed and has to pass a ring of the same length.
    if (lp && usesExternalSideChain())
        exchangeWithRing (sideChainBuffer, n, sideChainDelay, sideChainDelayPosition);

    detectorOutput.setSize (n);
    comp.detectLevel (sideChainBuffer, detectorOutput);

    mixBuffer.setSize (n);
    const double g = std::abs (getGainDecibels());
    const double r = std::abs (getRatioValue());
    const bool up = getRatioValue() > 0.0;
    const double rangeGain = std::pow (10.0, getRangeDecibels() / 20.0);

    const double* level = detectorOutput.getDoubles();
    const double* filtered = work.getDoubles();
    double* fade = mixBuffer.getDoubles();
    double* out = block.getDoubles();

    // Runs over both lanes of the frames, so each channel fades on its own. With a gain of 12 dB,
    // a ratio of 0.5 and a level of 6, o is min (3, 12) / 12 = 0.25: a positive ratio mixes in a
    // quarter of the filtered signal, a negative one three quarters.
    for (int i = 0; i < 2 * n; ++i)
    {
        // A 0 dB band has nothing to fade: o = 0.
        double o = g > 0.0 ? std::min (r * level[i], g) / g : 0.0;
        // Written as a negated comparison so that NaN ends up as 0 together with negative values.
        if (! (o >= 0.0))
            o = 0.0;
        fade[i] = o;
        out[i] = up ? rangeGain * ((1.0 - o) * out[i] + o * filtered[i])
                    : rangeGain * ((1.0 - o) * filtered[i] + o * out[i]);
    }

    // One value per block is enough for getResponseY. It stands alone and orders no other data, so
    // relaxed access will do.
    firstMix.store ((float) fade[0], std::memory_order_relaxed);
}

//==============================================================================
EQSceneBandFactory::EQSceneBandFactory()
    : MultiFXChainElementFactoryT ("EQBand", "eq")
{
}

// Bands from the factory start with a detector, as the defaults in resetToDefaults do.
XmlAbleFactoryProduct* EQSceneBandFactory::createInstance (const juce::XmlElement* element)
{
    auto* band = new EQSceneBand (true);
    askForOption (element, band->getType());
    return band;
}

//==============================================================================
juce::Component* EQSceneBand::createComponent()
{
    return new EQBandListGUI (this);
}

juce::Component* EQSceneBand::createEditorComponent()
{
    return new EQBandEditorGUI (this);
}
