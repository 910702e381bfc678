#include "AudioFormatManagerEx.h"
#include "AudioFileHeaderCheck.h"
#include "CheckedAudioInputStream.h"
#include "CoreAudioFormatStandIn.h"

#include <juce_gui_basics/juce_gui_basics.h>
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

// The last frame of a block in which any channel is not zero, or -1.
int lastFrameWithData (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    int last = -1;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c, start);

        for (int i = numFrames; --i > last;)
        {
            if (data[i] != 0.0f)
            {
                last = i;
                break;
            }
        }
    }

    return last;
}
} // namespace

AudioFormatManagerEx::AudioFormatManagerEx()
{
    registerFormat (new juce::WavAudioFormat(), true);
    registerFormat (new juce::AiffAudioFormat(), false);
    registerFormat (new juce::FlacAudioFormat(), false);
    registerFormat (new juce::OggVorbisAudioFormat(), false);
    registerFormat (new CoreAudioFormatStandIn(), false);
}

AudioFormatManagerEx::~AudioFormatManagerEx()
{
    clearSingletonInstance();
}

JUCE_IMPLEMENT_SINGLETON (AudioFormatManagerEx)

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

            std::unique_ptr<juce::InputStream> in (file.createInputStream());

            if (in == nullptr)
            {
                reason = "the file cannot be opened for reading";
                break;
            }

            if (in->getTotalLength() <= 0)
            {
                reason = "the file is empty";
                break;
            }

            juce::String refusal;
            reader = openWith (*format, std::move (in), refusal);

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

std::unique_ptr<CheckedAudioFormatReader> AudioFormatManagerEx::createWavReaderFor (const juce::File& file,
                                                                                    juce::String* error)
{
    juce::String reason;
    std::unique_ptr<CheckedAudioFormatReader> reader;
    juce::AudioFormat* wav = nullptr;

    for (int i = 0; i < getNumKnownFormats() && wav == nullptr; ++i)
        if (dynamic_cast<juce::WavAudioFormat*> (getKnownFormat (i)) != nullptr)
            wav = getKnownFormat (i);

    if (file.isDirectory())
        reason = "it is a folder, not a file";
    else if (! file.existsAsFile())
        reason = "the file does not exist";
    else if (wav == nullptr)
        reason = "no registered audio format reads WAV files";
    else if (std::unique_ptr<juce::InputStream> in (file.createInputStream()); in == nullptr)
        reason = "the file cannot be opened for reading";
    else if (in->getTotalLength() <= 0)
        reason = "the file is empty";
    else
        reader = openWith (*wav, std::move (in), reason);

    if (reader == nullptr && error != nullptr)
        *error = file.getFullPathName() + ": " + reason;

    return reader;
}

std::unique_ptr<CheckedAudioFormatReader>
AudioFormatManagerEx::openWith (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in,
                                juce::String& reason)
{
    const bool isWav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    const bool isAiff = dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    const auto notReadable = "it is not a readable " + format.getFormatName();

    if (isWav || isAiff)
    {
        auto check = isWav ? AudioFileHeaderCheck::checkWav (*in) : AudioFileHeaderCheck::checkAiff (*in);

        if (check.error.isNotEmpty())
        {
            reason = check.error;
            return {};
        }

        const auto numDataBytes = check.getNumDataBytes();
        auto* stream = new CheckedAudioInputStream (std::move (in), std::move (check.header), check.dataStart,
                                                    numDataBytes);
        std::unique_ptr<juce::AudioFormatReader> source (format.createReaderFor (stream, true));

        if (source == nullptr)
        {
            reason = notReadable;
            return {};
        }

        return std::make_unique<CheckedAudioFormatReader> (std::move (source), check.numFrames, true,
                                                           nullptr);
    }

    // FLAC and Ogg Vorbis: the decoders check their own headers and allocate only bounded amounts
    // while parsing them (a FLAC frame of at most 8 channels, an Ogg block of at most 255 x 4096);
    // their fields are checked here before anything is allocated by them.
    auto* stream = new CheckedAudioInputStream (std::move (in));
    std::unique_ptr<juce::AudioFormatReader> source (format.createReaderFor (stream, true));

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

    // Opening may look at the end of the file (Ogg finds its length there, FLAC may scan for it).
    stream->resetAskedPastEnd();
    const auto claimed = juce::jmin (source->lengthInSamples, maxFrames);
    return std::make_unique<CheckedAudioFormatReader> (std::move (source), claimed, false, stream);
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

    try
    {
        // What WAV and AIFF hold is bound by their size; a decoder's claim only bounds the growth.
        auto capacity = reader->isLengthBoundByFileSize()
                            ? claimed
                            : juce::jmin (claimed, (juce::int64) initialDecodeCapacity);
        auto& storage = result.storage;
        storage.setSize (channels, (int) capacity + 2 * padding, false, true);

        std::vector<float*> dest ((size_t) channels);
        juce::int64 loaded = 0;

        while (loaded < claimed)
        {
            const auto n = (int) juce::jmin ((juce::int64) blockFrames, claimed - loaded);

            if (loaded + n > capacity)
            {
                capacity = juce::jmin (claimed, juce::jmax (loaded + n, capacity * 2));
                storage.setSize (channels, (int) capacity + 2 * padding, true, true);
            }

            const auto start = padding + (int) loaded;

            for (int c = 0; c < channels; ++c)
                dest[(size_t) c] = storage.getWritePointer (c, start);

            if (! reader->read (dest.data(), channels, loaded, n))
            {
                storage.clear (start, n);
                break;
            }

            loaded += n;

            // Past the end of its data a decoder gives zeros: the data ends after the last frame that
            // is not silent in the block where it ran out (a block sound to its end leaves that to
            // the next one). The blocks line up with the Ogg reader's own 4096-frame windows.
            if (reader->hasRunOutOfData())
            {
                const auto last = lastFrameWithData (storage, start, n);

                if (last < n - 1)
                {
                    loaded -= n - (last + 1);
                    break;
                }
            }

            if (keepGoing && ! keepGoing (loaded, claimed))
                break;
        }

        if (capacity != loaded)
            storage.setSize (channels, (int) loaded + 2 * padding, true, true);

        result.numFrames = (int) loaded;
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = (int) reader->bitsPerSample;
    }
    catch (const std::bad_alloc&)
    {
        result = {};
        result.error = file.getFullPathName() + ": there is not enough memory to load it";
    }

    return result;
}

bool AudioFormatManagerEx::canReadFile (const juce::File& file) const
{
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

    if (chosen != juce::File() && ! filterReadableFiles ({chosen.getFullPathName()}).isEmpty())
        return chosen;

    return {};
}
