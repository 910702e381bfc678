/*
 * Holds a set of EQ bands and runs audio through them, with a saturation stage before and after.
 * The list holds the live bands, while processingBands is the array that process walks;
 * updateActiveBands refills it under the scene's lock. New bands are parked and set up in
 * trashList and only then move into the live list. Parameter changes arrive in recalculate, which
 * redoes the bands, or in parameterChanged, which refreshes the enabled states. Sample rate,
 * oversampling and engine settings come from the owner, with fallbacks when there is none.
 */
#include "EQScene.h"
#include "EQScenes.h"
#include "EQSceneComp.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/Translate.h"

#include <cmath>

namespace
{
const char* const bandListTag = "eqbandlist";

// Band channel index (0 all, 1 left, 2 right, 3 mid, 4 side) to the switch set's order.
OnOffParameter* switchFor (const ChannelSwitches& switches, int bandChannel)
{
    // The cast only makes the getters callable; both callers in this code just read the switch's
    // value.
    auto& s = const_cast<ChannelSwitches&> (switches);
    // Indices out of range are pulled in: -1 acts as 0 (all) and 9 as 4 (side).
    switch (juce::jlimit (0, 4, bandChannel))
    {
        case 1:
            return &s.getLeft();
        case 2:
            return &s.getRight();
        case 3:
            return &s.getMid();
        case 4:
            return &s.getSide();
        default:
            return &s.getAll();
    }
}
} // namespace

EQScene::EQScene (EQScenes* o)
    : owner (o)
{
    drive.setIconName ("saturation");
    saturation.setIconName ("saturationBypass");
    bypassEq.setIconName ("bypassCurve");
    bypass.setIconName ("power");
    // Mind the polarity: a non-zero bypass value means the scene is switched on, whereas bypassEq
    // and saturation are live at 0.
    bypass.setDisplayName ("global enabled");
    scale.setIconName ("eqGain");
    scaleQ.setDisplayValue (0.0);

    listen.addFollower (&view);
    view.addFollower (&listen);
    listen.getFollowMaster().setHelpText (Translate::translate ("Mirvalde", "viewFollow"));
    view.getFollowMaster().setHelpText (Translate::translate ("Mirvalde", "listenFollow"));
    view.getRadioMode().setHelpText (Translate::translate ("Mirvalde", "radioView"));
    listen.getAll().setValue (1.0);

    // The scale has two routes: as a recalculated parameter it redoes the bands, and as a listened
    // one it refreshes the enabled states, which depend on the gain range.
    scale.setRecalculator (this);
    scaleQ.setRecalculator (this);
    for (auto* p : std::initializer_list<Parameter*>{&drive, &saturation, &bypassEq, &bypass, &scale})
        p->addParameterListener (this);

    // Called by hand so that the enabled states match the starting values. Neither parameter is
    // bypass, so the processing array is not rebuilt here.
    parameterChanged (saturation, nullptr);
    parameterChanged (bypassEq, nullptr);

    inputStage.setPrefix ("inputSaturation");
    inputStage.getMix().setIconName ("inputSaturation");
    outputStage.getMix().setIconName ("outputSaturation");

    masterParameters.addArray (std::initializer_list<Parameter*>{
        &drive, &saturation, &bypassEq, &bypass, &scale, &inputStage.getMix(), &outputStage.getMix()});

    SimpleNamableObject::setName ("scene", false);

    // This band never enters the list, so the scene has to attach, prepare, release and detach it
    // separately. It starts muted, and process skips it for as long as it is.
    listenBand = std::make_unique<EQSceneBand> (false);
    listenBand->setBandType (3);
    listenBand->setScene (this);
    listenBand->setPopupState (0);
    listenBand->setListenBand (1);
    listenBand->setMuted (true);
}

EQScene::~EQScene()
{
    // Cleared first, so that anything reached from the teardown below already sees the scene as
    // gone through its weak references.
    masterReference.clear();
    {
        const juce::ScopedLock sl (getLock());
        // Emptied before the bands are detached, under the lock that process holds while it walks
        // the array.
        processingBands.clearQuick();
    }

    // Bands may outlive this body, so those in the live list and in the trash both lose their
    // pointer to the scene.
    for (int i = size(); --i >= 0;)
        if (auto* b = dynamic_cast<EQSceneBand*> (getItem (i)))
            b->setScene (nullptr);
    for (int i = trashList.size(); --i >= 0;)
        if (auto* b = dynamic_cast<EQSceneBand*> (trashList.getItem (i)))
            b->setScene (nullptr);
    listenBand->setScene (nullptr);

    for (auto* p : std::initializer_list<Parameter*>{&drive, &saturation, &bypassEq, &bypass, &scale})
        p->removeParameterListener (this);
}

EQScenes* EQScene::getOwner() const
{
    return owner.get();
}

//==============================================================================
void EQScene::process (SSE2Buffer& block) noexcept
{
    const juce::ScopedLock sl (getLock());
    // Read once, so that the input and output stages agree within a block even if the parameter
    // changes while it runs.
    const bool on = bypass.getValue() != 0.0;

    if (on && !inputStage.isMuted())
        inputStage.processDoubleBlock (block);

    // There is no test of the bypass value here: updateActiveBands leaves the array empty while
    // the scene is off. Bands on their way to the trash may still be in it.
    for (auto* b : processingBands)
        if (!b->isListenBand())
            b->process (block);

    if (on && !outputStage.isMuted())
        outputStage.processDoubleBlock (block);

    // Runs last, on the finished output, and depends on its own mute state alone, not on the
    // bypass value.
    if (!listenBand->isMuted())
        listenBand->process (block);
}

void EQScene::prepare (int maximumFrames, double rate)
{
    // A band's prepare takes its own oversampler's lock and, inside it, the band-list lock; adding
    // a band takes them the other way round (the list prepares under its lock): so this does too.
    const juce::ScopedLock sl (getLock());
    // Zero or negative sizes become 1, so nothing below is prepared for an empty block.
    maximumFrames = std::max (1, maximumFrames);
    AudioItemList::prepare (maximumFrames, rate);

    for (int i = size(); --i >= 0;)
        if (auto* b = dynamic_cast<EQSceneBand*> (getItem (i)))
        {
            // The new rate has to be known before the recalculation, which would otherwise work
            // with the old one.
            b->processingRateChanged (rate);
            b->recalculate (nullptr);
            b->sendChangeMessage();
        }

    changes.sendChangeMessage();

    inputStage.prepare (maximumFrames, rate);
    outputStage.prepare (maximumFrames, rate);
    // Done once the bands have the new rate, because it also lets the owner look at the latency
    // again.
    updateActiveBands();

    listenBand->prepare (maximumFrames, rate);
    listenBand->processingRateChanged (rate);
}

void EQScene::releaseResources()
{
    AudioItemList::releaseResources();
    listenBand->releaseResources();
}

int EQScene::getLatencySamples() const
{
    const juce::ScopedLock sl (const_cast<EQScene*> (this)->getLock());
    // The bands run one after another in process, so their latencies add up: two engines of 2048
    // samples each give 4096.
    int sum = 0;
    for (auto* b : processingBands)
        sum += b->getEngineLatency();
    return sum;
}

bool EQScene::hasDynamicOrLinearBands (bool withDynamic) const
{
    // This looks at the whole list, inaudible bands included. With withDynamic false, dynamic
    // bands are passed over and only others on their own spectral path count.
    for (int i = 0; i < getNumBands(); ++i)
        if (auto* b = getBand (i);
            b != nullptr && b->usesOwnSpectralPath() && (withDynamic || !b->isDynamic()))
            return true;

    return false;
}

bool EQScene::hasMinimumPhaseBands() const
{
    for (auto* b : getActiveItems())
        if (!b->isLinearPhase())
            return true;

    return false;
}

juce::Array<EQSceneBand*> EQScene::getProcessingBands()
{
    // The caller gets a copy and can walk it without the lock. The copy does not keep the bands
    // alive, so its pointers are good only as long as the bands are.
    const juce::ScopedLock sl (getLock());
    return processingBands;
}

double EQScene::getLinearGain() const noexcept
{
    // -inf dB is silence; any other value acts within -60..60 dB (a restored one may lie far outside).
    const double v = gain.getValue();
    if (std::isinf (v) && v < 0.0)
        return 0.0;
    // For example, 6 dB gives 10^(6/20), about 2.0, while 100 dB is limited to 60 dB and gives
    // 1000.
    return std::pow (10.0, Parameter::limitedValue (v, -60.0, 60.0, 0.0) / 20.0);
}

//==============================================================================
EQSceneBand* EQScene::addBand (juce::UndoManager* undoManager, int type, double frequency, double gainValue,
                               bool typeMenu)
{
    const int t = juce::jlimit (0, 10, type);
    // Read before the menu can run its loop: shift is used only after it, and the user may have
    // let go of the key by then.
    const auto keys = HeldModifiers::now();

    // The band stays in the trash list while it is set up, so process does not meet it before the
    // move at the end.
    auto* band = createNewBand (nullptr);
    if (band == nullptr)
        return nullptr;

    // Needed because createNewBand may hand back a used band from the trash with its old settings.
    EQSceneBand::resetToDefaults (*band, undoManager);

    auto* o = getOwner();
    auto& f = band->getFrequency();
    const double normalised = f.fromFrequency (frequency);
    // A position that is not finite is dropped, and the frequency from the reset stays.
    if (std::isfinite (normalised))
        f.setValue (juce::jlimit (0.0, 1.0, normalised), undoManager);
    // Types 4 and 5 get a fixed width value, -log10(0.15) or about 0.82; the others take the
    // owner's default, or keep the reset value without an owner.
    if (t == 4 || t == 5)
        band->getWidthParameter().setValue (-std::log10 (0.15), undoManager);
    else if (o != nullptr)
        band->getWidthParameter().setValue (o->getDefaultQ().getValue(), undoManager);
    if (o != nullptr)
    {
        band->getGainQInteraction().setValue (o->getGainQInteraction().getValue(), undoManager);
        band->getBoostRatio().setValue (o->getBoostRatio().getValue(), undoManager);
    }
    band->getGain().setValue (gainValue, undoManager);

    const bool chooseOnCreate = o != nullptr && o->getChooseOnCreate().isOn();
    // The menu needs all three: a caller that allows it, the choose-on-create option off and the
    // command key held. The type argument is then not applied, as the choice decides.
    if (typeMenu && !chooseOnCreate && keys.command)
    {
        juce::PopupMenu menu;
        fillTypeMenu (menu, *band);
        // The menu's loop may close the instance, and the scene with it.
        juce::WeakReference<EQScene> self (this);
        const int chosen = showTypeMenu ? showTypeMenu (menu) : menu.show();
        if (self == nullptr)
            return nullptr;
        applyTypeMenuChoice (chosen, *band);
        // Fetched again, since the owner may have gone during the menu while the scene lived on.
        o = getOwner();
    }
    else
    {
        band->getType().setValue (t, undoManager);
    }

    const bool linearDefault = o != nullptr && o->getLinPhase().isOn();
    // Shift reverses the default: linear phase is set when the default is on without shift, or off
    // with shift. In the other two cases the value from the reset stays.
    if (linearDefault != keys.shift)
        band->getLinearPhase().setValue (1.0, undoManager);

    // The new band takes the first channel being listened to, in the order mid, side, left, right,
    // numbered as in switchFor; with none on it stays at 0, all channels.
    int channel = 0;
    if (listen.getMid().isOn())
        channel = 3;
    else if (listen.getSide().isOn())
        channel = 4;
    else if (listen.getLeft().isOn())
        channel = 1;
    else if (listen.getRight().isOn())
        channel = 2;
    band->getChannelParameter().setValue (channel, undoManager);

    // Only the move reaches what blocks read: the instance's locks around it, after any menu.
    if (o != nullptr)
        o->performLocked ([&] { band->moveToList (this, -1, undoManager); });
    else
        band->moveToList (this, -1, undoManager);
    return band;
}

void EQScene::fillTypeMenu (juce::PopupMenu& menu, EQSceneBand& band)
{
    band.getType().addOptionsToMenu (menu, 0);
}

void EQScene::applyTypeMenuChoice (int result, EQSceneBand& band)
{
    // The offset of 0 must match the one in fillTypeMenu, or the result would point to another
    // option. The choice is made without an undo step.
    band.getType().handleOptionMenuResult (result, 0, nullptr);
}

EQSceneBand* EQScene::createNewBand (const juce::XmlElement* element)
{
    // A band in the trash is used again before a new one is made. It comes back as it was left, so
    // the caller has to set it up.
    if (trashList.size() > 0)
        if (auto* reused = dynamic_cast<EQSceneBand*> (trashList.getItem (0)))
            return reused;

    // Without an element the factory would ask for the type: addBand chooses it itself.
    const juce::XmlElement blank ("band");
    auto* band =
        dynamic_cast<EQSceneBand*> (bandFactory.createInstance (element != nullptr ? element : &blank));
    if (band == nullptr)
        return nullptr;

    band->setFactory (&bandFactory);
    band->setScene (this);
    auto& channelParameter = band->getChannelParameter();
    // Added only when missing, as a reused list would otherwise hold the channel twice.
    if (!band->getParameterList().getParameters().contains (&channelParameter))
        band->getParameterList().addParameter (&channelParameter, channelParameter.getDisplayName());

    // Parked without an undo step; the move into the scene that follows is the one given the undo
    // manager.
    band->moveToList (&trashList, -1, nullptr);
    return band;
}

EQSceneBand* EQScene::createBandFromXml (juce::UndoManager* undoManager, const juce::XmlElement* element,
                                         int flags)
{
    auto* band = createNewBand (element);
    if (band == nullptr)
        return nullptr;

    if (element != nullptr)
    {
        // The undo manager takes ownership of the action and performs it at once, so the band has
        // been read before the move below.
        if (undoManager != nullptr)
            undoManager->perform (new XmlAbleUndoableAction (*band, *element, flags));
        else
            band->readXml (element, flags, nullptr);
    }

    // Moved only after reading, so that updateActiveBands judges the band by its restored
    // settings.
    band->moveToList (this, -1, undoManager);
    return band;
}

EQSceneBand* EQScene::createItemFromXml (juce::UndoManager* undoManager, const juce::XmlElement* element,
                                         int readFlags)
{
    return createBandFromXml (undoManager, element, readFlags);
}

void EQScene::clearBands (juce::UndoManager* undoManager)
{
    setCurrentClient (nullptr);
    while (size() > 0)
    {
        // Taken from the end each round, as the list shrinks while it is worked through.
        auto* b = dynamic_cast<EQSceneBand*> (getItem (size() - 1));
        if (b == nullptr || b->getScene() != this)
        {
            // Not a band of this scene: taken out as any list item.
            removeItem (getItem (size() - 1));
            continue;
        }
        b->removeToTrash (undoManager);
        // If the band is still listed after going to the trash it is taken out here; otherwise the
        // loop would meet it again and never end.
        if (isInBandList (*b))
            removeItem (b);
    }
}

juce::Array<EQSceneBand*> EQScene::getBandArray (ListReadInterface& listReader)
{
    // The result runs backwards: items A, B, C come out as C, B, A. Items that are not bands leave
    // a null entry, so callers have to test for it.
    juce::Array<EQSceneBand*> result;
    for (int i = listReader.size(); --i >= 0;)
        result.add (dynamic_cast<EQSceneBand*> (listReader.getItem (i)));
    return result;
}

//==============================================================================
double EQScene::getGainRange() const
{
    return scale.getValueWithin (0.0, 48.0, 15.0);
}

double EQScene::getScaleQ() const
{
    return scaleQ.getValueWithin (-1.0, 1.0, 0.0);
}

double EQScene::getFrequencyRatio() const
{
    if (auto* o = getOwner())
    {
        const double r = o->getTaps().getSettings().getFrequencyRatio();
        // A ratio of 1 would map every position to maxFrequency, so only finite values above 1 are
        // taken.
        if (std::isfinite (r) && r > 1.0)
            return r;
    }
    return maxFrequency / minFrequency;
}

double EQScene::positionToFrequency (double x) const
{
    // The axis is logarithmic: x of 1 gives maxFrequency and x of 0 gives maxFrequency divided by
    // the ratio. With a ratio of 1000, x of 0.5 gives maxFrequency / 31.6.
    const double ratio = getFrequencyRatio();
    return maxFrequency * std::pow (ratio, x) / ratio;
}

double EQScene::gainToPosition (double decibels) const
{
    const double s = getGainRange();
    // A range of 0 would divide by zero, so every gain then lies on the centre line. With a range
    // of 15, +15 dB gives 0 (top), 0 dB gives 0.5 and -15 dB gives 1.
    if (s == 0.0)
        return 0.5;
    return 0.5 - decibels / (2.0 * s);
}

std::pair<double, double> EQScene::positionToFrequencyAndGain (double x, double y) const
{
    // The second value is a fraction of the gain range, not decibels: y of 0 gives 1, 0.5 gives 0
    // and 1 gives -1. Multiplied by getGainRange it reverses gainToPosition.
    return {positionToFrequency (x), (0.5 - y) * 2.0};
}

int EQScene::getNumBands() const
{
    return size();
}

EQSceneBand* EQScene::getBand (int index) const
{
    // Null for an item that is not a band, so loops over the list test each result.
    return dynamic_cast<EQSceneBand*> (getItem (index));
}

bool EQScene::isInBandList (const EQSceneBand& band) const
{
    return indexOf (&band) >= 0;
}

bool EQScene::isInProcessingArray (const EQSceneBand& band) const
{
    const juce::ScopedLock sl (const_cast<EQScene*> (this)->getLock());
    return processingBands.contains (const_cast<EQSceneBand*> (&band));
}

void EQScene::removeFromProcessingArray (EQSceneBand& band)
{
    const juce::ScopedLock sl (getLock());
    processingBands.removeAllInstancesOf (&band);
}

void EQScene::moveToTrash (EQSceneBand& band, juce::UndoManager* undoManager)
{
    // The flag spans just this move: it makes itemRemoved leave the band in the processing array.
    movingToTrash = true;
    // Index 0 is where createNewBand looks, so the band trashed last is the first to be used
    // again.
    band.moveToList (&trashList, 0, undoManager);
    movingToTrash = false;
}

bool EQScene::isChannelProcessed (int channel) const
{
    return switchFor (proc, channel)->getValue() != 0.0;
}

bool EQScene::isChannelShown (int channel) const
{
    return switchFor (view, channel)->getValue() != 0.0;
}

bool EQScene::isEqProcessing() const
{
    return bypass.getValue() != 0.0 && bypassEq.getValue() == 0.0;
}

void EQScene::updateActiveBands()
{
    const juce::ScopedLock sl (getLock());
    // Emptied and refilled under one hold of the lock, so process sees either the old set or the
    // new one, never a half-built array.
    processingBands.clearQuick();

    // The order is that of getBandArray, so the last band in the list is processed first. With the
    // bypass value at 0 the array stays empty.
    if (bypass.getValue() != 0.0)
        for (auto* b : getBandArray (*this))
            if (b != nullptr && b->isAudible())
                processingBands.add (b);

    resetRenderers();

    // getLatencySamples sums over this array, so a changed set of bands can change the latency.
    if (auto* o = getOwner())
        o->sceneLatencyMayHaveChanged();
}

void EQScene::regroupLinearPhaseBands()
{
    EQSceneBand::regroupLinearPhaseBands (*this);

    // An engine switched on or off here moves the latency the element reports.
    if (auto* o = getOwner())
        o->sceneLatencyMayHaveChanged();
}

//==============================================================================
double EQScene::getElementSampleRate() const
{
    auto* o = getOwner();
    return o != nullptr ? o->getSampleRate() : getSampleRate();
}

int EQScene::getElementBlockSize() const
{
    auto* o = getOwner();
    return o != nullptr ? o->getBlockSize() : getBlockSize();
}

int EQScene::getOversamplingFactor() const
{
    auto* o = getOwner();
    // The factor is kept at 1 or above. Without an owner, the factor of 1 and the 0 stages below
    // both stand for no oversampling.
    return o != nullptr ? std::max (1, o->getActiveOverSampler().getEffective().getFactor()) : 1;
}

int EQScene::getOversamplingStages() const
{
    auto* o = getOwner();
    return o != nullptr ? juce::jlimit (0, 6, o->getActiveOverSampler().getEffective().getStages()) : 0;
}

int EQScene::getEngineOrder() const
{
    auto* o = getOwner();
    return o != nullptr ? o->getSpectralEngine().getOrder() : EQSceneBand::defaultEngineOrder;
}

int EQScene::getEngineLatencyOffset() const
{
    auto* o = getOwner();
    // Without an owner, one block of the scene's own size serves as the offset.
    return o != nullptr ? o->getSpectralEngine().getLatencyOffset() : getBlockSize();
}

const SSE2Buffer* EQScene::getSecondPairBuffer() const
{
    auto* o = getOwner();
    return o != nullptr ? o->getSecondPairBuffer() : nullptr;
}

SideChainSource::Ptr EQScene::getSideChainSource (const juce::String& instanceName)
{
    auto* o = getOwner();
    return o != nullptr ? o->findSideChainSource (instanceName) : nullptr;
}

void EQScene::resetRenderers()
{
    if (auto* o = getOwner())
        o->resetRenderers();
}

//==============================================================================
void EQScene::recalculate (Parameter&)
{
    // Which parameter changed is not asked: the scale and the Q scale both lead to a recalculation
    // of every band in the list.
    for (int i = size(); --i >= 0;)
        if (auto* b = getBand (i))
        {
            b->recalculate (nullptr);
            b->sendChangeMessage();
        }

    changes.sendChangeMessage();
}

void EQScene::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    // Of the parameters listened to, only this one decides which bands are processed; the others
    // leave the array as it is.
    if (&parameter == &bypass)
        updateActiveBands();

    updateEnabledStates();
    changes.sendChangeMessage();
}

void EQScene::updateEnabledStates()
{
    const bool on = bypass.getValue() != 0.0;
    // All three conditions must hold, so a drive of 0 disables the saturation switch and the drive
    // itself.
    const bool saturationLive = saturation.getValue() == 0.0 && drive.getValue() != 0.0 && on;
    saturation.setEnabled (saturationLive);
    drive.setEnabled (saturationLive);

    // A gain range of 0 counts as no curve and disables both parameters, just as switching the
    // curve or the scene off does.
    const bool curveLive = bypassEq.getValue() == 0.0 && on && getGainRange() != 0.0;
    bypassEq.setEnabled (curveLive);
    scale.setEnabled (curveLive);
}

int EQScene::getNumParameters()
{
    int n = 0;
    for (int i = 0; i < size(); ++i)
        if (auto* b = getBand (i))
            n += b->getParameterList().getCount();
    return n;
}

Parameter* EQScene::getParameter (int index)
{
    if (index < 0)
        return nullptr;

    // Parameters are numbered band after band in list order, matching getNumParameters. With 10 in
    // each band, index 23 loses 10 twice and becomes parameter 3 of the third band. An index past
    // the end gives null.
    for (int i = 0; i < size(); ++i)
        if (auto* b = getBand (i))
        {
            const int count = b->getParameterList().getCount();
            if (index < count)
                return b->getParameterList().getParameter (index);
            index -= count;
        }

    return nullptr;
}

void EQScene::itemAdded (EQSceneBand* band)
{
    if (band == nullptr)
        return;

    // Set first, so the band already belongs to this scene when updateActiveBands asks whether it
    // is audible.
    band->setScene (this);
    updateActiveBands();
}

void EQScene::itemRemoved (EQSceneBand* band)
{
    // A band moved to the trash may run out its engine; any other leaves the block at once,
    // as it may be deleted next.
    if (band != nullptr && !movingToTrash)
        removeFromProcessingArray (*band);
}

void EQScene::detachClients (juce::UndoManager* undoManager)
{
    AudioItem::detachClients (undoManager);
    for (int i = size(); --i >= 0;)
        if (auto* b = getBand (i))
            b->detachClients (undoManager);
}

juce::Component* EQScene::createComponent()
{
    return new EQSceneComp (this);
}

//==============================================================================
void EQScene::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    auto* list = element->createNewChildElement (bandListTag);
    // The qualified name reaches the base class's writing of the list; a plain call would come
    // back into this method and recurse.
    XmlAbleList<AudioItem>::writeXml (list, xmlFlags);

    proc.addToXml (element, xmlFlags);
    view.addToXml (element, xmlFlags);
    listen.addToXml (element, xmlFlags);

    for (auto* p : std::initializer_list<Parameter*>{&bypassEq, &saturation, &scale, &scaleQ})
        p->addToParentXml (*element, xmlFlags);

    inputStage.addToXml (element, xmlFlags);
    outputStage.addToXml (element, xmlFlags);

    for (auto* p : std::initializer_list<Parameter*>{&gain, &bypass, &gaining})
        p->addToParentXml (*element, xmlFlags);
}

void EQScene::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Held for the whole restore, so no block runs on a half-read scene. The lock is re-entrant,
    // so updateActiveBands can take it again below.
    const juce::ScopedLock sl (getLock());

    if (auto* list = element->getChildByName (bandListTag))
    {
        // The list's read may delete bands: none may stay where the block finds it.
        processingBands.clearQuick();
        AudioItemList::readXml (list, xmlFlags, undoManager);
    }
    // Refills the array cleared above, and runs even when the element holds no band list.
    updateActiveBands();

    inputStage.loadFromXml (element, xmlFlags, undoManager);
    outputStage.loadFromXml (element, xmlFlags, undoManager);

    if (inputStage.findXml (element) == nullptr)
    {
        // With no input stage stored, the output stage's settings are read into it as well by
        // borrowing that prefix. Its own prefix has to come back afterwards, or the next write
        // would store both stages under the same one.
        const auto own = inputStage.getPrefix();
        inputStage.setPrefix (outputStage.getPrefix());
        inputStage.loadFromXml (element, xmlFlags, undoManager);
        inputStage.setPrefix (own);
    }

    for (auto* p : std::initializer_list<Parameter*>{&bypassEq, &saturation, &scale, &scaleQ})
        p->restoreFromParentXml (*element, xmlFlags, undoManager);

    proc.loadFromXml (element, xmlFlags, undoManager);
    view.loadFromXml (element, xmlFlags, undoManager);
    listen.loadFromXml (element, xmlFlags, undoManager);

    for (auto* p : std::initializer_list<Parameter*>{&gain, &bypass, &gaining})
        p->restoreFromParentXml (*element, xmlFlags, undoManager);
}
