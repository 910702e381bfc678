#pragma once

#include "Analyser.h"
#include "ChannelSwitches.h"
#include "StereoAnalyzerListener.h"

#include "Orbolib/core/PropertySource.h"
#include "Orbolib/fx/DelaySS2E.h"

/**
    The analyser of one tap: the audio thread pushes stereo frames (first lane right, second
    left) into its ring; renderers on the message thread transform the newest 2^order frames.
    The ring holds 2^16 frames, the largest DFT size, from construction on and is never
    resized; an "order" change zeroes it. Ring writes, clearing and listener changes all take
    the analyser's lock.
*/
class StereoAnalyzer : public Analyser, public DelaySS2E, public ParameterListener, public PropertySource
{
public:
    static constexpr int ringFrames = 1 << AnalyserSettings::maxOrder;

    explicit StereoAnalyzer (AnalyserSettings* settings);
    ~StereoAnalyzer() override;

    /** Audio thread: rings the frames and flags every listener, under the lock; allocates nothing. */
    void pushSamples (const __m128d* frames, int count) noexcept;
    void pushSamples (const SSE2Buffer& frames) noexcept { pushSamples (frames.getData(), frames.getSize()); }

    /** Appends the listener once, under the lock. */
    void addListener (StereoAnalyzerListener* listener);
    /** Removes every occurrence under the lock: once it returns, the listener is not called again. */
    void removeListener (StereoAnalyzerListener* listener);
    int getNumListeners() const { return analyserListeners.size(); }

    /** Zeroes the ring under the lock; size and position stay. */
    void clearRing();

    /** Copies the count newest frames under the lock (count is limited to the ring). */
    void copyLatest (SSE2Buffer& target, int count);

    ChannelSwitches& getSwitches() { return switches; }

    AnalyserReference* createReference() override;
    AnalyzerClient* createReferenceChannel (int, AnalyserReference*) override { return nullptr; }
    juce::Colour getDefaultChannelColour (int index) override { return ChannelSwitches::getDefaultColour (index); }
    int getNumChannels() override { return 4; }
    AnalyserChannel* createNewItem (const juce::XmlElement* element) override;

    /** "order" changed: the ring is zeroed, on the thread that changed it. */
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    juce::String getPropertySectionName() override { return "Analyzer"; }
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

private:
    ChannelSwitches switches{"analyzer", true, false};
    juce::Array<StereoAnalyzerListener*> analyserListeners;
    juce::WeakReference<Parameter> orderParameter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StereoAnalyzer)
    JUCE_DECLARE_NON_COPYABLE (StereoAnalyzer)
};
