#pragma once

#include "AnalyserReferences.h"
#include "AnalyzerList.h"
#include "StereoAnalyzer.h"
#include "omnilensSettings.h"

#include "Orbolib/core/ManagedFile.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/UISource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/**
    An analyser tap of an EQ instance ("pre" or "post"): its analyser joins the group of its
    tap name, so the other instances can show it as a reference. pushAudio is the audio-thread
    entry; everything else runs on the message thread.
*/
class omnilens : public XmlAble, public UISource, public PropertySource
{
    ORBO_XMLABLE (omnilens)

public:
    /** Frames the tap can push at once before prepare. */
    static constexpr int defaultBlockFrames = 1024;

    omnilens (const juce::String& tapName, omnilensSettings& settings);
    /** Leaves the group, then deletes the references and the analyser. */
    ~omnilens() override;

    /** Sizes the frame buffer for the largest block pushAudio will see (block size × oversampling). */
    void prepare (int maximumBlockFrames);

    /**
        Audio thread: packs the block into frames (first lane channel 1, or channel 0 for a mono
        block; second lane channel 0) and pushes them, in chunks when the block is longer than
        prepared. A block without channels pushes nothing. Allocates nothing.
    */
    void pushAudio (const juce::AudioBuffer<float>& block) noexcept;

    /** To the settings and the analyser, then a change message of the settings (through the
        notifier off the message thread), so the views drawn from the rate redraw. */
    void setSampleRate (double rate);

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    juce::Component* createUI() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    const juce::String& getTapName() const { return tapName; }
    StereoAnalyzer& getAnalyser() { return *analyser; }
    AnalyserReferences& getReferences() { return *references; }
    AnalyserSettings* getSettings() const { return settings.get(); }
    ManagedFile& getBackgroundFile() { return backgroundImage; }
    AnalyzerList* getGroup() const { return group.get(); }

private:
    void readState (const juce::XmlElement& element, int xmlFlags, juce::UndoManager* undoManager);

    juce::String tapName;
    ManagedFile backgroundImage;
    juce::WeakReference<AnalyserSettings> settings;
    juce::WeakReference<AnalyzerList> group;
    std::unique_ptr<StereoAnalyzer> analyser;
    std::unique_ptr<AnalyserReferences> references;
    SSE2Buffer frames;

    JUCE_DECLARE_WEAK_REFERENCEABLE (omnilens)
    JUCE_DECLARE_NON_COPYABLE (omnilens)
};
