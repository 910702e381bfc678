#pragma once

#include <juce_core/juce_core.h>

/** Digests of whole files, streamed in blocks so that no file is held in memory at once. */
class FileDigest
{
public:
    /** The lower-case hex MD5 of the file's bytes, as juce::MD5 gives it; empty when the file
        cannot be opened or read. */
    static juce::String md5 (const juce::File& file);

    /** The bytes read at a time. */
    static constexpr int blockSize = 1 << 20;
};
