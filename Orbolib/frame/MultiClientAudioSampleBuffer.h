#pragma once

#include <cstddef>
#include <vector>

/**
    A block of audio channels shared by several writers and readers. Each channel either holds its
    own storage or points at memory somebody else owns (the host's channels, say), and counts the
    writers that filled it in the current block, so readers tell filled channels from silent ones
    without clearing anything in advance.

    Every operation runs on the thread that owns the block; none locks. Storage grows when a larger
    block arrives and never shrinks; descriptors are only ever added.
*/
template <typename SampleType> class MultiClientAudioSampleBuffer
{
public:
    /** One channel: where its samples are, how many, and whether anybody wrote them this block. */
    struct ChannelDescriptor
    {
        ChannelDescriptor() = default;
        ~ChannelDescriptor();

        /** Length − 1 as a float; −1 for an empty channel. */
        float lastIndex = -1.0f;
        int length = 0;
        SampleType* data = nullptr;
        int capacity = 0;
        SampleType* ownStorage = nullptr;
        int writtenCount = 0;
        /** Reset with the written count; read by no routing operation. */
        int secondCount = 0;

        /** Makes the own storage hold at least n samples; the old samples are not kept. */
        void ensureCapacity (int n);
        /** Points data back at the own storage, at the smaller of n and the capacity. */
        void useOwnStorage (int n) noexcept;

        ChannelDescriptor (const ChannelDescriptor&) = delete;
        ChannelDescriptor& operator= (const ChannelDescriptor&) = delete;
    };

    MultiClientAudioSampleBuffer();
    virtual ~MultiClientAudioSampleBuffer();

    /** Sets the number of channels and samples; storage only grows, and each channel then uses its own
     * storage. */
    void setSize (int numChannels, int numSamples);

    /** Like setSize, and also reserves the channel-pointer array, so later blocks of at most this size
        allocate nothing. */
    void prepare (int numChannels, int numSamples);

    /** Points channel i at outside memory for n samples; the own storage stays as it was. */
    void pointChannel (int i, SampleType* memory, int numSamples) noexcept;

    /** Points channel i back at its own storage (length = the smaller of n and its capacity). */
    void pointChannelToOwnStorage (int i, int numSamples) noexcept;

    /** Counts one more writer for channel i. */
    void markWritten (int i) noexcept { descriptors[(std::size_t)i]->writtenCount++; }
    bool isWritten (int i) const noexcept { return descriptors[(std::size_t)i]->writtenCount > 0; }

    /** Returns the data pointers of the channels in use, so a juce::AudioBuffer can refer to them in place.
     */
    SampleType** getChannelPointers();

    /** Zeroes the written and second counts of the channels in use. */
    void resetCounts() noexcept;

    /** Fills every channel in use that nobody wrote (and that has samples) with zeros. */
    void clearUnwritten() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }
    /** Descriptors in the list; at least the number of channels. */
    int getNumDescriptors() const noexcept { return (int)descriptors.size(); }
    int getChannelPointerCapacity() const noexcept { return channelPointerCapacity; }

    ChannelDescriptor& getDescriptor (int i) noexcept { return *descriptors[(std::size_t)i]; }
    const ChannelDescriptor& getDescriptor (int i) const noexcept { return *descriptors[(std::size_t)i]; }
    SampleType* getChannelData (int i) noexcept { return descriptors[(std::size_t)i]->data; }
    const SampleType* getChannelData (int i) const noexcept { return descriptors[(std::size_t)i]->data; }
    int getChannelLength (int i) const noexcept { return descriptors[(std::size_t)i]->length; }

    MultiClientAudioSampleBuffer (const MultiClientAudioSampleBuffer&) = delete;
    MultiClientAudioSampleBuffer& operator= (const MultiClientAudioSampleBuffer&) = delete;

private:
    void addDescriptorsUpTo (int count);
    void reserveChannelPointers (int count);

    SampleType** channelPointers = nullptr;
    int channelPointerCapacity = 0;
    int reservedField = 0;
    int numSamples = 0;
    int numChannels = 1;
    std::vector<ChannelDescriptor*> descriptors;
};

extern template class MultiClientAudioSampleBuffer<float>;
