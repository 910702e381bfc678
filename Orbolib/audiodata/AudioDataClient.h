#pragma once

#include "AudioDataClientListener.h"
#include "ResourceClient.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"
#include "Orbolib/core/FileReciever.h"
#include "Orbolib/core/XmlAble.h"

#include <atomic>

class AudioDataPart;

/**
    A persistent reference to one sample file, by path and by the MD5 of its content. The samples
    are a shared AudioDataPart of the resource cache; a missing file files a record on the
    missing-file list, and the file found for it comes back through receiveFile.
    Stored as "audiodataclient" with "path", "md5" and, when not null, "uid".
*/
class AudioDataClient : public ResourceClient,
                        public ClassMessageListener,
                        public FileReciever,
                        public virtual XmlAble,
                        public virtual juce::ChangeBroadcaster
{
    ORBO_XMLABLE (AudioDataClient)

public:
    /** Registers with the manager, or with the process-wide one; an overview-only client loads no samples. */
    explicit AudioDataClient (bool overviewOnly, ResourceManager* manager = nullptr);
    ~AudioDataClient() override;

    /** A new part for the file when some format reads it; a refused file goes to the error hook. */
    Resource* createResource() override;

    bool offerResource (Resource* candidate) override;

    /** Restores from an "audiodataclient" element: path and md5, or else the uid. Requests nothing. */
    virtual void restoreFromXml (const juce::XmlElement& element);

    /** Finds the element's first "audiodataclient" child and restores from it. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Writes nothing of its own: the owner stores createClientXml where it wants it. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override { (void) element, (void) xmlFlags; }

    /** With a known MD5 the candidate must have it; then some format must handle its extension. */
    bool acceptsFile (const juce::File& candidate) override;

    void handleClassMessage (ClassMessageBroadcaster*, int) override {}

    /** Hook for owners that derive values from the data; null means no data. False refuses it. */
    virtual bool acceptResource (AudioDataPart* part);

    /** setFile (file, true, false). */
    void receiveFile (const juce::File& newFile) override;

    /** Points the client at a file: the same file does nothing, the empty file releases the data, a
        missing file files one missing-file record and keeps data and md5, an existing one is hashed
        and, when asked, requested. */
    void setFile (const juce::File& newFile, bool request, bool wait);

    juce::File getFile() const override { return file; }

    /** The file of the held part, or the empty file. */
    juce::File getLoadedFile() const;

    AudioDataPart* getAudioDataPart() const noexcept { return part; }
    bool hasAudioDataPart() const noexcept { return part != nullptr; }

    /** The held part's length in frames; 0 without one. */
    double getNumSamples() const;

    /** The held part's rate; 0 without one. */
    double getSampleRate() const;

    /** Index 1: the first channel; index 0: the second of two channels, else the first. Null without
        samples. Read by the audio thread without the lock. */
    const float* getChannelPointer (int index) const noexcept;

    /** Holds the part without telling the manager or the listeners; a change message when it differs. */
    void setAudioDataPart (AudioDataPart* newPart);

    void addListener (AudioDataClientListener* listener);
    void removeListener (AudioDataClientListener* listener);

    /** A new "audiodataclient" element. */
    std::unique_ptr<juce::XmlElement> createClientXml() const;

    const juce::String& getMd5() const noexcept { return md5; }
    bool isMd5Known() const noexcept { return md5Known; }
    const juce::Uuid& getUid() const noexcept { return uid; }
    bool isOverviewOnly() const noexcept { return overviewOnly; }

    /** Re-reads the channel pointers of the held part, whose samples were replaced. */
    void refreshChannelPointers();

    /** The lower-case hex MD5 of the whole file; empty when it cannot be opened. */
    static juce::String md5OfFile (const juce::File& file);

private:
    void updateChannelPointers();

    bool md5Known = false;
    const bool overviewOnly;
    juce::String md5;
    juce::Uuid uid;
    juce::File file;
    juce::CriticalSection lock;
    juce::Array<AudioDataClientListener*> listeners;
    std::atomic<const float*> channelPointers[2] = {nullptr, nullptr};
    AudioDataPart* part = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataClient)
    JUCE_DECLARE_NON_COPYABLE (AudioDataClient)
};
