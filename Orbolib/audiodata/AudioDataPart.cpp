/*
 * Holds the decoded samples of one audio file together with its waveform overview, and offers them
 * for previews, snapping and XML storage. load decodes the whole file when some client needs
 * samples; otherwise it takes the header's figures and leaves the real length to the overview.
 * bufferLock guards the swap of buffer and overview, and clients re-read their channel pointers
 * before old samples are freed. Loading ends with progress at 1.0 on failure too.
 */
#include "AudioDataPart.h"
#include "AudioDataClient.h"
#include "AudioDataReader.h"
#include "AudioFormatManagerEx.h"
#include "ResourceManager.h"

#include <cmath>

AudioDataPart::AudioDataPart (const juce::File& f, ResourceManager* resourceManager)
    : Resource (resourceManager)
    , juce::Thread ("audiodataloaderthread")
    , file (f)
{
    getManager()->addResource (this);
}

AudioDataPart::~AudioDataPart()
{
    // Clients drop their channel pointers before the samples go; the overview's thread reads
    // the samples, so it ends first. It is taken out under the lock that getLength reads it under,
    // and ended outside it, since its thread may ask for the length.
    std::unique_ptr<AudioDataOverviewImage> doomed;
    {
        const juce::ScopedLock sl (bufferLock);
        doomed = std::move (overview);
    }
    doomed.reset();
    detachClients();
}

void AudioDataPart::makeOverview()
{
    // The swap leaves the old overview in made, which is declared before the lock and so dies
    // after its release: its destructor waits for a thread that may itself be asking getLength for
    // this lock.
    auto made = std::make_unique<AudioDataOverviewImage> (*this, getBuffer());
    const juce::ScopedLock sl (bufferLock);
    std::swap (overview, made);
}

void AudioDataPart::paintPreview (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto* image = getOverviewImage();
    const auto numChannels = getNumChannels();

    if (image == nullptr || numChannels <= 0)
        return;

    // Rounded down: 100 rows for 3 channels give bands of 33, and the last row stays empty.
    const auto band = area.getHeight() / numChannels;

    for (int i = 0; i < numChannels; ++i)
        image->paint (g, area.getX(), area.getY() + i * band, area.getWidth(), band, 0.0, 1.0, i);
}

// Takes the best figure there is: the loaded samples, then the length the overview has found,
// where 0 counts but -1 does not, then the stored length, which may be a header's claim cut to the
// ceiling.
double AudioDataPart::getLength() const
{
    if (auto* b = getBuffer())
        return b->getNumSamples();

    const juce::ScopedLock sl (bufferLock);

    if (overview != nullptr)
        if (const auto known = overview->getKnownLength(); known >= 0)
            return (double) known;

    return length;
}

void AudioDataPart::setKept (bool shouldBeKept)
{
    // Keeping can be switched off only while the file exists, because the data could not be read
    // from it again.
    if (shouldBeKept || file.existsAsFile())
        kept = shouldBeKept;
}

juce::String AudioDataPart::getName() const
{
    const auto stored = SimpleNamableObject::getName();
    return stored.isNotEmpty() ? stored : file.getFullPathName();
}

void AudioDataPart::startLoading()
{
    if (file.existsAsFile())
        load();
    else
        progress = 1.0; // a waiting request polls for 1
}

void AudioDataPart::load()
{
    bool needsSamples = false;

    for (auto* client : getClients())
    {
        auto* dataClient = dynamic_cast<AudioDataClient*> (client);
        // A client of another type counts as needing samples; without clients, load reads only the
        // header.
        needsSamples = needsSamples || dataClient == nullptr || ! dataClient->isOverviewOnly();
    }

    if (needsSamples)
    {
        // A plain call on the current thread, so the samples are there, or have failed to load,
        // when it returns.
        run();

        if (getBuffer() != nullptr)
            makeOverview();

        return;
    }

    juce::String error;

    if (auto reader = AudioFormatManagerEx::getInstance()->createReaderFor (file, &error))
    {
        // A decoder's claim may lie far beyond its data; the overview finds the truth.
        channels = (int) reader->numChannels;
        length = (int) juce::jmin (reader->lengthInSamples, AudioFormatManagerEx::getFrameLimit (channels));
        sampleRate = reader->sampleRate;
        bitsPerSample = (int) reader->bitsPerSample;

        {
            const juce::ScopedLock sl (bufferLock);
            buffer = nullptr;
        }

        refreshClients();
        makeOverview();
    }
    else
    {
        ResourceManager::reportError (error);
    }

    progress = 1.0;
}

void AudioDataPart::run()
{
    progress = 0.0;
    loaded = 0;

    auto result = AudioFormatManagerEx::getInstance()->loadFile (
        file,
        [this] (juce::int64 done, juce::int64 total)
        {
            loaded = (int) done;
            progress = total > 0 ? juce::jmin (1.0, (double) done / (double) total) : 1.0;
            return ! threadShouldExit();
        });

    if (! result.wasLoaded())
    {
        // The file vanished or changed since the request looked at it: no samples, but finished.
        ResourceManager::reportError (result.error);
        // Samples of an earlier load stay in place, so the count goes back to theirs; an overview
        // in memory mode waits on it.
        loaded = getBuffer() != nullptr ? getBuffer()->getNumSamples() : 0;
        progress = 1.0;
        return;
    }

    const auto loadedChannels = result.getNumChannels(); // before the storage moves
    auto loadedBuffer = std::make_unique<PaddedAudioBuffer> (std::move (result.storage), result.numFrames,
                                                             AudioFormatManagerEx::padding);
    // Keeps the old samples alive until refreshClients has moved the clients to the new ones,
    // since the audio thread reads the channel pointers without the lock.
    std::unique_ptr<PaddedAudioBuffer> previous;
    {
        const juce::ScopedLock sl (bufferLock);
        previous = std::move (padded);
        padded = std::move (loadedBuffer);
        buffer = padded.get();
        length = result.numFrames;
        channels = loadedChannels;
        sampleRate = result.sampleRate;
        bitsPerSample = result.bitsPerSample;
    }

    refreshClients();
    previous.reset();
    loaded = result.numFrames;
    // Set last, so that whoever polls for 1 finds the buffer and the client pointers in place.
    progress = 1.0;
}

void AudioDataPart::refreshClients()
{
    for (auto* client : getClients())
        if (auto* dataClient = dynamic_cast<AudioDataClient*> (client);
            dataClient != nullptr && dataClient->getAudioDataPart() == this)
            dataClient->refreshChannelPointers();
}

int AudioDataPart::findZeroCrossing (int frame) const
{
    const juce::ScopedLock sl (bufferLock);
    auto* b = getBuffer();

    if (b == nullptr)
        return -1;

    const auto n = b->getNumSamples();
    const auto numChannels = b->getNumChannels();

    if (n < 2)
        return -1;

    const auto crosses = [&] (int k)
    {
        // Index 0 tests the first pair of frames and index n the last. A pair counts when it
        // touches or straddles zero in every channel: -0.2 and 0.3 do, 0.1 and 0.3 do not.
        const auto t = k < 1 ? 1 : juce::jmin (k, n - 1);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* data = b->getReadPointer (c);
            const auto a = data[t - 1], z = data[t];

            if (! (juce::jmin (a, z) <= 0.0f && juce::jmax (a, z) >= 0.0f))
                return false;
        }

        return true;
    };

    // Both searches count from 0, backward at p - 1 and forward at p, and a tie goes backward:
    // from 100, hits at 97 and 102 are both at distance 2, and 97 is returned.
    const auto p = juce::jlimit (0, n, frame);
    int backward = -1, backwardDistance = 0;
    int forward = -1, forwardDistance = 0;

    if (p >= 1)
        for (int k = p - 1; k >= 0; --k, ++backwardDistance)
            if (crosses (k))
            {
                backward = k;
                break;
            }

    for (int k = p; k <= n; ++k, ++forwardDistance)
        if (crosses (k))
        {
            forward = k;
            break;
        }

    if (backward >= 0 && forward >= 0)
        return backwardDistance <= forwardDistance ? backward : forward;

    return backward >= 0 ? backward : forward;
}

double AudioDataPart::snap (double position)
{
    if (! std::isfinite (position))
        return Part::noSnap;

    // A restored position may lie anywhere; the frame index is taken only from the clamped value.
    const auto frame = (int) juce::jlimit (0.0, getLength(), position);
    const auto crossing = findZeroCrossing (frame);
    return crossing < 0 ? Part::noSnap : (double) crossing;
}

std::unique_ptr<juce::XmlElement> AudioDataPart::createXml()
{
    auto* b = getBuffer();

    if (b == nullptr || b->getNumChannels() == 0)
        return nullptr;

    // The block closes before the encoding: destroying the writer completes the WAV header, and
    // destroying its stream trims the memory block to the bytes written.
    juce::MemoryBlock wav;
    {
        juce::WavAudioFormat format;
        auto* out = new juce::MemoryOutputStream (wav, false);
        const auto bits =
            (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32)
                ? bitsPerSample
                : 24;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (out, sampleRate, (unsigned int) b->getNumChannels(), bits, {}, 0));

        if (writer == nullptr)
        {
            // The writer takes over the stream only when it is created, so a failure leaves it to
            // be deleted here.
            delete out;
            return nullptr;
        }

        AudioDataReader reader (*this);
        writer->writeFromAudioSource (reader, (int) reader.getTotalLength(), 2048);
    }

    auto element = std::make_unique<juce::XmlElement> ("wavedata");
    element->setAttribute ("uid", uid.toString());
    element->setAttribute ("name", getName());
    element->addTextElement (wav.toBase64Encoding());
    return element;
}
