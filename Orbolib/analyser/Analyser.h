#pragma once

#include "AnalyserChannel.h"
#include "AnalyserSettings.h"

#include "Orbolib/core/TypedAudioItemList.h"

#include <atomic>

class AnalyserReference;
class AnalyzerClient;

/**
    The persistent model of one analyser: its ordered channels, the shared settings and the
    object that carries its instance name. The channel list's lock is the analyser's lock, which
    the audio thread holds while it writes the ring.
*/
class Analyser : public TypedAudioItemList<AnalyserChannel>, public SimpleNamableObject
{
    ORBO_XMLABLE (Analyser)

public:
    explicit Analyser (AnalyserSettings* settings);
    ~Analyser() override;

    void removeItem (ListItem* item) override { TypedAudioItemList<AnalyserChannel>::removeItem (item); }
    void insertItem (ListItem* item, int index) override { TypedAudioItemList<AnalyserChannel>::insertItem (item, index); }

    /** Renames the name source to "instanceName" and replaces every channel. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    /** "instanceName" from the name source, then one child per channel. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** A new channel of this analyser in opaque black. */
    AnalyserChannel* createNewItem (const juce::XmlElement* element) override;

    /** A new reference entry for this analyser, owned by the caller. */
    virtual AnalyserReference* createReference() = 0;
    /** A display object for channel index of a reference, or null. */
    virtual AnalyzerClient* createReferenceChannel (int index, AnalyserReference* reference) = 0;
    /** "release" ^ 0.1; 0 without settings. */
    virtual double getReleaseFactor();
    virtual juce::Colour getDefaultChannelColour (int index) = 0;
    virtual int getNumChannels() { return size(); }

    /** Null when never given or gone. */
    AnalyserSettings* getSettings() const { return settings.get(); }
    /** 2^order of the settings; 0 without settings. */
    int getDftSize() const;

    void setSampleRate (double rate) noexcept { analysedRate.store (rate); }
    double getAnalysedSampleRate() const noexcept { return analysedRate.load(); }

    /** The object whose name is the instance name (set once by the owner). */
    void setNameSource (NamableObject* source) { nameSource = source; }
    /** The name source while it lives, else the analyser itself. */
    NamableObject* getNameSource();

    juce::String getName() const override { return SimpleNamableObject::getName(); }

    juce::CriticalSection& getLoadLock() { return loadLock; }

private:
    juce::WeakReference<NamableObject> nameSource;
    juce::WeakReference<AnalyserSettings> settings;
    std::atomic<double> analysedRate{0.0};
    juce::CriticalSection loadLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Analyser)
    JUCE_DECLARE_NON_COPYABLE (Analyser)
};
