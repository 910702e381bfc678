/*
 * Separates where a channel's samples are read and written (`data`) from the memory the channel
 * must free (`ownStorage`), so a channel can borrow outside memory and return without
 * reallocating. setSize points each channel in use back at its own storage, so pointChannel has to
 * follow it, not precede it. Within a block the order is resetCounts, writers filling channels and
 * calling markWritten, then clearUnwritten to silence the rest.
 */
#include "MultiClientAudioSampleBuffer.h"

#include <algorithm>
#include <cstring>

template <typename SampleType>
MultiClientAudioSampleBuffer<SampleType>::ChannelDescriptor::~ChannelDescriptor()
{
    // Frees the own storage only; `data` may point at outside memory, which stays with its owner.
    delete[] ownStorage;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::ChannelDescriptor::ensureCapacity (int n)
{
    if (capacity >= n)
        return;

    // The fields are emptied before allocating, so a throwing new leaves null for the destructor
    // instead of a freed pointer. `data` is not updated here, which is why setSize calls
    // useOwnStorage next.
    delete[] ownStorage;
    ownStorage = nullptr;
    capacity = 0;
    ownStorage = new SampleType[(size_t)n];
    capacity = n;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::ChannelDescriptor::useOwnStorage (int n) noexcept
{
    data = ownStorage;
    // With a capacity of 512, asking for 1024 gives length 512 and lastIndex 511.
    length = std::min (n, capacity);
    lastIndex = (float)(length - 1);
}

template <typename SampleType> MultiClientAudioSampleBuffer<SampleType>::MultiClientAudioSampleBuffer()
{
    // numChannels starts at 1, so one descriptor must exist from the start.
    addDescriptorsUpTo (1);
}

template <typename SampleType> MultiClientAudioSampleBuffer<SampleType>::~MultiClientAudioSampleBuffer()
{
    delete[] channelPointers;

    for (auto i = descriptors.size(); i-- > 0;)
        delete descriptors[i];
}

template <typename SampleType> void MultiClientAudioSampleBuffer<SampleType>::addDescriptorsUpTo (int count)
{
    while ((int)descriptors.size() < count)
    {
        // Reserving first means push_back cannot throw and leak the new descriptor.
        descriptors.reserve ((size_t)count);
        descriptors.push_back (new ChannelDescriptor());
    }
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::reserveChannelPointers (int count)
{
    if (channelPointerCapacity >= count)
        return;

    delete[] channelPointers;
    channelPointers = nullptr;
    channelPointerCapacity = 0;
    channelPointers = new SampleType*[(size_t)count];
    channelPointerCapacity = count;
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::setSize (int newNumChannels, int newNumSamples)
{
    newNumChannels = std::max (0, newNumChannels);
    newNumSamples = std::max (0, newNumSamples);

    // Going from 8 channels to 2 keeps all 8 descriptors and their storage for later.
    addDescriptorsUpTo (newNumChannels);
    numChannels = newNumChannels;
    numSamples = newNumSamples;

    for (int i = numChannels; --i >= 0;)
    {
        auto& d = *descriptors[(size_t)i];
        d.ensureCapacity (newNumSamples);
        d.useOwnStorage (newNumSamples);
    }
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::prepare (int newNumChannels, int newNumSamples)
{
    setSize (newNumChannels, newNumSamples);
    reserveChannelPointers (std::max (1, numChannels));
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::pointChannel (int i, SampleType* memory, int n) noexcept
{
    auto& d = *descriptors[(size_t)i];
    d.data = memory;
    d.length = n;
    d.lastIndex = (float)(n - 1);
}

template <typename SampleType>
void MultiClientAudioSampleBuffer<SampleType>::pointChannelToOwnStorage (int i, int n) noexcept
{
    descriptors[(size_t)i]->useOwnStorage (n);
}

template <typename SampleType> SampleType** MultiClientAudioSampleBuffer<SampleType>::getChannelPointers()
{
    reserveChannelPointers (numChannels);

    // Refilled on each call, because setSize and pointChannel change the data pointers.
    for (int i = numChannels; --i >= 0;)
        channelPointers[i] = descriptors[(size_t)i]->data;

    return channelPointers;
}

template <typename SampleType> void MultiClientAudioSampleBuffer<SampleType>::resetCounts() noexcept
{
    for (int i = 0; i < numChannels; ++i)
    {
        descriptors[(size_t)i]->writtenCount = 0;
        descriptors[(size_t)i]->secondCount = 0;
    }
}

template <typename SampleType> void MultiClientAudioSampleBuffer<SampleType>::clearUnwritten() noexcept
{
    for (int i = numChannels; --i >= 0;)
    {
        auto& d = *descriptors[(size_t)i];

        // This also zeroes outside memory a channel points at; null or empty channels are skipped.
        if (d.writtenCount == 0 && d.length > 0 && d.data != nullptr)
            std::memset (d.data, 0, sizeof (SampleType) * (size_t)d.length);
    }
}

template class MultiClientAudioSampleBuffer<float>;
