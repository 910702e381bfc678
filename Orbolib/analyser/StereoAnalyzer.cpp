/*
 * Connects the audio thread, which pushes frames, with readers that copy the newest ones, through
 * one lock. The constructor listens to the order parameter and the destructor stops doing so, both
 * through a weak reference because the settings may go first. Switches, channels and property rows
 * are set up here for the display side.
 */
#include "StereoAnalyzer.h"

#include "StereoAnalyzerChannel.h"
#include "StereoAnalyzerReference.h"

#include "Orbolib/gui/ParameterPropertyComp.h"

StereoAnalyzer::StereoAnalyzer (AnalyserSettings* s)
    : Analyser (s)
    , DelaySS2E (ringFrames)
{
    switches.getMid().setValue (1.0);
    // A lookup of "all" now returns the mid switch, so a channel of that name follows mid.
    switches.setKey ("all", &switches.getMid());

    if (s != nullptr)
    {
        orderParameter = &s->getOrderParameter();
        s->getOrderParameter().addParameterListener (this);
    }
}

StereoAnalyzer::~StereoAnalyzer()
{
    if (auto* p = orderParameter.get())
        p->removeParameterListener (this);

    // Waits for a push in progress before the list is emptied.
    const juce::ScopedLock sl (getLock());
    analyserListeners.clear();
}

void StereoAnalyzer::pushSamples (const __m128d* frames, int count) noexcept
{
    const juce::ScopedLock sl (getLock());

    // Frames go in before the listeners are flagged, so a listener that reacts finds them in the
    // ring. Calling them inside the lock is what lets removeListener promise that no call follows
    // it.
    if (getSize() != 0)
        write (frames, count);

    for (int i = analyserListeners.size(); --i >= 0;)
        analyserListeners.getUnchecked (i)->samplesArrived();
}

void StereoAnalyzer::addListener (StereoAnalyzerListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (getLock());
    analyserListeners.addIfNotAlreadyThere (listener);
}

void StereoAnalyzer::removeListener (StereoAnalyzerListener* listener)
{
    const juce::ScopedLock sl (getLock());
    analyserListeners.removeAllInstancesOf (listener);
    analyserListeners.minimiseStorageOverheads();
}

void StereoAnalyzer::clearRing()
{
    const juce::ScopedLock sl (getLock());
    clearFrames();
}

void StereoAnalyzer::copyLatest (SSE2Buffer& target, int count)
{
    count = juce::jlimit (0, getSize(), count);
    // Sized before the lock is taken, so the audio thread does not wait for an allocation. A
    // request for 70000 frames is cut to the ring's 65536.
    target.setSize (count);
    const juce::ScopedLock sl (getLock());
    readLatest (target.getData(), count);
}

void StereoAnalyzer::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    if (&parameter == orderParameter.get())
        clearRing();
}

AnalyserReference* StereoAnalyzer::createReference()
{
    return new StereoAnalyzerReference();
}

AnalyserChannel* StereoAnalyzer::createNewItem (const juce::XmlElement*)
{
    return new StereoAnalyzerChannel (this, juce::Colour (0xff000000));
}

juce::Array<juce::PropertyComponent*> StereoAnalyzer::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;
    if (auto* s = getSettings())
        rows.add (new ParameterPropertyComp (s->getOrderParameter()));
    return rows;
}
