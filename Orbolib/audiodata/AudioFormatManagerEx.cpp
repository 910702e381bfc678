/*
 * Registers the audio formats and turns a path or a stream into a checked reader, or into a whole
 * decoded file in memory. Both createReaderFor overloads pick a format by extension and hand the
 * stream to openWith, which checks a WAV or AIFF header before JUCE parses it and checks the
 * fields of other readers once they are open. loadFile copies such a reader block by block into a
 * padded buffer, within the decoded-size ceiling. That ceiling and the file-chooser hook are
 * static state shared by the whole process.
 */
#include "AudioFormatManagerEx.h"
#include "AudioFileHeaderCheck.h"
#include "CheckedAudioInputStream.h"
#include "CoreAudioFormatStandIn.h"
#include "FlacDecodingReader.h"
#include "OggVorbisDecodingReader.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstring>
#include <utility>

namespace
{
AudioFormatManagerEx::FileChooserHook& fileChooserHook()
{
    static AudioFormatManagerEx::FileChooserHook hook;
    return hook;
}

juce::File browseNatively (const juce::String& title, const juce::File& start, const juce::String& wildcard)
{
    juce::FileChooser chooser (title, start, wildcard);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

// Decoders never get more room up front than this; the buffer grows as frames arrive.
constexpr int initialDecodeCapacity = 1 << 16;

constexpr juce::int64 bytesPerDecodedSample = (juce::int64) sizeof (float);
} // namespace

AudioFormatManagerEx::AudioFormatManagerEx()
{
    // registerFormat takes ownership of each object, and the flag makes WAV the default format.
    // The order matters: both createReaderFor overloads walk the formats in the order of
    // registration.
    registerFormat (new juce::WavAudioFormat(), true);
    registerFormat (new juce::AiffAudioFormat(), false);
    registerFormat (new juce::FlacAudioFormat(), false);
    registerFormat (new juce::OggVorbisAudioFormat(), false);
    registerFormat (new CoreAudioFormatStandIn(), false);
}

AudioFormatManagerEx::~AudioFormatManagerEx()
{
    // The singleton pointer has to be cleared when the object dies, or getInstance would hand out
    // a deleted registry.
    clearSingletonInstance();
}

JUCE_IMPLEMENT_SINGLETON (AudioFormatManagerEx)

std::atomic<juce::int64> AudioFormatManagerEx::decodedSizeLimit{defaultDecodedSizeLimit};

juce::int64 AudioFormatManagerEx::setDecodedSizeLimit (juce::int64 bytes)
{
    // A negative size becomes 0, which leaves room for no frame. The exchange is one atomic step,
    // so the returned value is exactly the one replaced.
    return decodedSizeLimit.exchange (juce::jmax ((juce::int64) 0, bytes));
}

juce::int64 AudioFormatManagerEx::getDecodedSizeLimit()
{
    return decodedSizeLimit.load();
}

juce::int64 AudioFormatManagerEx::getFrameLimit (int numChannels)
{
    // With the default of 1 GiB, stereo gets 1073741824 / (4 x 2) = 134217728 frames. A channel
    // count of 0 is treated as 1 to avoid dividing by zero.
    return juce::jmin (maxFrames,
                       getDecodedSizeLimit() / (bytesPerDecodedSample * juce::jmax (1, numChannels)));
}

juce::String AudioFormatManagerEx::describeTooLong (int numChannels)
{
    return "it is too long to load: more than " + juce::String (getFrameLimit (numChannels)) + " frames of " +
           juce::String (numChannels) + " channels, the most that " +
           juce::File::descriptionOfSizeInBytes (getDecodedSizeLimit()) + " of samples hold";
}

juce::String AudioFormatManagerEx::describeNoFrames()
{
    return "it holds no audio frames";
}

std::unique_ptr<CheckedAudioFormatReader> AudioFormatManagerEx::createReaderFor (const juce::File& file,
                                                                                 juce::String* error)
{
    juce::String reason;
    std::unique_ptr<CheckedAudioFormatReader> reader;

    if (file.isDirectory())
    {
        reason = "it is a folder, not a file";
    }
    else if (! file.existsAsFile())
    {
        reason = "the file does not exist";
    }
    else
    {
        for (int i = 0; i < getNumKnownFormats() && reader == nullptr; ++i)
        {
            auto* format = getKnownFormat (i);

            if (! format->canHandleFile (file))
                continue;

            // openWith consumes its stream, so each attempt needs a fresh one that starts at the
            // beginning of the file.
            std::unique_ptr<juce::InputStream> in (file.createInputStream());

            if (in == nullptr)
            {
                reason = "the file cannot be opened for reading";
                break;
            }

            juce::String refusal;
            reader = openWith (*format, std::move (in), refusal);

            // The first refusal is the one reported; later formats do not overwrite it. It goes
            // unused if a later format opens the file.
            if (reason.isEmpty())
                reason = refusal;
        }

        if (reader == nullptr && reason.isEmpty())
            reason = "no registered audio format reads files of this type";
    }

    if (reader == nullptr && error != nullptr)
        *error = file.getFullPathName() + ": " + reason;

    return reader;
}

std::unique_ptr<CheckedAudioFormatReader>
AudioFormatManagerEx::createReaderFor (std::unique_ptr<juce::InputStream> data, const juce::String& extension,
                                       juce::String* error)
{
    const auto wanted = extension.startsWithChar ('.') ? extension : "." + extension;
    juce::String reason = "no registered audio format reads " + wanted + " files";
    std::unique_ptr<CheckedAudioFormatReader> reader;

    for (int i = 0; i < getNumKnownFormats(); ++i)
    {
        auto* format = getKnownFormat (i);

        if (format->getFileExtensions().contains (wanted, true))
        {
            if (data == nullptr)
                reason = "there are no bytes to read";
            else
                reader = openWith (*format, std::move (data), reason);

            // The stream has been moved away, so only the first matching format gets a try, unlike
            // with a file, which can be opened again.
            break;
        }
    }

    if (reader == nullptr && error != nullptr)
        *error = reason;

    return reader;
}

// Takes the stream over on every path and sets reason on every null return; when a reader is
// returned, reason is left as it was.
std::unique_ptr<CheckedAudioFormatReader>
AudioFormatManagerEx::openWith (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in,
                                juce::String& reason)
{
    const bool isWav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    const bool isAiff = dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    const bool isFlac = dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr;
    const bool isOgg = dynamic_cast<juce::OggVorbisAudioFormat*> (&format) != nullptr;
    const auto notReadable = "it is not a readable " + format.getFormatName();

    // JUCE streams of unknown length report -1, so they are refused here as well.
    if (in->getTotalLength() <= 0)
    {
        reason = "the file is empty";
        return {};
    }

    if (isWav || isAiff)
    {
        auto check = isWav ? AudioFileHeaderCheck::checkWav (*in) : AudioFileHeaderCheck::checkAiff (*in);

        if (check.error.isNotEmpty())
        {
            reason = check.error;
            return {};
        }

        if (check.numFrames == 0)
        {
            reason = describeNoFrames();
            return {};
        }

        const auto numDataBytes = check.getNumDataBytes();
        const auto headerBytes = (juce::int64) check.header.getSize();
        // The AIFF header made by the check names its compression at byte 50: only "sowt" is little-endian.
        const auto* compression = static_cast<const char*> (check.header.getData()) + 50;
        // The size test comes first because the comparison reads bytes 50 to 53, so 54 bytes must
        // exist. A shorter AIFF header counts as big-endian, and WAV never does. This and
        // headerBytes must be worked out before the next statement moves the header away.
        const bool bigEndian = isAiff && (headerBytes < 54 || std::memcmp (compression, "sowt", 4) != 0);
        // A plain pointer, because the JUCE reader takes ownership while the checked reader below
        // still needs a reference to the same stream.
        auto* stream = new CheckedAudioInputStream (std::move (in), std::move (check.header), check.dataStart,
                                                    numDataBytes);
        // With true, JUCE deletes the stream when opening fails, so stream must not be used after
        // a null result.
        std::unique_ptr<juce::AudioFormatReader> source (format.createReaderFor (stream, true));

        if (source == nullptr)
        {
            reason = notReadable;
            return {};
        }

        // The stream starts with the header that JUCE parsed, then the checked sample bytes.
        return std::make_unique<CheckedAudioFormatReader> (std::move (source), check.numFrames, *stream,
                                                           headerBytes, bigEndian);
    }

    // FLAC and Ogg Vorbis go to our own decoders, which say where the decoded data ends. They check
    // their own headers and allocate only bounded amounts while parsing them (a FLAC frame of at
    // most 8 channels, an Ogg block of at most 255 x 4096); their fields are checked here before
    // anything is allocated by them.
    std::unique_ptr<juce::AudioFormatReader> source;
    auto* stream = new CheckedAudioInputStream (std::move (in));

    if (isFlac)
    {
        // A reader that did not open is destroyed at the end of this block, so source stays null
        // and the shared refusal below applies.
        auto flac = std::make_unique<FlacDecodingReader> (stream);

        if (flac->isOpen())
            source = std::move (flac);
    }
    else if (isOgg)
    {
        auto ogg = std::make_unique<OggVorbisDecodingReader> (stream);

        if (ogg->isOpen())
            source = std::move (ogg);
    }
    else
    {
        source.reset (format.createReaderFor (stream, true));
    }

    if (source == nullptr)
    {
        reason = notReadable;
        return {};
    }

    const auto error = AudioFileHeaderCheck::checkFields ((juce::int64) source->numChannels,
                                                          source->sampleRate, source->lengthInSamples);
    if (error.isNotEmpty())
    {
        reason = error;
        return {};
    }

    if (source->lengthInSamples == 0)
    {
        reason = describeNoFrames();
        return {};
    }

    // Taken before source is moved. The cut to maxFrames keeps frame indexes plus padding within
    // an int.
    const auto claimed = juce::jmin (source->lengthInSamples, maxFrames);
    return std::make_unique<CheckedAudioFormatReader> (std::move (source), claimed, false);
}

AudioFormatManagerEx::LoadedFile
AudioFormatManagerEx::loadFile (const juce::File& file,
                                const std::function<bool (juce::int64, juce::int64)>& keepGoing)
{
    LoadedFile result;
    auto reader = createReaderFor (file, &result.error);

    if (reader == nullptr)
        return result;

    const auto channels = (int) reader->numChannels;
    const auto claimed = reader->lengthInSamples;
    const auto limit = getFrameLimit (channels);
    // Assigning an empty result first frees samples already loaded and resets the counts; the
    // error has to be set after it or it would be wiped.
    const auto refuse = [&result, &file] (const juce::String& reason)
    {
        result = {};
        result.error = file.getFullPathName() + ": " + reason;
        return result;
    };

    // What WAV and AIFF hold is bound by their size, so their length is known before decoding.
    if (reader->isLengthBoundByFileSize() && claimed > limit)
        return refuse (describeTooLong (channels));

    try
    {
        // A decoder's claim only bounds the growth: the buffer grows by what was decoded.
        const auto expected = juce::jmin (claimed, limit);
        // Under the default ceiling, a FLAC file claiming 1000000 stereo frames starts with room
        // for 65536, doubles to 131072, 262144 and 524288, then gets exactly 1000000, but only
        // while frames really arrive.
        auto capacity = reader->isLengthBoundByFileSize()
                            ? expected
                            : juce::jmin (expected, (juce::int64) initialDecodeCapacity);
        auto& storage = result.storage;
        // Not cleared as a whole: every frame is read or cleared below, and clearing the whole
        // buffer first was a pass over memory as long as the reading itself.
        storage.setSize (channels, (int) capacity + 2 * padding, false, false);
        // Only the leading padding has a fixed place; the trailing one is cleared at the end, when
        // the frame count is known.
        storage.clear (0, padding);

        std::vector<float*> dest ((size_t) channels);
        juce::int64 loaded = 0;
        bool ended = false, stopped = false;

        while (loaded < expected)
        {
            const auto n = (int) juce::jmin ((juce::int64) blockFrames, expected - loaded);

            if (loaded + n > capacity)
            {
                capacity = juce::jmin (expected, juce::jmax (loaded + n, capacity * 2));
                storage.setSize (channels, (int) capacity + 2 * padding, true, true);
            }

            const auto start = padding + (int) loaded;

            // Pointers are fetched for each block because growing the buffer may move it.
            for (int c = 0; c < channels; ++c)
                dest[(size_t) c] = storage.getWritePointer (c, start);

            if (! reader->readFloats (dest.data(), channels, loaded, n))
            {
                // The failed block is not counted: the result keeps the frames before it, and a
                // failure in the first block ends as a file without frames.
                storage.clear (start, n);
                break;
            }

            // Only a length that the data does not reach is cut, to the frames the decoder delivered.
            if (const auto end = reader->getEndOfData(); end >= 0 && end < loaded + n)
            {
                // With 8192 frames loaded and the data ending at 10000, the block up to 12288
                // counts only to 10000. The maximum keeps an earlier end from taking back frames
                // already counted.
                loaded = juce::jmax (loaded, end);
                ended = true;
                break;
            }

            loaded += n;

            if (keepGoing && ! keepGoing (loaded, expected))
            {
                stopped = true;
                break;
            }
        }

        // At the ceiling, one more frame tells whether the decoder has more to give.
        if (! ended && ! stopped && loaded == limit && claimed > limit)
        {
            juce::AudioBuffer<float> probe (channels, 1);
            // The frame itself is thrown away; only where the reader then places the end matters.
            // An end equal to loaded means the file fits the ceiling exactly.
            reader->read (probe.getArrayOfWritePointers(), channels, loaded, 1);

            if (reader->getEndOfData() != loaded)
                return refuse (describeTooLong (channels));
        }

        if (loaded == 0)
            return refuse (describeNoFrames());

        if (capacity != loaded)
            storage.setSize (channels, (int) loaded + 2 * padding, true, true);

        // Needed even when nothing was trimmed: the first allocation was not cleared, so this
        // region may hold arbitrary values.
        storage.clear ((int) loaded + padding, padding);
        result.numFrames = (int) loaded;
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = (int) reader->bitsPerSample;
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("there is not enough memory to load it");
    }

    return result;
}

bool AudioFormatManagerEx::canReadFile (const juce::File& file) const
{
    // The first match decides, and the file's contents are not looked at, so true does not promise
    // that createReaderFor accepts it.
    for (int i = 0; i < getNumKnownFormats(); ++i)
        if (auto* format = getKnownFormat (i); format->canHandleFile (file))
            return format->getFormatName().isNotEmpty();

    return false;
}

juce::StringArray AudioFormatManagerEx::filterReadableFiles (const juce::StringArray& paths) const
{
    juce::StringArray readable;

    for (const auto& path : paths)
    {
        const juce::File file (path);

        // Stopping at the first match adds a path once even if two formats handle it; a path
        // listed twice stays twice.
        for (int i = getNumKnownFormats(); --i >= 0;)
        {
            if (getKnownFormat (i)->canHandleFile (file))
            {
                readable.add (path);
                break;
            }
        }
    }

    return readable;
}

juce::String AudioFormatManagerEx::getWildcardForAllFormats() const
{
    juce::StringArray extensions;

    for (int i = 0; i < getNumKnownFormats(); ++i)
        for (auto extension : getKnownFormat (i)->getFileExtensions())
            extensions.add (extension.startsWithChar ('.') ? extension : "." + extension);

    // For .wav and .bwf the join gives .wav;*.bwf, and the ends added here make it *.wav;*.bwf; as
    // a whole.
    return "*" + extensions.joinIntoString (";*") + ";";
}

AudioFormatManagerEx::FileChooserHook AudioFormatManagerEx::setFileChooserHook (FileChooserHook hook)
{
    return std::exchange (fileChooserHook(), std::move (hook));
}

juce::File AudioFormatManagerEx::chooseAudioFile() const
{
    const auto& hook = fileChooserHook();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto chosen = hook ? hook ("open audio file", home, getWildcardForAllFormats())
                             : browseNatively ("open audio file", home, getWildcardForAllFormats());

    // A hook may return any file, and a dialog's filter need not bind the user, so the choice is
    // checked again by extension.
    if (chosen != juce::File() && ! filterReadableFiles ({chosen.getFullPathName()}).isEmpty())
        return chosen;

    return {};
}
