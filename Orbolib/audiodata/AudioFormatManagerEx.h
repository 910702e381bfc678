#pragma once

#include "CheckedAudioFormatReader.h"

#include <atomic>
#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <limits>
#include <memory>

/**
    The process-wide registry of audio file formats: WAV, AIFF, FLAC, Ogg Vorbis, and the place of
    the macOS system decoder, which matches no file here. It is also the one way the project opens
    an audio file: audio files are untrusted, so every header is checked before anything is
    allocated by it, and a refused file gives one error text naming the file and the reason.
*/
class AudioFormatManagerEx : public juce::AudioFormatManager, public juce::DeletedAtShutdown
{
public:
    /** The most channels a file may have. */
    static constexpr int maxChannels = 64;

    /** Zeroed frames that loaded samples keep on each side of every channel. */
    static constexpr int padding = 32;

    /** The longest length read, so that an int indexes the frames together with their padding. */
    static constexpr juce::int64 maxFrames = std::numeric_limits<int>::max() - 2 * padding;

    /** Frames read per step while loading. */
    static constexpr int blockFrames = 4096;

    /** The default ceiling of one sample's decoded data, in bytes of float samples
        (channels x frames x 4): 1 GiB. */
    static constexpr juce::int64 defaultDecodedSizeLimit = (juce::int64) 1 << 30;

    /** The samples of a whole file, or why it could not be loaded (then no channels, rate 0). */
    struct LoadedFile
    {
        juce::AudioBuffer<float> storage; ///< per channel: padding zeros, the frames, padding zeros
        int numFrames = 0;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        juce::String error; ///< the file's full path and the reason; empty when it loaded

        bool wasLoaded() const noexcept { return error.isEmpty(); }
        int getNumChannels() const noexcept { return storage.getNumChannels(); }

        /** The first frame of a channel; padding zeros lie before it and after the last frame. */
        const float* getReadPointer (int channel) const { return storage.getReadPointer (channel, padding); }
    };

    ~AudioFormatManagerEx() override;

    // The registry, created on first use.
    JUCE_DECLARE_SINGLETON (AudioFormatManagerEx, false)

    /** Opens a file through the first format that handles its extension and accepts its header.
        Null when none does, with "<full path>: <reason>" in error. This hides JUCE's unchecked
        createReaderFor overloads. */
    std::unique_ptr<CheckedAudioFormatReader> createReaderFor (const juce::File& file,
                                                               juce::String* error = nullptr);

    /** Opens bytes in memory or elsewhere, with the same checks, through the format that handles
        the extension ("wav", ".flac", ...); null with the reason alone in error when it refuses. */
    std::unique_ptr<CheckedAudioFormatReader> createReaderFor (std::unique_ptr<juce::InputStream> data,
                                                               const juce::String& extension,
                                                               juce::String* error = nullptr);

    /** Reads a whole file into memory on the calling thread, in blocks into a buffer that grows by
        what was decoded (FLAC and Ogg Vorbis may claim more frames than they hold, or decode to far
        more than their size). A file beyond the decoded-size ceiling, or one that delivers no frame,
        is refused. keepGoing, when given, gets the frames loaded and the frames expected in all (the
        claim cut to the ceiling) after every block; false stops the load with the frames read so far. */
    LoadedFile loadFile (const juce::File& file,
                         const std::function<bool (juce::int64 loaded, juce::int64 total)>& keepGoing = {});

    /** Sets the ceiling of one sample's decoded data in bytes of float samples (channels x frames
        x 4; at least 0) and returns the previous one. Loads and overviews that start later use it. */
    static juce::int64 setDecodedSizeLimit (juce::int64 bytes);

    /** The ceiling of one sample's decoded data in bytes of float samples. */
    static juce::int64 getDecodedSizeLimit();

    /** The ceiling in frames for a channel count (1 or more): never more than maxFrames. */
    static juce::int64 getFrameLimit (int numChannels);

    /** The reason text of a file beyond the ceiling for its channel count. */
    static juce::String describeTooLong (int numChannels);

    /** The reason text of a file that delivers no frame. */
    static juce::String describeNoFrames();

    /** True when the first format that handles the file's extension has a name. */
    bool canReadFile (const juce::File& file) const;

    /** The paths, in their order, whose extension some format handles. */
    juce::StringArray filterReadableFiles (const juce::StringArray& paths) const;

    /** The file-chooser filter of every format: "*.wav;*.bwf;...;" (with the final semicolon). */
    juce::String getWildcardForAllFormats() const;

    /** Shows a file chooser (title, start folder, wildcard) and gives the chosen file, or the empty file. */
    using FileChooserHook = std::function<juce::File (const juce::String& title, const juce::File& start,
                                                      const juce::String& wildcard)>;

    /** Replaces the native chooser of chooseAudioFile, so that tests never open one; an empty hook
        brings it back. Returns the hook that was installed. */
    static FileChooserHook setFileChooserHook (FileChooserHook hook);

    /** Asks the user for a file in the chooser ("open audio file", the home folder, every format's
        extensions); an empty file when none or no readable one was chosen. */
    juce::File chooseAudioFile() const;

private:
    AudioFormatManagerEx();

    std::unique_ptr<CheckedAudioFormatReader>
    openWith (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in, juce::String& reason);

    static std::atomic<juce::int64> decodedSizeLimit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFormatManagerEx)
};
