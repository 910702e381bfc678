#include "AudioFilePlayer.h"
#include "AudioFilePlayerGUI.h"
#include "AudioFormatManagerEx.h"

namespace
{
// The checked reader of a file the preview can play, or null.
std::unique_ptr<CheckedAudioFormatReader> openForPreview (const juce::File& file)
{
    auto reader = AudioFormatManagerEx::getInstance()->createReaderFor (file);

    // The voice buffers one second of the file, so a damaged rate would allocate by the claim.
    if (reader != nullptr && !(reader->sampleRate >= AudioFilePlayer::minimumFileRate &&
                               reader->sampleRate <= AudioFilePlayer::maximumFileRate))
        reader.reset();

    return reader;
}
} // namespace

AudioFilePlayer::AudioFilePlayer() = default;

AudioFilePlayer::~AudioFilePlayer()
{
    std::vector<AudioFilePlayerThread*> doomed;
    {
        const juce::ScopedLock sl (lock);
        doomed.assign (voices.rbegin(), voices.rend());
        doomed.insert (doomed.end(), finished.begin(), finished.end());
        voices.clear();
        finished.clear();
    }

    for (auto* voice : doomed)
        delete voice;
}

void AudioFilePlayer::prepare (int newBlockSize, double newSampleRate)
{
    const juce::ScopedLock sl (lock);
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
}

void AudioFilePlayer::setFile (const juce::File& file)
{
    if (file == currentFile)
        return;

    currentFile = file;
    publishedLength.store (getLength(), std::memory_order_release);
    sendChangeMessage();
}

void AudioFilePlayer::start (juce::int64 startSample, float gain)
{
    double rate = 0.0;
    int block = 0;
    {
        const juce::ScopedLock sl (lock);
        rate = sampleRate;
        block = blockSize;
    }

    if (rate <= 0.0)
        return;

    stop();
    deleteFinishedVoices();

    auto reader = openForPreview (currentFile);

    if (reader == nullptr)
        return;

    // The file may have changed since setFile read its length.
    publishedLength.store (reader->lengthInSamples, std::memory_order_release);

    // Built and prefilled outside the lock: the audio thread never waits for a prefill.
    auto* voice = new AudioFilePlayerThread (std::move (reader), *this, startSample, gain, block, rate);
    {
        const juce::ScopedLock sl (lock);

        // Every voice can end in the same block: the hand-off list then takes them all unallocated.
        finished.reserve (voices.size() + finished.size() + 1);
        voices.push_back (voice);
        publishVoices();
    }

    voice->startTimer (100);
    sendChangeMessage();
}

void AudioFilePlayer::stop()
{
    {
        const juce::ScopedLock sl (lock);

        if (voices.empty())
            return;

        voices.back()->stopPlaying();
    }

    sendChangeMessage();
}

bool AudioFilePlayer::isPlaying() const
{
    const juce::ScopedLock sl (lock);
    return !voices.empty();
}

juce::int64 AudioFilePlayer::getPosition() const
{
    const juce::ScopedLock sl (lock);
    return voices.empty() ? -1 : voices.back()->getPosition();
}

juce::int64 AudioFilePlayer::getLength() const
{
    if (auto reader = openForPreview (currentFile))
        return reader->lengthInSamples;

    return 0;
}

bool AudioFilePlayer::acceptsItem (TaggedItemBase& item)
{
    stop();
    return item.fileExists() && openForPreview (item.getFile()) != nullptr;
}

void AudioFilePlayer::handleItem (TaggedItemBase& item)
{
    if (!item.fileExists())
        return;

    setFile (item.getFile());
    start (0, 1.0f);
}

void AudioFilePlayer::renderNextBlock (juce::AudioBuffer<float>& buffer, bool flag)
{
    // audio thread
    buffer.clear();

    const juce::ScopedTryLock sl (lock);

    if (!sl.isLocked())
    {
        missedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (buffer.getNumChannels() < 2)
        return;

    const auto vol = (float)volume.getGain();
    bool anyEnded = false;

    // Newest first, so that a voice leaving the list does not disturb the visit of older ones.
    for (auto i = voices.size(); i-- > 0;)
    {
        auto* voice = voices[i];
        const auto missedBefore = voice->getMissedBlocks();
        const auto playing = voice->renderInto (buffer, flag, vol);
        missedBlocks.fetch_add (voice->getMissedBlocks() - missedBefore, std::memory_order_relaxed);

        if (!playing)
        {
            jassert (finished.size() < finished.capacity());
            voices.erase (voices.begin() + (std::ptrdiff_t)i);
            finished.push_back (voice);
            anyEnded = true;
        }
    }

    publishVoices();

    if (anyEnded)
        requestNotification();
}

void AudioFilePlayer::publishVoices() noexcept
{
    publishedPosition.store (voices.empty() ? -1 : voices.back()->getPosition(), std::memory_order_release);
    publishedPlaying.store (!voices.empty(), std::memory_order_release);
}

juce::Component* AudioFilePlayer::createUI()
{
    return new AudioFilePlayerGUI (this);
}

void AudioFilePlayer::deleteFinishedVoices()
{
    std::vector<AudioFilePlayerThread*> doomed;
    {
        const juce::ScopedLock sl (lock);
        doomed = finished;
        finished.clear(); // keeps its capacity for the audio thread
    }

    for (auto* voice : doomed)
        delete voice;
}
