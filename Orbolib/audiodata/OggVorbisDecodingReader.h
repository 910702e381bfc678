#pragma once

#include "DecodingReader.h"

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

/**
    Decodes an Ogg Vorbis stream through the system's vorbisfile, knowing where its data ends.
    The length is what the last page's position claims; a chained stream whose later links have
    fewer channels gives silence on the channels they lack.
*/
class OggVorbisDecodingReader : public DecodingReader
{
public:
    /** Reads the stream's headers; takes the stream over. */
    explicit OggVorbisDecodingReader (juce::InputStream* in);
    ~OggVorbisDecodingReader() override;

    /** True when vorbisfile accepted the stream's headers. */
    bool isOpen() const noexcept { return open; }

private:
    bool seekDecoder (juce::int64 frame) override;
    int decodeNext() override;

    static size_t readCallback (void* dest, size_t size, size_t count, void* self);
    static int seekCallback (void* self, ogg_int64_t offset, int whence);
    static long tellCallback (void* self);

    OggVorbis_File file{};
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (OggVorbisDecodingReader)
};
