/*
 * Connects an owner to a shared piece of audio data, named by file, MD5 or uid, and publishes its
 * channel pointers for reading without a lock. setFile records the file and may request a load;
 * createResource builds the part, and offerResource takes it in, telling listeners before and
 * after. Whenever the part changes, updateChannelPointers must run under the client's lock,
 * because the pointers are copies taken from the part's buffer. XML holds the identity of the
 * data, not the audio.
 */
#include "AudioDataClient.h"
#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"
#include "FileDigest.h"
#include "FindelFile.h"
#include "FindelFileList.h"
#include "ResourceManager.h"

namespace
{
// Stored paths come from outside; juce::File takes only absolute ones.
juce::File fileFromStoredPath (const juce::String& path)
{
    // An empty path has to stop here: resolved below, it would name the working directory itself.
    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    // A relative path such as "loops/a.wav" is taken from the current working directory, so its
    // meaning depends on where the program runs.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

AudioDataClient::AudioDataClient (bool overview, ResourceManager* m)
    : ResourceClient (m)
    , overviewOnly (overview)
{
}

AudioDataClient::~AudioDataClient() = default;

juce::String AudioDataClient::md5OfFile (const juce::File& f)
{
    return FileDigest::md5 (f);
}

Resource* AudioDataClient::createResource()
{
    // A missing file is no error: it waits on the missing-file list.
    if (! file.existsAsFile())
        return nullptr;

    juce::String error;

    // Opening a reader is a trial: a file that no format can read is reported here and yields no
    // part.
    if (AudioFormatManagerEx::getInstance()->createReaderFor (file, &error) == nullptr)
    {
        ResourceManager::reportError (error);
        return nullptr;
    }

    return new AudioDataPart (file, getManager());
}

// Returns whether the offer was taken. A part fits if either its file or its uid matches, and
// acceptResource can still refuse it; null asks the client to let go of its part. On refusal
// nothing changes and no listener is called.
bool AudioDataClient::offerResource (Resource* candidate)
{
    if (candidate != nullptr)
    {
        auto* offered = dynamic_cast<AudioDataPart*> (candidate);

        if (offered == nullptr || ! (offered->getFile() == file || offered->getUid() == uid))
            return false;

        if (! acceptResource (offered))
            return false;

        {
            // Held from the first warning to the last notice, so the part cannot be swapped in
            // between by other code that takes this lock. Listeners therefore run with the lock
            // held and should return quickly.
            const juce::ScopedLock sl (lock);

            for (int i = listeners.size(); --i >= 0;)
                if (i < listeners.size())
                    listeners.getUnchecked (i)->audioDataWillChange();

            // Offering the part already held skips the swap, yet listeners still get both calls
            // and the change message below still goes out.
            if (offered != part)
            {
                part = offered;
                updateChannelPointers();
                sendChangeMessage();
            }

            for (int i = listeners.size(); --i >= 0;)
                if (i < listeners.size())
                    listeners.getUnchecked (i)->audioDataChanged (offered);
        }

        sendChangeMessage();
        return true;
    }

    if (! acceptResource (nullptr))
        return false;

    const juce::ScopedLock sl (lock);

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->audioDataWillChange();

    // Unlike the branch above, a change message is sent here just when there was a part to drop.
    if (part != nullptr)
    {
        part = nullptr;
        updateChannelPointers();
        sendChangeMessage();
    }

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->audioDataChanged (nullptr);

    return true;
}

bool AudioDataClient::acceptResource (AudioDataPart*)
{
    // Accepts null as well, which is how offerResource asks whether the part may be released.
    return true;
}

void AudioDataClient::restoreFromXml (const juce::XmlElement& element)
{
    if (element.hasAttribute ("path"))
    {
        // Loads nothing: the path is recorded and the load is left to a later request. A path that
        // does not exist puts the client on the missing-file list.
        setFile (fileFromStoredPath (element.getStringAttribute ("path")), false, false);

        // The stored MD5 wins over what is on disk now; without one, any file of that name may replace it.
        const auto stored = element.getStringAttribute ("md5").trim().toLowerCase();
        md5Known = stored.isNotEmpty();

        if (md5Known)
            md5 = stored;
    }
    else if (element.hasAttribute ("uid"))
    {
        // Reached just when the element has no path; the uid then lets offerResource match a part
        // without a file name.
        uid = juce::Uuid (element.getStringAttribute ("uid"));
    }
}

void AudioDataClient::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    // Not the virtual one: owners override restoreFromXml for their own wrapping element.
    if (auto* child = element->getChildByName ("audiodataclient"))
        AudioDataClient::restoreFromXml (*child);
}

bool AudioDataClient::acceptsFile (const juce::File& candidate)
{
    // With a stored MD5 the content must be identical, whatever the file is called. An unreadable
    // candidate has an empty hash and is refused.
    if (md5Known)
    {
        const auto candidateMd5 = md5OfFile (candidate);

        if (candidateMd5.isEmpty() || candidateMd5 != md5)
            return false;
    }

    auto* formats = AudioFormatManagerEx::getInstance();

    // Asks the formats whether they handle the file without opening a reader, so an accepted file
    // can still fail in createResource.
    for (int i = formats->getNumKnownFormats(); --i >= 0;)
        if (formats->getKnownFormat (i)->canHandleFile (candidate))
            return true;

    return false;
}

void AudioDataClient::receiveFile (const juce::File& newFile)
{
    setFile (newFile, true, false);
}

void AudioDataClient::setFile (const juce::File& newFile, bool request, bool wait)
{
    // Setting the same file again does nothing, so this is no way to force a reload.
    if (newFile == file)
        return;

    // Kept for the rollback at the end, since the fields are overwritten before the load is tried.
    const auto previousFile = file;
    const auto previousMd5 = md5;
    const auto previousUid = uid;

    // The old uid belongs to the former data and would let offerResource match the wrong part.
    uid = juce::Uuid::null();
    file = newFile;

    if (file == juce::File())
    {
        releaseResource();
        return;
    }

    if (! file.existsAsFile())
    {
        // The missing file stays as this client's file, so createClientXml still writes its path,
        // while the MD5 remains that of the previous file.
        auto* record = new FindelFile (this);
        record->setFile (file);
        FindelFileList::getInstance()->add (record);
        return;
    }

    // A file that cannot be read keeps the MD5 of the last one and loads nothing.
    const auto hash = md5OfFile (file);

    if (hash.isEmpty())
        return;

    md5 = hash;

    // The way out for restoreFromXml, which sets the stored MD5 after this call.
    if (! request)
        return;

    requestResource (wait);

    // A file that no format reads changes nothing but the error it reported.
    if (getLoadedFile() != file)
    {
        file = previousFile;
        md5 = previousMd5;
        uid = previousUid;
    }
}

juce::File AudioDataClient::getLoadedFile() const
{
    return part != nullptr ? part->getFile() : juce::File();
}

double AudioDataClient::getNumSamples() const
{
    // Without a part the length and the rate are 0, so callers must check before dividing by them.
    return part != nullptr ? part->getLength() : 0.0;
}

double AudioDataClient::getSampleRate() const
{
    return part != nullptr ? part->getSampleRate() : 0.0;
}

// Index 1 is the first channel and index 0 the second; another index gives null, as does a client
// without data. The acquire pairs with the release in updateChannelPointers. The pointer leads
// into the part's buffer and is valid just as long as that buffer.
const float* AudioDataClient::getChannelPointer (int index) const noexcept
{
    if (index != 0 && index != 1)
        return nullptr;

    return channelPointers[index].load (std::memory_order_acquire);
}

// Swaps the part directly, without the match test, acceptResource or the listener calls of
// offerResource. The change message follows once the lock is released.
void AudioDataClient::setAudioDataPart (AudioDataPart* newPart)
{
    if (newPart == part)
        return;

    {
        const juce::ScopedLock sl (lock);
        part = newPart;
        updateChannelPointers();
    }

    sendChangeMessage();
}

void AudioDataClient::refreshChannelPointers()
{
    // Serves the case where the part stays but its buffer changes, which would leave the stored
    // pointers out of date.
    const juce::ScopedLock sl (lock);
    updateChannelPointers();
}

void AudioDataClient::updateChannelPointers()
{
    const float* first = nullptr;
    const float* second = nullptr;

    if (part != nullptr)
    {
        // Taken inside the client's lock. Code that needs both must keep this order, or two
        // threads could block each other.
        const juce::ScopedLock sl (part->getBufferLock());

        if (auto* buffer = part->getBuffer(); buffer != nullptr && buffer->getNumChannels() > 0)
        {
            first = buffer->getReadPointer (0);
            // Two channels give separate pointers; mono, or more than two, gives the first channel
            // for both.
            second = buffer->getNumChannels() == 2 ? buffer->getReadPointer (1) : first;
        }
    }

    // The slots are crossed: for a stereo file, slot 1 holds channel 0 and slot 0 holds channel 1.
    // Without a part or buffer both become null.
    channelPointers[1].store (first, std::memory_order_release);
    channelPointers[0].store (second, std::memory_order_release);
}

void AudioDataClient::addListener (AudioDataClientListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void AudioDataClient::removeListener (AudioDataClientListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

std::unique_ptr<juce::XmlElement> AudioDataClient::createClientXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("audiodataclient");
    element->setAttribute ("path", file.getFullPathName());
    element->setAttribute ("md5", md5);

    // A null uid is left out, so its absence in the XML means that none was set.
    if (! uid.isNull())
        element->setAttribute ("uid", uid.toString());

    return element;
}
