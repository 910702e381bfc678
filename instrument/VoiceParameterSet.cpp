/*
 * Keeps four parameters in one order (volume, pan, pitch, predelay) that reading, writing and
 * copying share. Volume and pan are weak references to the caller's parameters or to the owned
 * ones, so access goes through the getters, which fall back to the owned parameter when the
 * reference is empty.
 */
#include "VoiceParameterSet.h"

VoiceParameterSet::VoiceParameterSet (Parameter* externalVolume, Parameter* externalPan)
{
    predelay.setIconName ("clock");
    volume = externalVolume != nullptr ? externalVolume : static_cast<Parameter*> (&ownVolume);
    pan = externalPan != nullptr ? externalPan : static_cast<Parameter*> (&ownPan);

    // Named through the getters, so a parameter passed in by the caller is renamed too.
    getVolume().setDisplayName ("Volume");
    getPan().setDisplayName ("Pan");
    pitch.setDisplayName ("Pitch");
    predelay.setDisplayName ("Predelay");
}

VoiceParameterSet::~VoiceParameterSet() = default;

Parameter& VoiceParameterSet::getVolume() const
{
    // An external parameter that has gone leaves the set with its own.
    if (auto* p = volume.get())
        return *p;

    return const_cast<DBParameter&> (ownVolume);
}

Parameter& VoiceParameterSet::getPan() const
{
    if (auto* p = pan.get())
        return *p;

    return const_cast<PanParameter&> (ownPan);
}

juce::Array<Parameter*> VoiceParameterSet::inUse() const
{
    return {&getVolume(), &getPan(), const_cast<TunParameter*> (&pitch),
            const_cast<SimpleParameter*> (&predelay)};
}

void VoiceParameterSet::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (auto* p : inUse())
        p->addToParentXml (*element, xmlFlags);
}

void VoiceParameterSet::readXml (const juce::XmlElement* element, int xmlFlags,
                                 juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    for (auto* p : inUse())
        p->restoreFromParentXml (*element, xmlFlags, undoManager);
}

void VoiceParameterSet::copyFrom (const VoiceParameterSet& other, juce::UndoManager* undoManager)
{
    const auto mine = inUse();
    const auto theirs = other.inUse();

    // Pairs by position, which works because inUse lists the parameters of both sets in the same
    // order.
    for (int i = 0; i < mine.size(); ++i)
        mine[i]->setNormalisedValue (undoManager, theirs[i]->getNormalisedValue());
}

void VoiceParameterSet::swapWith (VoiceParameterSet& other, juce::UndoManager* undoManager)
{
    // The temporary set is filled without undo, as it is gone when the method returns. With 0.2
    // here and 0.7 there, it keeps 0.2 while this set becomes 0.7, then hands 0.2 to the other.
    VoiceParameterSet kept;
    kept.copyFrom (*this, nullptr);
    copyFrom (other, undoManager);
    other.copyFrom (kept, undoManager);
}
