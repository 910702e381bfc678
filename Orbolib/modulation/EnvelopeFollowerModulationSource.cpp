/*
 * Keeps an envelope follower's settings and derives two smoothing coefficients from its attack and
 * release values and the sample rate. Whatever changes one of these inputs, be it a parameter, a
 * new rate or restored XML, ends in the same recalculation. The list class below owns such
 * followers and creates them from XML elements with the matching tag.
 */
#include "EnvelopeFollowerModulationSource.h"
#include "EnvelopeFollowerModulationSourceInlineUI.h"

#include "Orbolib/core/ModulationConnection.h"

#include <cmath>

EnvelopeFollowerModulationSource::EnvelopeFollowerModulationSource()
{
    setName ("follower");
    polyphonic = false;
    voiceCapable = true;
    attack.setIconName ("attack");
    release.setIconName ("release");
    // The parameters call back into this object through this pointer, which is why the destructor
    // takes it away again.
    attack.setRecalculator (this);
    release.setRecalculator (this);
    recalculate();
}

EnvelopeFollowerModulationSource::~EnvelopeFollowerModulationSource()
{
    attack.setRecalculator (nullptr);
    release.setRecalculator (nullptr);
}

void EnvelopeFollowerModulationSource::prepare (int blockSize, double sampleRate)
{
    // The rate must be set before recalculate() runs at the end, because the coefficients read it
    // from the timebase.
    timebase.setSampleRate (sampleRate);
    ModulationSource::prepare (blockSize, sampleRate);
    inputFrame.setSize (1);
    inputFrame.getDoubles()[0] = inputFrame.getDoubles()[1] = 0.0;
    recalculate();
}

// The changed parameter is ignored: both coefficients are cheap enough to compute together.
void EnvelopeFollowerModulationSource::recalculate (Parameter&)
{
    recalculate();
}

void EnvelopeFollowerModulationSource::recalculate()
{
    const double fs = timebase.getSampleRate();
    // The time is squared, so a control moves more finely near its short end. At 48000 Hz a value
    // of 0.01 gives 48000 * 0.0001 = 4.8 and a coefficient of about 0.188, while 0.2 gives 1920
    // and about 0.00052. At 0 the tiny constant prevents a division by zero and the coefficient
    // becomes 1, which means no smoothing.
    const auto coefficient = [fs] (double t) { return 1.0 - std::exp (-1.0 / (fs * t * t + 1e-20)); };
    attackCoefficient = coefficient (attack.getValue());
    releaseCoefficient = coefficient (release.getValue());
}

juce::Component* EnvelopeFollowerModulationSource::createGUI()
{
    return new EnvelopeFollowerModulationSourceInlineUI (*this);
}

ModulationConnection* EnvelopeFollowerModulationSource::createConnection (ModulationTarget* target, int index)
{
    return new ModulationConnection (this, target, index);
}

void EnvelopeFollowerModulationSource::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    gain.addToParentXml (*element, xmlFlags);
    attack.addToParentXml (*element, xmlFlags);
    release.addToParentXml (*element, xmlFlags);
    ModulationSource::writeXml (element, xmlFlags);
}

void EnvelopeFollowerModulationSource::readXml (const juce::XmlElement* element, int xmlFlags,
                                                juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    gain.restoreFromParentXml (*element, xmlFlags, um);
    attack.restoreFromParentXml (*element, xmlFlags, um);
    release.restoreFromParentXml (*element, xmlFlags, um);
    ModulationSource::readXml (element, xmlFlags, um);
    // Run once all values are restored, so the coefficients match the loaded attack and release.
    recalculate();
}

//==============================================================================
EnvelopeFollowerModulationSourceList::EnvelopeFollowerModulationSourceList (juce::ChangeBroadcaster* listOwner)
    : OwnedModulationSourceList (listOwner)
{
    setName ("input");
    setListName ("input");
}

ModulationSource* EnvelopeFollowerModulationSourceList::createSourceFromXml (const juce::XmlElement* element,
                                                                             juce::UndoManager* um)
{
    // An element of another type yields null before the base class gets to create anything from
    // it.
    if (element == nullptr ||
        !element->hasTagName (EnvelopeFollowerModulationSource::getXmlClassName().toLowerCase()))
        return nullptr;

    return OwnedModulationSourceList::createSourceFromXml (element, um);
}
