/*
 * Reads the size an image claims, then decodes it to a JUCE image in a second pass over the same
 * bytes. decode first asks isDecodable, for which readSize tries the PNG, JPEG and GIF header
 * readers in turn, and goes on to the decoder for the format found. The header readers and the GIF
 * decoder share Bytes, where a read past the end gives -1. The decoders check the size again, as
 * they find it themselves, before allocating pixels. Refused or unreadable data ends in an empty
 * optional or an empty image.
 */
#include "ImageHeader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace
{
/** Bounds-checked reads over the file's bytes. */
struct Bytes
{
    const juce::uint8* data;
    size_t size;
    size_t pos = 0;

    // Compares n with the bytes left instead of pos + n with size, so that a huge n cannot wrap
    // around.
    bool has (size_t n) const { return pos <= size && size - pos >= n; }
    int byte() { return has (1) ? data[pos++] : -1; }

    bool skip (size_t n)
    {
        if (!has (n))
            return false;
        pos += n;
        return true;
    }

    // pos moves first, hence the offsets -2 and -1. The bytes 0x01 0x02 give 258 here and 513 in
    // little-endian order; a short read gives -1 and leaves pos where it was.
    int bigEndian16() { return has (2) ? (pos += 2, (data[pos - 2] << 8) | data[pos - 1]) : -1; }
    int littleEndian16() { return has (2) ? (pos += 2, data[pos - 2] | (data[pos - 1] << 8)) : -1; }

    juce::int64 bigEndian32()
    {
        if (!has (4))
            return -1;
        juce::int64 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | data[pos++];
        return v;
    }
};

std::optional<juce::Rectangle<int>> sizeOf (juce::int64 w, juce::int64 h)
{
    if (w < 0 || h < 0)
        return std::nullopt;

    // Claims beyond int are clamped so that the caller still sees them as too large.
    const auto clamp = [] (juce::int64 v) { return (int)juce::jmin<juce::int64> (v, 0x7fffffff); };
    return juce::Rectangle<int> (clamp (w), clamp (h));
}

std::optional<juce::Rectangle<int>> readPng (Bytes& b)
{
    static const juce::uint8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!b.has (8) || memcmp (b.data, signature, 8) != 0)
        return std::nullopt;

    b.skip (8);
    if (b.bigEndian32() < 13 || !b.has (4) || memcmp (b.data + b.pos, "IHDR", 4) != 0)
        return std::nullopt;

    b.skip (4);
    const auto w = b.bigEndian32();
    const auto h = b.bigEndian32();
    return sizeOf (w, h);
}

std::optional<juce::Rectangle<int>> readJpeg (Bytes& b)
{
    if (b.byte() != 0xff || b.byte() != 0xd8)
        return std::nullopt;

    for (;;)
    {
        int marker = b.byte();
        if (marker != 0xff)
            return std::nullopt;

        // Extra 0xff bytes may pad a marker, and the first other byte names it. The -1 at the end
        // of the data leaves this loop too.
        while (marker == 0xff)
            marker = b.byte();

        if (marker < 0 || marker == 0xd9 || marker == 0xda)
            return std::nullopt; // end of image or scan data before any frame header

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // markers without a length

        // The length counts its own two bytes, so a segment of length 16 has 14 more to skip.
        // Below 2 that subtraction would turn negative and then huge as a size_t.
        const int length = b.bigEndian16();
        if (length < 2)
            return std::nullopt;

        const bool isFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            // Two length bytes, one of precision and two each for height and width make 7. Height
            // comes before width.
            if (length < 7 || b.byte() < 0)
                return std::nullopt;

            const int h = b.bigEndian16();
            const int w = b.bigEndian16();
            return h < 0 || w < 0 ? std::nullopt : sizeOf (w, h);
        }

        if (!b.skip ((size_t)(length - 2)))
            return std::nullopt;
    }
}

/** One GIF data block; its length, or -1 when the bytes end inside it. */
int gifBlock (Bytes& b)
{
    const int n = b.byte();
    if (n < 0 || !b.skip ((size_t)n))
        return -1;
    return n;
}

std::optional<juce::Rectangle<int>> readGif (Bytes& b)
{
    if (!b.has (6) || (memcmp (b.data, "GIF87a", 6) != 0 && memcmp (b.data, "GIF89a", 6) != 0))
        return std::nullopt;

    b.skip (6);
    const int screenW = b.littleEndian16();
    const int screenH = b.littleEndian16();
    const int flags = b.byte();
    // A failed two-byte read does not move pos, so the next one fails as well and the check of
    // screenH covers screenW. A single leftover byte could still be read as flags, so screenH
    // needs its own check.
    if (screenH < 0 || flags < 0 || !b.skip (2))
        return std::nullopt;

    // The low three bits give the table size: 7 means 2 << 7 = 256 colours of 3 bytes, 768 bytes
    // to skip.
    if ((flags & 0x80) != 0 && !b.skip ((size_t)(3 * (2 << (flags & 7)))))
        return std::nullopt;

    // The same walk as JUCE's decoder to the first frame, whose size it allocates.
    for (;;)
    {
        const int c = b.byte();
        if (c < 0 || c == ';')
            return std::nullopt;

        if (c == '!')
        {
            if (b.byte() < 0)
                return std::nullopt;

            int n;
            do
                n = gifBlock (b);
            while (n > 0);

            if (n < 0)
                return std::nullopt;
            continue;
        }

        if (c != ',')
            continue;

        if (!b.skip (4))
            return std::nullopt;

        const int w = b.littleEndian16();
        const int h = b.littleEndian16();
        if (h < 0)
            return std::nullopt;

        // JUCE's decoder writes a frame of zero width or height out of its image, and shifts by a
        // code size of up to 255 bits: such frames count as unreadable.
        const int frameFlags = b.byte();
        if (frameFlags < 0 || w == 0 || h == 0)
            return std::nullopt;

        if ((frameFlags & 0x80) != 0 && !b.skip ((size_t)(3 * (2 << (frameFlags & 7)))))
            return std::nullopt;

        const int codeSize = b.byte();
        if (codeSize < 2 || codeSize > 8)
            return std::nullopt;

        // Each side is taken on its own: a 640 x 10 screen with a 20 x 480 frame gives 640 x 480.
        return sizeOf (juce::jmax (w, screenW), juce::jmax (h, screenH));
    }
}
} // namespace

std::optional<juce::Rectangle<int>> ImageHeader::readSize (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    for (auto* reader : {readPng, readJpeg, readGif})
    {
        // Each reader starts on fresh Bytes, as one that gave up may have moved pos.
        Bytes bytes{static_cast<const juce::uint8*> (data), size};
        if (auto found = reader (bytes))
            return found;
    }

    return std::nullopt;
}

bool ImageHeader::isDecodable (const void* data, size_t size)
{
    const auto found = readSize (data, size);
    return found.has_value() && found->getWidth() >= 1 && found->getHeight() >= 1 &&
           found->getWidth() <= maxSide && found->getHeight() <= maxSide;
}

namespace
{
bool isWithinLimit (size_t w, size_t h)
{
    return w >= 1 && h >= 1 && w <= (size_t)ImageHeader::maxSide && h <= (size_t)ImageHeader::maxSide;
}

// JUCE's PNG and JPEG loaders, built against the system's libraries, jump into a dead frame (PNG)
// or return from the fatal-error hook (JPEG) on a damaged file, which crashes. So those two are
// decoded here with the libraries' own safe error paths.
juce::Image decodePng (const void* data, size_t size)
{
    png_image png;
    std::memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;

    if (!png_image_begin_read_from_memory (&png, data, size) || !isWithinLimit (png.width, png.height))
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA;
    // PNG_IMAGE_SIZE depends on the format, which must be set before this line. At the limit of
    // 8192 x 8192 with 4 bytes a pixel the buffer takes 256 MiB.
    juce::HeapBlock<juce::uint8> pixels (PNG_IMAGE_SIZE (png));

    if (!png_image_finish_read (&png, nullptr, pixels.get(), 0, nullptr))
    {
        png_image_free (&png);
        return {};
    }

    const int w = (int)png.width, h = (int)png.height;
    juce::Image image (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* src = pixels.get() + ((size_t)y * (size_t)w + (size_t)x) * 4;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y));
            pixel->setARGB (src[3], src[2], src[1], src[0]);
            // libpng delivers colours not multiplied by alpha, while JUCE's ARGB pixels hold them
            // premultiplied.
            pixel->premultiply();
        }

    return image;
}

struct JpegFailure
{
    // Must stay the first member: jumpOnFailure casts the address of the manager back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Volatile because it is set after setjmp and read after longjmp, where an ordinary local
    // changed in between has no defined value.
    unsigned char* volatile pixels; // kept here, so that a failure can free it
};

void jumpOnFailure (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegFailure*> (info->err)->jump, 1);
}

void stayQuiet (j_common_ptr) {}
void stayQuietAbout (j_common_ptr, int) {}

/** Plain C on purpose: nothing with a destructor lives between setjmp and longjmp. The RGB bytes
    (malloc'd, the caller frees them), or null. */
unsigned char* decodeJpegRgb (const unsigned char* data, size_t size, int& width, int& height)
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    failure.pixels = nullptr;
    info.err = jpeg_std_error (&failure.manager);
    failure.manager.error_exit = jumpOnFailure;
    failure.manager.output_message = stayQuiet;
    failure.manager.emit_message = stayQuietAbout;

    // Has to come before the first libjpeg call, as a fatal error in any of the calls below
    // returns to this point. pixels is null until the malloc, so the free does nothing for an
    // earlier failure.
    if (setjmp (failure.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        std::free (failure.pixels);
        return nullptr;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, data, (unsigned long)size);

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK ||
        !isWithinLimit (info.image_width, info.image_height))
    {
        jpeg_destroy_decompress (&info);
        return nullptr;
    }

    // Must stand between the header read, which sets a default, and the start of decoding, which
    // uses it. A source libjpeg cannot convert to RGB, such as CMYK, ends in the failure jump.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);

    if (info.output_components != 3 || !isWithinLimit (info.output_width, info.output_height))
    {
        jpeg_destroy_decompress (&info);
        return nullptr;
    }

    const size_t stride = (size_t)info.output_width * 3;
    failure.pixels = static_cast<unsigned char*> (std::malloc (stride * info.output_height));
    if (failure.pixels == nullptr)
    {
        jpeg_destroy_decompress (&info);
        return nullptr;
    }

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = failure.pixels + stride * info.output_scanline;
        jpeg_read_scanlines (&info, &row, 1);
    }

    width = (int)info.output_width;
    height = (int)info.output_height;
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return failure.pixels;
}

/** Skips GIF data sub-blocks up to their terminator; false when the bytes end first. */
bool skipGifBlocks (Bytes& b)
{
    for (;;)
    {
        const int n = gifBlock (b);
        if (n <= 0)
            return n == 0;
    }
}

/** The LZW codes of a GIF frame, least significant bit first. */
struct GifBits
{
    const juce::MemoryBlock& bytes;
    size_t bit = 0;

    int read (int count)
    {
        // A code that does not fit whole into the remaining bits counts as the end of the stream.
        if (bit + (size_t)count > bytes.getSize() * 8)
            return -1;

        int value = 0;
        // Codes may cross byte borders: with 3-bit codes, 0x8c 0x2d starts with 4, 1 and 6, the
        // last made of the top two bits of the first byte and the lowest bit of the second.
        for (int j = 0; j < count; ++j, ++bit)
            value |= ((static_cast<const juce::uint8*> (bytes.getData())[bit >> 3] >> (bit & 7)) & 1) << j;
        return value;
    }
};

/** The palette indices of a frame in stream order; a damaged stream ends the pixels early. */
std::vector<juce::uint8> decodeGifIndices (const juce::MemoryBlock& data, int minCodeSize, size_t numPixels)
{
    constexpr int maxCodes = 4096;
    std::vector<juce::uint16> prefix (maxCodes);
    std::vector<juce::uint8> suffix (maxCodes), first (maxCodes), string;
    std::vector<juce::uint8> out;
    out.reserve (numPixels);

    // Codes below clear are single palette indices. With a minimum size of 2 these are 0 to 3,
    // clear is 4, end is 5 and the first string added to the table gets code 6.
    const int clear = 1 << minCodeSize, end = clear + 1;
    for (int i = 0; i < clear; ++i)
        suffix[(size_t)i] = first[(size_t)i] = (juce::uint8)i;

    GifBits bits{data};
    int codeSize = minCodeSize + 1, next = clear + 2, previous = -1;

    while (out.size() < numPixels)
    {
        const int code = bits.read (codeSize);
        if (code < 0 || code == end)
            break;

        if (code == clear)
        {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }

        if (previous < 0)
        {
            if (code >= clear)
                break;
            out.push_back ((juce::uint8)code);
            previous = code;
            continue;
        }

        if (code > next)
            break;

        // The string of the code, or for the one code not yet in the table, the previous string
        // followed by its own first byte.
        const int start = code < next ? code : previous;
        string.clear();
        // Each entry's prefix is a lower code, so the walk runs from the last index of the string
        // back to a single index; the result is then reversed.
        for (int c = start; string.size() <= (size_t)maxCodes; c = prefix[(size_t)c])
        {
            string.push_back (suffix[(size_t)c]);
            if (c < clear)
                break;
        }
        std::reverse (string.begin(), string.end());
        // With a minimum size of 2, take the codes 4, 1, 6. Code 1 writes index 1; 6 is then the
        // entry about to be made, so the string {1} gains its own first index and 1, 1 is written.
        if (code == next)
            string.push_back (first[(size_t)previous]);

        if (next < maxCodes)
        {
            prefix[(size_t)next] = (juce::uint16)previous;
            suffix[(size_t)next] = string.front();
            first[(size_t)next] = first[(size_t)previous];
            ++next;
            // Codes widen as soon as next no longer fits: from 3 to 4 bits when it reaches 8. At
            // 12 bits the width stays, and a full table goes on in use until a clear code.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        for (auto index : string)
            if (out.size() < numPixels)
                out.push_back (index);

        previous = code;
    }

    return out;
}

// JUCE's GIF decoder overruns its buffers on damaged files (its code stack, a frame of zero
// width), so the first frame is decoded here, within bounds everywhere.
juce::Image decodeGif (const void* data, size_t size)
{
    Bytes b{static_cast<const juce::uint8*> (data), size};
    // Steps over the signature and the screen size. Results are not checked here because decode
    // has already had readGif walk the same bytes up to the first frame.
    b.skip (6);
    b.skip (4);
    const int screenFlags = b.byte();
    b.skip (2);

    juce::PixelARGB palette[256];
    for (auto& p : palette)
        p.setARGB (0, 0, 0, 0);
    const auto readPalette = [&] (int flags)
    {
        const int count = 2 << (flags & 7);
        for (int i = 0; i < count; ++i)
        {
            const int r = b.byte(), g = b.byte(), bl = b.byte();
            if (bl < 0)
                return false;
            palette[i].setARGB (255, (juce::uint8)r, (juce::uint8)g, (juce::uint8)bl);
        }
        return true;
    };

    if ((screenFlags & 0x80) != 0 && !readPalette (screenFlags))
        return {};

    int transparent = -1;

    for (;;)
    {
        const int c = b.byte();
        if (c < 0 || c == ';')
            return {};

        if (c == '!')
        {
            const int type = b.byte();
            // Looks ahead without moving pos, so that skipGifBlocks still meets this block from
            // its length byte on. After the length come the flags, two delay bytes and the
            // transparent index, whose use bit 0 of the flags switches on.
            if (type == 0xf9 && b.has (5) && b.data[b.pos] >= 4)
            {
                if ((b.data[b.pos + 1] & 1) != 0)
                    transparent = b.data[b.pos + 4];
            }
            if (type < 0 || !skipGifBlocks (b))
                return {};
            continue;
        }

        if (c != ',')
            continue;

        b.skip (4);
        const int w = b.littleEndian16(), h = b.littleEndian16(), flags = b.byte();
        if (flags < 0 || !isWithinLimit ((size_t)juce::jmax (0, w), (size_t)juce::jmax (0, h)))
            return {};

        if ((flags & 0x80) != 0 && !readPalette (flags))
            return {};

        const int minCodeSize = b.byte();
        if (minCodeSize < 2 || minCodeSize > 8)
            return {};

        juce::MemoryBlock stream;
        // Codes may run across sub-block borders, so the blocks are joined into one stream first.
        // A last block cut short is left out.
        for (int n; (n = b.byte()) > 0 && b.has ((size_t)n); b.skip ((size_t)n))
            stream.append (b.data + b.pos, (size_t)n);

        const auto indices = decodeGifIndices (stream, minCodeSize, (size_t)w * (size_t)h);

        // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then the odd
        // ones.
        std::vector<int> rows;
        // For a height of 10 the rows come in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        if ((flags & 0x40) != 0)
        {
            const std::pair<int, int> passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            for (auto [from, step] : passes)
                for (int y = from; y < h; y += step)
                    rows.push_back (y);
        }
        else
        {
            for (int y = 0; y < h; ++y)
                rows.push_back (y);
        }

        // Cleared to transparent, as pixels with the transparent index are skipped below and a
        // damaged stream may leave the last rows unwritten.
        juce::Image image (juce::Image::ARGB, w, h, true);
        const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);

        for (size_t i = 0; i < indices.size(); ++i)
        {
            // There are at most w * h indices, which keeps the row lookup in range. With w = 4,
            // index 9 is column 1 of the third stored row.
            const int x = (int)(i % (size_t)w), y = rows[i / (size_t)w];
            if (indices[i] == transparent)
                continue;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y));
            pixel->set (palette[indices[i]]);
        }

        return image;
    }
}

juce::Image decodeJpeg (const void* data, size_t size)
{
    int w = 0, h = 0;
    auto* rgb = decodeJpegRgb (static_cast<const unsigned char*> (data), size, w, h);
    if (rgb == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, w, h, false);
    {
        const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* src = rgb + ((size_t)y * (size_t)w + (size_t)x) * 3;
                reinterpret_cast<juce::PixelRGB*> (dest.getPixelPointer (x, y))
                    ->setARGB (255, src[0], src[1], src[2]);
            }
    }

    std::free (rgb);
    return image;
}
} // namespace

juce::Image ImageHeader::decode (const void* data, size_t size)
{
    if (!isDecodable (data, size))
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    // One byte is enough to choose by, as isDecodable has matched a signature, and it has also
    // refused null and empty data.
    if (bytes[0] == 0x89)
        return decodePng (data, size);

    if (bytes[0] == 0xff)
        return decodeJpeg (data, size);

    return decodeGif (data, size);
}
