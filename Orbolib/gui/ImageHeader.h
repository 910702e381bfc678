#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    Images from outside files. The pixel size a file claims is read from its header before any
    decoding, as decoders allocate what the header says and a small file can ask for gigabytes.
    The formats (PNG, JPEG, GIF) are told apart by content, not by the file name. Decoding goes
    through paths that survive damaged files, which JUCE's own loaders do not.
*/
struct ImageHeader
{
    /** Images larger than this on either side are not decoded. */
    static constexpr int maxSide = 8192;

    /** The size of the first image in the data, or nothing when the header is unknown or damaged.
        For GIF it is the larger of the screen and the first frame, as either is allocated. */
    static std::optional<juce::Rectangle<int>> readSize (const void* data, size_t size);

    /** Whether the header is readable and both sides are from 1 to maxSide. */
    static bool isDecodable (const void* data, size_t size);

    /** The decoded image (a GIF's first frame), or the empty image when the header is refused or
        the data is damaged; nothing is allocated by a claim above the limit. */
    static juce::Image decode (const void* data, size_t size);
};
