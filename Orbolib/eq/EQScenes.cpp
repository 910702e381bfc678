/*
 * Implements an EQ element around one scene: it prepares and runs the scene on oversampled stereo
 * frames, feeds the analyser taps and its side-chain source, and saves and restores its state.
 * Registered instances share a list through which they find each other by name or id for unique
 * names, parents, side chains and Alt-edits copied across. Work that touches the audio state takes
 * the two oversampler locks and then the element lock. An undo step for a state read calls back
 * into the same reading code without an undo manager.
 */
#include "EQScenes.h"
#include "EQInstanceList.h"
#include "EQScenesChildren.h"
#include "EQScenesGUI.h"
#include "EQToolbar.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/fx/MultiFXEditorII.h"
#include "Orbolib/fx/MultiFXGUI.h"
#include "Orbolib/fx/MultiFxProduct.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include <cmath>

namespace
{
// Set while an Alt-edit copies a setting to the other instances: their own listeners must not copy it again.
thread_local bool copyingSharedSetting = false;

void setHelp (Parameter& p, const juce::String& label, const juce::String& helpKey)
{
    if (label.isNotEmpty())
        p.setLabel (label);
    if (helpKey.isNotEmpty())
        p.setHelpText (Translate::translate ("Mirvalde", helpKey));
}

/** The two oversampler locks (realtime first), then the element lock: the order of every block entry. */
struct ElementLocks
{
    explicit ElementLocks (EQScenes& e)
        : realtime (e.getRealtimeOverSampler().getLock())
        , offline (e.getOfflineOverSampler().getLock())
        , element (e.getLock())
    {
    }

    // Members are built in the order declared here, whatever the initialiser list says, so this
    // line fixes the locking order. Changing it could deadlock with a thread that takes the same
    // locks in the block order. They are released in reverse.
    const juce::ScopedLock realtime, offline, element;
};
} // namespace

//==============================================================================
/** One instance's copy of an Alt-edited setting: the instance may be deleted while the step stays. */
class EQScenes::SharedSettingChange : public juce::UndoableAction
{
public:
    // The index is a position in the shared settings, which every instance fills in the same
    // order, so it names the same setting in the target.
    SharedSettingChange (EQScenes& t, int i, double before, double after)
        : target (&t)
        , index (i)
        , oldValue (before)
        , newValue (after)
    {
    }

    bool perform() override { return apply (newValue); }
    bool undo() override { return apply (oldValue); }

private:
    bool apply (double value)
    {
        // Gone: nothing to do, and the other steps of the gesture still run.
        if (auto* t = target.get())
        {
            // Oversampler settings re-prepare the instance: its locks first, in the blocks' order.
            const ElementLocks locks (*t);
            // Setting the value calls the target's own listener on this thread. With the flag up,
            // that listener returns before it would add further undo steps for the remaining
            // instances.
            copyingSharedSetting = true;
            t->sharedSettings.getUnchecked (index)->setValue (value);
            copyingSharedSetting = false;
        }
        return true;
    }

    juce::WeakReference<EQScenes> target;
    const int index;
    const double oldValue, newValue;
};

//==============================================================================
/**
    A state read with an undo manager, as one step holding the instance weakly: the instance may
    be another plug-in's and go while the step stays, and a failing step would wipe the history.
*/
class EQScenes::StateChange : public juce::UndoableAction
{
public:
    StateChange (EQScenes& t, const juce::XmlElement& state, int f)
        : target (&t)
        , oldState (t.createXml())
        , newState (state)
        , flags (f)
    {
        // The old state is written with the flags of the read, so undo covers the same kind of
        // state as the step itself.
        t.writeXml (oldState.get(), flags);
    }

    bool perform() override { return apply (newState); }
    bool undo() override { return apply (*oldState); }

private:
    // The null undo manager sends the read straight to the work. Passing a manager on could wrap
    // the state in another step.
    bool apply (const juce::XmlElement& state)
    {
        if (auto* t = target.get())
            t->readXml (&state, flags, nullptr);
        return true;
    }

    juce::WeakReference<EQScenes> target;
    const std::unique_ptr<juce::XmlElement> oldState;
    const juce::XmlElement newState;
    const int flags;
};

//==============================================================================
EQScenes::EQScenes (bool isRegistered)
    : MultiFXChainElement (0)
    , referenceGroup ("referenceGroup", 1, 16, 1, true)
    , taps (std::make_unique<omnilensIO>())
    , registered (isRegistered)
{
    bandlist.setIconName ("eqlist");
    setHelp (bandlist, {}, "listView");
    linPhase.setIconName ("phaseFlip");
    setHelp (linPhase, "default to linear phase", "defLinPhase");
    setHelp (invertQWheel, "invert Q-wheel interaction", "invertWheelQ");
    monitorFollowChannel.setIconName ("listen");
    setHelp (gainQInteraction, "default gain-Q-interaction", "gainQ");
    setHelp (defaultQ, "default Q", "defaultQ");
    setHelp (boostRatio, "default boost ratio", "boostRatio");
    setHelp (dotScale, "scale of graph handles", {});
    setHelp (chooseOnCreate, "choose filter type on create", "chooseFilterOnCreate");
    setHelp (referenceGroup, "reference group", "groupOfRefenrences");
    lock.setIconName ("lock");

    // Only now: a weak reference needs the element's own master, the last member built.
    holder.setOwner (this);
    auto& scene = getScene();
    scene.getInputStage().getType().setLabel ("input type");
    scene.getOutputStage().getType().setLabel ("output type");

    // The order matters across instances, because an Alt-edit passes on only the index. Every
    // constructor runs this same list, so index 2 is the graph handle scale everywhere.
    sharedSettings.addArray (std::initializer_list<Parameter*>{
        &scene.getInputStage().getType(), &scene.getOutputStage().getType(), &dotScale,
        &realtimeOverSampler.getType(), &realtimeOverSampler.getRatio(), &realtimeOverSampler.getSync(),
        &realtimeOverSampler.getMinRate(), &offlineOverSampler.getType(), &offlineOverSampler.getRatio(),
        &offlineOverSampler.getSync(), &offlineOverSampler.getMinRate()});

    // Listening starts after the labels and help texts are set. Each registration here has its
    // removal in the destructor.
    referenceGroup.addParameterListener (this);
    spectralEngine.getOrderParameter().addParameterListener (this);
    for (auto* p : sharedSettings)
        p->addParameterListener (this);

    // The name is settled before registration, so the search for a free name cannot meet this
    // instance in the list.
    setName ("EQ");
    chooseRandomColour();

    if (registered)
        sideChainSource = new SideChainSource (0, this);

    // Before registering: the others' reference lists, told of the new entry, may ask for this one's.
    references = std::make_unique<EQScenesChildren> (*this);

    if (registered)
        registerInstance();
}

EQScenes::~EQScenes()
{
    // Leaving the registry comes first, so that the others can no longer find this instance while
    // its parts are taken down.
    if (registered)
    {
        // Through the existing list only: one destroyed after shut-down must not bring it back.
        if (auto* list = EQInstanceList::getInstanceWithoutCreating())
        {
            list->removeChangeListener (&registryListener);
            list->removeItem (this);
        }
        if (registrationItem != nullptr)
            registrationItem->setMuteSoloSet (nullptr);
    }

    // Bands of other instances may still hold this counted source, so it is marked rather than
    // simply dropped.
    if (sideChainSource != nullptr)
        sideChainSource->markGone();

    references.reset();
    holder.setOwner (nullptr);

    referenceGroup.removeParameterListener (this);
    spectralEngine.getOrderParameter().removeParameterListener (this);
    for (auto* p : sharedSettings)
        p->removeParameterListener (this);

    // Clears the weak references last, after the parts that may use them are detached. From here
    // on, undo steps and cached parents that point at this instance read null.
    masterReference.clear();
}

void EQScenes::registerInstance()
{
    auto* list = EQInstanceList::getInstance();
    if (list == nullptr)
        return;

    list->insertItem (this, -1);
    registrationItem = std::make_unique<MuteSoloItem> (&list->getMuteSoloSet());
    list->addChangeListener (&registryListener);
}

void EQScenes::sendRegistryChange()
{
    if (!registered)
        return;
    if (auto* list = EQInstanceList::getInstanceWithoutCreating())
        list->sendChangeMessage();
}

// Hue and saturation are random, while brightness stays at 0.8, so no instance gets a very dark
// colour.
void EQScenes::chooseRandomColour()
{
    auto& r = juce::Random::getSystemRandom();
    const float h = r.nextFloat();
    const float s = r.nextFloat();
    r.nextFloat();
    setColour (juce::Colour::fromHSV (h, s, 0.8f, 1.0f));
}

//==============================================================================
const juce::String& EQScenes::getXmlClassName()
{
    static const juce::String className ("EQScenes");
    return className;
}

std::unique_ptr<juce::XmlElement> EQScenes::createXml()
{
    return makeElement (getTagName(), getTypeName());
}

juce::String EQScenes::getTagName() const
{
    return (getPrefix() + getXmlClassName()).toLowerCase();
}

juce::XmlElement* EQScenes::findXml (const juce::XmlElement* parent) const
{
    return findChild (parent, getTagName());
}

juce::String EQScenes::getTypeName() const
{
    return getXmlClassName().toLowerCase();
}

void EQScenes::addToXml (juce::XmlElement* parent, int xmlFlags)
{
    if (parent == nullptr)
        return;

    auto element = createXml();
    writeIdTo (*element);
    writeXml (element.get(), xmlFlags);
    parent->addChildElement (element.release());
}

// The load is closed again even when the parent holds no matching element, so begin and end stay
// paired. The id is taken before the state is read, and the read then checks it against the other
// instances.
void EQScenes::loadFromXml (const juce::XmlElement* parent, int xmlFlags, juce::UndoManager* undoManager)
{
    beginLoad (xmlFlags);
    if (auto* element = findXml (parent))
    {
        // A preset or a copy from a template keeps this instance's id: lookups by id stay unique.
        if (xmlFlags == XmlFlags::fullState)
            readIdFrom (*element);
        readXml (element, xmlFlags, undoManager);
    }
    endLoad();
}

void EQScenes::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    references->addToXml (element, xmlFlags);
    MultiFXChainElement::writeXml (element, xmlFlags);
    element->setAttribute ("typename", "Mirvalde");
    getScene().addToXml (element, xmlFlags);

    for (auto* p : std::initializer_list<Parameter*>{
             &dotScale, &gridContrast, &referenceGroup, &monitorFollowChannel, &monitorLegacyMode,
             &spectralEngine.getOrderParameter(), &bandlist, &showPopUps, &chooseOnCreate, &defaultQ,
             &gainQInteraction, &linPhase, &boostRatio})
        p->addToParentXml (*element, xmlFlags);

    taps->addToXml (element, xmlFlags);
    lock.addToXml (element, xmlFlags);
    // These attributes come after the base class has written, so they replace values of the same
    // name it may have set.
    element->setAttribute ("parent", parentId.toString());
    element->setAttribute ("color", getColour().toString());
    element->setAttribute ("name", getName());
}

// Reads a state in two parts. The scene and the filter defaults are read for any flags, while
// identity, name, lock, display settings, taps, parent, references and colour need the full state.
// With an undo manager outside undo or redo, the call only performs one step, which comes back
// here with null.
void EQScenes::readXml (const juce::XmlElement* source, int xmlFlags, juce::UndoManager* undoManager)
{
    if (source == nullptr)
        return;

    if (undoManager != nullptr && !undoManager->isPerformingUndoRedo())
    {
        undoManager->perform (new StateChange (*this, *source, xmlFlags));
        return;
    }

    // The steps below strip attributes; the caller's element (a preset, an undo step) stays whole.
    juce::XmlElement copy (*source);
    auto* element = &copy;
    bool identityChanged = false;

    {
        const ElementLocks locks (*this);

        if (xmlFlags == XmlFlags::fullState)
        {
            // A state without an id keeps the current one. If another registered instance already
            // has the stored id, as when a saved instance is loaded twice, this one gets a new id
            // and colour and drops the stored reference list.
            juce::Uuid storedId (element->getStringAttribute ("id", getId().toString()));
            bool takeNewColour = false;
            if (auto* list = EQInstanceList::getInstanceWithoutCreating(); registered && list != nullptr)
                for (int i = list->size(); --i >= 0;)
                    if (auto* other = list->getInstanceAt (i); other != this && other->getId() == storedId)
                    {
                        storedId = juce::Uuid();
                        element->removeAttribute ("color");
                        element->removeAttribute ("eqreference");
                        takeNewColour = true;
                        break;
                    }

            // A null id stands for "no parent" in the parent lookup, so an instance must not carry
            // one.
            if (storedId.isNull())
                storedId = juce::Uuid();
            if (takeNewColour)
                chooseRandomColour();
            identityChanged = storedId != getId();
            setId (storedId);

            setName (element->getStringAttribute ("name", getName()));
            // Name and id are settled above. Removing them keeps the base class from reading them
            // again and undoing a changed name or a fresh id.
            element->removeAttribute ("name");
            element->removeAttribute ("id");
            if (auto* lens = taps->findXml (element))
                lens->removeAttribute ("id");

            MultiFXChainElement::readXml (element, XmlFlags::fullState, undoManager);
        }

        getScene().loadFromXml (element, xmlFlags, undoManager);
        for (auto* p : std::initializer_list<Parameter*>{&linPhase, &gainQInteraction, &defaultQ,
                                                         &spectralEngine.getOrderParameter(), &boostRatio})
            p->restoreFromParentXml (*element, xmlFlags, undoManager);

        if (xmlFlags == XmlFlags::fullState)
        {
            lock.loadFromXml (element, xmlFlags, undoManager);
            for (auto* p : std::initializer_list<Parameter*>{&referenceGroup, &bandlist, &dotScale,
                                                             &monitorLegacyMode, &monitorFollowChannel,
                                                             &gridContrast, &chooseOnCreate, &showPopUps})
                p->restoreFromParentXml (*element, xmlFlags, undoManager);

            taps->loadFromXml (element, xmlFlags, undoManager);

            const juce::Uuid storedParent (element->getStringAttribute ("parent", parentId.toString()));
            if (storedParent != parentId)
            {
                // The cached pointer belongs to the old id. Clearing it makes the next lookup
                // search the list for the new parent.
                parentId = storedParent;
                parent = nullptr;
                identityChanged = true;
            }
        }
    }

    // Outside the locks: the reference list reaches other instances.
    if (xmlFlags == XmlFlags::fullState)
    {
        references->loadFromXml (element, xmlFlags, undoManager);
        setColour (juce::Colour::fromString (element->getStringAttribute ("color", getColour().toString())));
    }

    // Sent after the locks are released and once for both causes, a new id or a new parent.
    if (identityChanged)
        sendRegistryChange();

    // The bands may have changed with the scene, so their sources are looked up again by name and
    // the spectrum is rebuilt from the new curve.
    refreshSideChainSources();
    updateSpectralPath();
}

//==============================================================================
void EQScenes::prepare (int newBlockSize, double newSampleRate)
{
    // The offset is stored before the base class prepares, so it already fits the new block size
    // when anything in that call uses the engine.
    spectralEngine.setLatencyOffset (newBlockSize);
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void EQScenes::processingRateChanged (double rate)
{
    const ElementLocks locks (*this);
    prepareForRate (rate);
}

void EQScenes::prepareForRate (double rate)
{
    // Zero, negative, NaN and infinite rates leave the last preparation as it was. This also
    // covers an engine order changed before any rate is known.
    if (!(rate > 0.0) || !std::isfinite (rate))
        return;

    inputMeter.setSampleRate (rate);
    processingRate = rate;

    // Everything runs on f x n frames, at the rate of those frames.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    // A block of 512 at a factor of 4 gives 2048 frames. Both values are raised to at least 1, so
    // the buffers below never get a size of zero.
    const int frames = std::max (1, getBlockSize()) * factor;

    taps->setSampleRate (rate);
    taps->prepare (frames);
    // Reserves the largest size here, so that the resizing in each block can reuse the memory
    // instead of allocating on the audio thread.
    tapBuffer.setSize (2, frames, false, true, true);
    holder.prepare (frames, rate);
    if (sideChainSource != nullptr)
        sideChainSource->prepare (frames);
    spectralEngine.resizeBuffers();
}

int EQScenes::getLatencySamples()
{
    // The scene counts its latency in oversampled frames, so it is divided by the factor before it
    // is added: 4096 frames at a factor of 4 add 1024 samples.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    return MultiFXChainElement::getLatencySamples() + getScene().getLatencySamples() / factor;
}

//==============================================================================
void EQScenes::pushTap (omnilens& tap, const SSE2Buffer& frames, int n, double gain) noexcept
{
    tapBuffer.setSize (2, n, false, false, true);
    auto* left = tapBuffer.getWritePointer (0);
    auto* right = tapBuffer.getWritePointer (1);
    const double* pairs = frames.getDoubles();
    for (int k = 0; k < n; ++k)
    {
        // The low lane of each pair is the right channel and the high lane the left. A pair of 0.2
        // and 0.5 with a gain of 2 becomes 0.4 on the right and 1.0 on the left.
        right[k] = (float)(pairs[2 * k] * gain);
        left[k] = (float)(pairs[2 * k + 1] * gain);
    }
    tap.pushAudio (tapBuffer);
}

// The reverse of the tap copy: left goes back to the high lane and right to the low one. The
// length is limited to what the tap buffer holds, so no sample is read past its end.
void EQScenes::writeBack (SSE2Buffer& frames, int n) noexcept
{
    const int m = std::min (n, tapBuffer.getNumSamples());
    frames.setSize (m);
    const auto* left = tapBuffer.getReadPointer (0);
    const auto* right = tapBuffer.getReadPointer (1);
    for (int k = 0; k < m; ++k)
        frames[k] = _mm_set_pd ((double)left[k], (double)right[k]);
}

// Runs the scene on one block of frames in place. The order is the tap before the filters, the
// filters, the side-chain copy, then the tap after them with gain and listen. The tap buffer is
// shared by both taps, so the second push must be the last write before listen and the copy back.
void EQScenes::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    const juce::ScopedLock sl (elementLock);
    const int n = frames.getSize();
    if (n <= 0)
        return;

    auto& scene = getScene();
    // True between the begin and end of a routing block, or when the element sits in a chain.
    // Otherwise the taps, the gain and the listen stage are left out here.
    const bool tapped = inRoutingBlock || getChain() != nullptr;
    const double gain = scene.getLinearGain();

    if (tapped)
        pushTap (taps->getPre(), frames, n, gain);

    scene.process (frames);

    // Taken before the gain and listen steps below, so soloing a band for listening does not
    // change what other instances receive.
    if (sideChainSource != nullptr)
        sideChainSource->write (frames, n, processingRate);

    if (tapped)
    {
        pushTap (taps->getPost(), frames, n, gain);
        scene.getListen().applyListen (tapBuffer);
        // This is where the gain reaches the output: the frames are replaced by the tap buffer,
        // which already holds them multiplied and passed through listen.
        writeBack (frames, n);
    }
}

void EQScenes::processRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    // Always the base: a scene of linear-phase bands only must run too, as its latency is reported.
    const ElementLocks locks (*this);
    MultiFXChainElement::processRoutingBlock (buffer);
}

void EQScenes::beginRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    const ElementLocks locks (*this);
    // Taps, gain and listen run once, on the processing-rate frames between begin and end.
    inRoutingBlock = true;
    MultiFXChainElement::beginRoutingBlock (buffer);
    if (!channelPairBuffers.isEmpty())
        inputMeter.process (*channelPairBuffers.getUnchecked (0));
}

void EQScenes::endRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    const ElementLocks locks (*this);
    inRoutingBlock = false;
    MultiFXChainElement::endRoutingBlock (buffer);

    // Muting clears the finished output instead of skipping the block, so the filters, meter and
    // taps keep running and nothing has to settle after unmuting.
    if (registrationItem != nullptr && !registrationItem->isAudible() && !buffer.hasBeenCleared())
        buffer.clear();
}

const SSE2Buffer* EQScenes::getSecondPairBuffer() const
{
    // The buffers outlive a block, so their number alone is not enough. Without the filled count,
    // a block with one input pair would return the second pair of an earlier block.
    if (getNumFilledPairBuffers() < 2 || channelPairBuffers.size() < 2)
        return nullptr;
    return channelPairBuffers.getUnchecked (1);
}

//==============================================================================
juce::Component* EQScenes::createGenericEditor (juce::Component* previous)
{
    delete previous;
    return new MultiFXGUI (*this);
}

juce::Array<juce::PropertyComponent*> EQScenes::getPropertyComponents()
{
    // The rows belong to the instance the editor currently works on, which can be another one.
    // This instance is the fallback when none is given.
    auto* edited = references->getEditedScenes();
    auto& e = edited != nullptr ? *edited : *this;

    auto rows = e.MultiFXChainElement::getPropertyComponents();
    for (auto* p : std::initializer_list<Parameter*>{
             &e.referenceGroup, &e.spectralEngine.getOrderParameter(), &e.showPopUps, &e.gridContrast,
             &e.chooseOnCreate, &e.monitorFollowChannel, &e.monitorLegacyMode, &e.linPhase, &e.defaultQ,
             &e.gainQInteraction, &e.boostRatio, &e.invertQWheel, &e.getScene().getInputStage().getType(),
             &e.getScene().getOutputStage().getType(), &e.dotScale})
        rows.add (new ParameterPropertyComp (*p));
    return rows;
}

//==============================================================================
void EQScenes::setName (const juce::String& newName, bool force)
{
    auto* list = registered ? EQInstanceList::getInstance() : EQInstanceList::getInstanceWithoutCreating();
    auto candidate = newName;
    // Numbers are added to the requested name, not to the last attempt: if "EQ" and "EQ1" are
    // taken, the result is "EQ2". Finding this instance itself counts as free, so setting its own
    // name again changes nothing. Without a list the name is used as it is.
    for (int counter = 1; list != nullptr; ++counter)
    {
        auto* other = list->findByName (candidate);
        if (other == nullptr || other == this)
            break;
        candidate = newName + juce::String (counter);
    }

    const bool changed = candidate != getName();
    SimpleNamableObject::setName (candidate, force);
    if (changed)
        sendRegistryChange();
}

void EQScenes::updateSpectralPath()
{
    // The element-level engine filters nothing (the bands do); it only keeps the curve's spectrum.
    const juce::ScopedLock sl (elementLock);
    spectralEngine.updateFilterSpectrum (*this);
}

// Writes the combined magnitude of the active static linear-phase bands for each bin, once as left
// and right and once as mid and side. Each buffer holds the same half twice, so a count of 8 gives
// 4 bins and a copy of them.
void EQScenes::fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide)
{
    const int count = std::min (leftRight.getSize(), midSide.getSize());
    if (count < 2)
        return;

    const int n = spectralEngine.getSize();
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    auto& scene = getScene();
    const auto bands = scene.getProcessingBands();
    const bool on = scene.getBypass().getValue() != 0.0;

    for (int i = 0; i < count / 2; ++i)
    {
        // Bin 0 would be 0 Hz. The lower limit keeps the frequency passed to the bands above zero.
        const double f = std::max (i * rate / (n - 1), 10.0 / rate);
        // Indexed by channel: all, left, right, mid, side. A band on all with magnitude 2 and one
        // on left with 0.5 give 1 on the left and 2 on the right, while mid and side stay at 1.
        double factor[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
        // With the scene switched off the loop body never runs, so the factors stay at 1 and the
        // spectrum is flat.
        for (int b = bands.size(); on && --b >= 0;)
        {
            auto* band = bands.getUnchecked (b);
            if (band != nullptr && !band->isDynamic() && band->isLinearPhase() && band->isActive())
            {
                auto& p = factor[band->getChannelIndex()];
                p *= band->getMagnitudeForFrequency (f);
            }
        }
        // First lane right, second left; first side, second mid (the engine's pair order).
        leftRight[i] = _mm_set_pd (factor[1] * factor[0], factor[2] * factor[0]);
        midSide[i] = _mm_set_pd (factor[3], factor[4]);
    }

    for (int i = 0; i < count / 2; ++i)
    {
        leftRight[count / 2 + i] = leftRight[i];
        midSide[count / 2 + i] = midSide[i];
    }
}

//==============================================================================
EQScenes* EQScenes::getParentScenes()
{
    // The weak pointer caches the last search. It turns null when the parent is deleted, and then
    // the list is searched by id again, so a parent that is loaded after its child is still found.
    if (auto* p = parent.get())
        return p;

    if (parentId.isNull())
        return nullptr;

    if (auto* list = EQInstanceList::getInstanceWithoutCreating())
        for (int i = list->size(); --i >= 0;)
            if (auto* s = list->getInstanceAt (i); s != this && s->getId() == parentId)
            {
                parent = s;
                return s;
            }

    return nullptr;
}

void EQScenes::setParentScenes (EQScenes* newParent)
{
    // Parents are compared by id, so choosing the same parent again sends no message. A null
    // parent becomes the null id.
    const auto id = newParent != nullptr ? newParent->getId() : juce::Uuid::null();
    if (id == parentId)
        return;

    parentId = id;
    parent = nullptr;
    sendRegistryChange();
}

// Gathers this scene's bands and every other registered instance whose chain of parents reaches
// this one. If C has parent B and B has parent A, then A gets both B and C.
juce::Array<Dependency*> EQScenes::getDependencies() const
{
    juce::Array<Dependency*> result;
    auto& scene = const_cast<EQScenes*> (this)->getScene();
    for (int i = scene.getNumBands(); --i >= 0;)
        if (auto* b = scene.getBand (i))
            result.add (b);

    auto* list = EQInstanceList::getInstanceWithoutCreating();
    if (list == nullptr)
        return result;

    for (int i = list->size(); --i >= 0;)
    {
        auto* candidate = list->getInstanceAt (i);
        if (candidate == nullptr || candidate == this)
            continue;

        // Stored parents come from files and may form a cycle: each instance is visited once.
        juce::Array<EQScenes*> visited;
        for (auto* p = candidate->getParentScenes(); p != nullptr && !visited.contains (p);
             p = p->getParentScenes())
        {
            if (p == this)
            {
                result.addIfNotAlreadyThere (candidate);
                break;
            }
            visited.add (p);
        }
    }

    return result;
}

bool EQScenes::dependsOn (const DependecyNode& node) const
{
    juce::Array<const EQScenes*> visited;
    return dependsOn (node, visited);
}

// Walks dependencies depth first with one visited list shared by the whole search. A false from an
// instance already seen means only that this path adds nothing, as its own visit supplies the
// answer.
bool EQScenes::dependsOn (const DependecyNode& node, juce::Array<const EQScenes*>& visited) const
{
    if (visited.contains (this))
        return false;
    visited.add (this);

    for (auto* d : getDependencies())
    {
        if (auto* instance = dynamic_cast<EQScenes*> (d))
        {
            // The instance is converted to the node type first, so that both sides compare the
            // address of the same base part.
            if (static_cast<const DependecyNode*> (instance) == &node || instance->dependsOn (node, visited))
                return true;
        }
        else if (auto* band = dynamic_cast<EQSceneBand*> (d))
        {
            if (band->dependsOn (node))
                return true;

            // Side chains named in files may be mutual: the walk ends at an instance already seen.
            if (auto source = band->getSideChainSource())
                if (auto* other = dynamic_cast<const EQScenes*> (source->getOwner()))
                    if (other->dependsOn (node, visited))
                        return true;
        }
        else if (d != nullptr && d->dependsOn (node))
        {
            return true;
        }
    }

    return false;
}

void EQScenes::setChildInstances (const juce::Array<EQScenes*>& children)
{
    // The new array is copied before the lock and the old one is freed after it, so the audio
    // thread waits for no more than a swap.
    juce::Array<EQScenes*> fresh (children);
    {
        const juce::ScopedLock sl (elementLock);
        childInstances.swapWith (fresh);
    }
}

juce::Array<EQScenes*> EQScenes::getChildInstances() const
{
    // Returns a copy made under the lock, so a caller can walk it while the children are being
    // replaced.
    const juce::ScopedLock sl (elementLock);
    return childInstances;
}

SideChainSource::Ptr EQScenes::findSideChainSource (const juce::String& instanceName) const
{
    auto* list = EQInstanceList::getInstanceWithoutCreating();
    if (list == nullptr || instanceName.isEmpty())
        return nullptr;

    auto* other = list->findByName (instanceName);
    // An instance cannot be its own side chain. An unregistered one has no source, so a caller
    // must be ready for null either way.
    if (other == nullptr || other == this)
        return nullptr;

    return other->getOwnSideChainSource();
}

void EQScenes::refreshSideChainSources()
{
    auto& scene = getScene();
    for (int i = scene.getNumBands(); --i >= 0;)
        if (auto* b = scene.getBand (i); b != nullptr && b->hasSideChainSource())
            b->refreshSideChainSource();
}

juce::Colour EQScenes::getDisplayColour (int channel)
{
    if (references->size() == 0)
        return ChannelSwitches::getDefaultColour (channel < 0 ? 4 : channel);
    return getColour();
}

juce::Colour EQScenes::getDisplayColour (EQScenes* owner, int channel, EQScenes* target)
{
    bool drawsOthers = false;
    if (owner != nullptr)
    {
        // Another instance's colour is used once the owner has something selected in its
        // reference, curve or analyser selection. Otherwise the default channel colours apply.
        auto& r = owner->getReferences();
        drawsOthers = r.getSelection().getNumSelected() > 0 || r.getCurveSelection().getNumSelected() > 0 ||
                      r.getAnalyserSelection().getNumSelected() > 0;
    }

    if (!drawsOthers || target == nullptr)
        return ChannelSwitches::getDefaultColour (channel < 0 ? 4 : juce::jlimit (0, 3, channel));
    return target->getColour();
}

// Runs the edit with all three locks held, so no block sees it half done. The audio thread waits
// meanwhile, so edits should be short.
void EQScenes::performLocked (const std::function<void()>& edit)
{
    const ElementLocks locks (*this);
    edit();
}

juce::Component* EQScenes::createCustomEditor()
{
    return new EQScenesGUI (this);
}

juce::Component* EQScenes::createEditor()
{
    auto* editor = new EQScenesGUI (this);
    editor->setBorderVisible (false);
    return new MultiFXEditorII (*this, editor);
}

juce::Component* EQScenes::createToolbar (void* context)
{
    // The cast from a void pointer checks nothing at run time, so the caller must pass a toolbar
    // context or null.
    auto* c = static_cast<MultiFxProduct::ToolbarContext*> (context);
    auto* product = c != nullptr ? c->getMultiFxProduct() : nullptr;
    if (product == nullptr)
        return nullptr;
    return new EQToolbar (this, product);
}

//==============================================================================
void EQScenes::parameterChanged (Parameter& parameter, juce::UndoManager* undoManager)
{
    if (&parameter == &referenceGroup)
    {
        sendRegistryChange();
        return;
    }

    if (&parameter == &spectralEngine.getOrderParameter())
    {
        // Prepares again at the last known rate, under the locks, because a new engine order needs
        // buffers of another size.
        processingRateChanged (processingRate);
        return;
    }

    const int index = sharedSettings.indexOf (&parameter);
    // Copying needs an undoable edit with Alt held. Loads without an undo manager and changes that
    // are themselves copies stop here.
    if (index < 0 || undoManager == nullptr || copyingSharedSetting || !HeldModifiers::isAltHeld())
        return;

    auto* list = EQInstanceList::getInstanceWithoutCreating();
    if (list == nullptr)
        return;

    const double value = parameter.getValue();
    // Each instance whose value differs gets its own undo step. One that already has the value
    // gets none, so undo does not touch it.
    for (int i = list->size(); --i >= 0;)
        if (auto* other = list->getInstanceAt (i); other != nullptr && other != this)
            if (auto* p = other->sharedSettings.getUnchecked (index); p->getValue() != value)
                undoManager->perform (new SharedSettingChange (*other, index, p->getValue(), value));
}

void EQScenes::registryChanged()
{
    // A registry message can mean a new, removed or renamed instance, so the names the bands hold
    // may now lead to another source.
    refreshSideChainSources();
}

void EQScenes::announceLatencyIfChanged()
{
    // Bus alignment and the host's latency follow the chain's announcement, not the answer alone.
    const int latency = getLatencySamples();
    if (latency == announcedLatency)
        return;

    // Stored before announcing, so a call that comes back here during the announcement finds no
    // difference and ends.
    announcedLatency = latency;
    latencyChanged();
}
