#pragma once

#include "AudioDataOverviewImage.h"
#include "AudioFilePlayerThread.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/TaggedItemHandler.h"
#include "Orbolib/core/TunParameter.h"

#include <atomic>
#include <vector>

/**
    Plays an audio file straight from disk so that it can be heard before it is used: a volume, a
    tuning, resampling to the output rate, and a 10 ms fade of the previous file when a new one
    starts. The audio thread pulls it once per block with renderNextBlock.

    The audio thread never waits here: it takes the lock only when it is free, never reads the
    file, prefills, destroys or allocates; what it cannot get comes out silent and is counted. A
    voice that has ended is moved into a hand-off list kept large enough for every voice, and the
    message thread deletes it.
*/
class AudioFilePlayer : public TaggedItemHandler, private AsyncNotifier::Receiver
{
public:
    /** The range of file sample rates the player reads; others are damaged headers. */
    static constexpr double minimumFileRate = 1.0;
    static constexpr double maximumFileRate = 768000.0;

    AudioFilePlayer();

    /** Deletes the voices, newest first. */
    ~AudioFilePlayer() override;

    /** Stores the output block size and rate; voices already playing keep the rate they were made with. */
    void prepare (int blockSize, double sampleRate);

    /** Makes the file current (a change message when it differs); does not play. */
    void setFile (const juce::File& file);
    const juce::File& getFile() const noexcept { return currentFile; }

    /** Fades the newest voice out and plays the current file from the start sample at the gain
        (nothing before prepare; the old voice fades on when the file cannot be read). */
    void start (juce::int64 startSample, float gain);
    void startAt (juce::int64 startSample) { start (startSample, 1.0f); }

    /** Fades the newest voice out; a change message. */
    void stop();

    /** Whether any voice exists, fading ones too. */
    bool isPlaying() const;

    /** The newest voice's read position in file samples, or -1 without voices. */
    juce::int64 getPosition() const;

    /** The current file's length in samples; 0 when it does not exist or cannot be read. */
    juce::int64 getLength() const;

    /** Published for views, which must not take the lock or open the file: whether any voice
        exists, the newest voice's read position (-1 without voices) and the current file's length
        as setFile read it. Any thread, never blocks. */
    bool isPlayingNow() const noexcept { return publishedPlaying.load (std::memory_order_acquire); }
    juce::int64 getPlayPosition() const noexcept
    {
        return publishedPosition.load (std::memory_order_acquire);
    }
    juce::int64 getFileLength() const noexcept { return publishedLength.load (std::memory_order_acquire); }

    /** Stops the preview first; then whether the item's file exists and a format reads it. */
    bool acceptsItem (TaggedItemBase& item);

    /** Plays the item's file from its start when it exists; a missing file does nothing. */
    void handleItem (TaggedItemBase& item);

    /** The strip of play button, "vol", tune and waveform; the caller owns it. */
    juce::Component* createUI() override;

    bool canHandleTaggedItem (TaggedItemBase& item) override { return acceptsItem (item); }
    void taggedItemHandled (TaggedItemBase& item) override { handleItem (item); }

    /** Replaces the buffer's content (at least two channels) with the voices; audio thread. When
        the message thread holds the lock, the block is silent. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, bool);

    /** How often a block, or a voice's part of one, came out silent because the lock was taken or
        the voice's thread had not read that far yet; any thread. */
    int getMissedBlocks() const noexcept { return missedBlocks.load (std::memory_order_relaxed); }

    /** Deletes the voices that have ended; message thread (the notifier calls it). */
    void deleteFinishedVoices();

    DBParameter& getVolume() noexcept { return volume; }
    TunParameter& getTune() noexcept { return tune; }
    AudioDataOverviewImage& getOverviewImage() noexcept { return overview; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The voices, oldest first (for inspection; hold the lock while reading). */
    const std::vector<AudioFilePlayerThread*>& getVoices() const noexcept { return voices; }
    juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    void handleNotification() override { deleteFinishedVoices(); }

    // Call with the lock held.
    void publishVoices() noexcept;

    DBParameter volume{"vol", -48.0, 12.0, -6.0};
    TunParameter tune;
    double sampleRate = 0.0;
    int blockSize = 0;
    mutable juce::CriticalSection lock;
    juce::File currentFile;
    AudioDataOverviewImage overview;
    std::vector<AudioFilePlayerThread*> voices;   // owned; oldest first
    std::vector<AudioFilePlayerThread*> finished; // owned; capacity kept >= every voice
    std::atomic<int> missedBlocks{0};
    std::atomic<bool> publishedPlaying{false};
    std::atomic<juce::int64> publishedPosition{-1};
    std::atomic<juce::int64> publishedLength{0};

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioFilePlayer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayer)
};
