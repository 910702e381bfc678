/*
 * Joins two taps to one settings object and passes state, sample rate and block size on to both.
 * The settings are made before the taps, which keep references into them, and outlive them on
 * destruction. XML is written and read in the same order: settings, "pre", "post".
 */
#include "omnilensIO.h"

#include "StereoAnalyzerReference.h"
#include "omnilensUI.h"

#include "Orbolib/gui/ParameterPropertyComp.h"

omnilensIO::omnilensIO()
    : settings (std::make_unique<omnilensSettings>())
{
    pre = std::make_unique<omnilens> ("pre", *settings);
    post = std::make_unique<omnilens> ("post", *settings);

    // Entry 0 is the tap's own reference. If it is of another type, the cast gives null and the
    // default selection stays as it was.
    if (auto* own = dynamic_cast<StereoAnalyzerReference*> (post->getReferences().getReference (0)))
        own->getSwitches().getMid().setValue (1.0);
}

omnilensIO::~omnilensIO()
{
    masterReference.clear();
    // The taps go while the settings still exist, since their analysers were given the settings
    // and the name object.
    post.reset();
    pre.reset();
}

void omnilensIO::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    settings->writeXml (element, xmlFlags);
    pre->addToXml (element, xmlFlags);
    post->addToXml (element, xmlFlags);
}

void omnilensIO::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    settings->readXml (element, xmlFlags, undoManager);
    pre->loadFromXml (element, xmlFlags, undoManager);
    post->loadFromXml (element, xmlFlags, undoManager);
}

void omnilensIO::setSampleRate (double rate)
{
    // Both taps pass the rate to these same settings again and then send the settings' change
    // message.
    settings->getAnalyserSettings().setSampleRate (rate);
    pre->setSampleRate (rate);
    post->setSampleRate (rate);
}

void omnilensIO::prepare (int maximumBlockFrames)
{
    pre->prepare (maximumBlockFrames);
    post->prepare (maximumBlockFrames);
}

juce::Component* omnilensIO::createUI()
{
    return new omnilensIOUI (*this);
}

juce::Array<juce::PropertyComponent*> omnilensIO::getPropertyComponents()
{
    auto& s = settings->getAnalyserSettings();
    return {new ParameterPropertyComp (s.getRefreshRateParameter()), new ParameterPropertyComp (s.getOrderParameter())};
}
