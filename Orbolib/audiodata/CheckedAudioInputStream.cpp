/*
 * Presents two joined pieces as one stream: header bytes held in memory, then a window of the
 * source. The position counts within the joined stream, and read turns it into a header offset or
 * a source position. Seeking moves only that position; the source itself is sought when read needs
 * it.
 */
#include "CheckedAudioInputStream.h"

CheckedAudioInputStream::CheckedAudioInputStream (std::unique_ptr<juce::InputStream> sourceToUse)
    : source (std::move (sourceToUse))
{
    jassert (source != nullptr);
    // A negative length, JUCE's answer for unknown, becomes 0, so such a stream is exhausted from
    // the start.
    totalLength = juce::jmax ((juce::int64) 0, source->getTotalLength());
}

CheckedAudioInputStream::CheckedAudioInputStream (std::unique_ptr<juce::InputStream> sourceToUse,
                                                  juce::MemoryBlock headerToUse, juce::int64 start,
                                                  juce::int64 numDataBytes)
    : source (std::move (sourceToUse))
    , header (std::move (headerToUse))
    , dataStart (start)
{
    jassert (source != nullptr && start >= 0 && numDataBytes >= 0);
    totalLength = (juce::int64) header.getSize() + numDataBytes;
}

juce::int64 CheckedAudioInputStream::getTotalLength()
{
    return totalLength;
}

bool CheckedAudioInputStream::isExhausted()
{
    return position >= totalLength;
}

int CheckedAudioInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    const auto wanted = (int) juce::jmin ((juce::int64) maxBytesToRead, totalLength - position);
    int done = 0;

    const auto headerSize = (juce::int64) header.getSize();

    if (position < headerSize && wanted > 0)
    {
        const auto n = (int) juce::jmin ((juce::int64) wanted, headerSize - position);
        std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) n);
        done += n;
        position += n;
    }

    if (done < wanted)
    {
        // With a 44-byte header and dataStart 100, a read of 10 at position 40 takes 4 header
        // bytes, then 6 from source position 100.
        const auto sourcePosition = dataStart + (position - headerSize);

        if (source->getPosition() == sourcePosition || source->setPosition (sourcePosition))
        {
            const auto n = source->read (dest + done, wanted - done);

            if (n > 0)
            {
                done += n;
                position += n;
            }
        }
    }

    return done;
}

juce::int64 CheckedAudioInputStream::getPosition()
{
    return position;
}

bool CheckedAudioInputStream::setPosition (juce::int64 newPosition)
{
    // Clamped rather than refused: 500 in a 300-byte stream becomes 300, and the call still
    // succeeds.
    position = juce::jlimit ((juce::int64) 0, totalLength, newPosition);
    return true;
}
