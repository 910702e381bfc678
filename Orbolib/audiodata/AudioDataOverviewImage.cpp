/*
 * Computes the minimum and maximum of each 256-frame block of a source on a background thread and
 * draws any stretch of them. setSource ends the previous run, opens the source, sizes the peak
 * buffer and starts the thread, which reuses a matching peak file, decodes the source, or scans
 * the samples in memory when there is no reader. Buffer swaps take peakLock, which paint holds
 * while drawing; values written into the current buffer are published by the atomic counters
 * instead. A decoder's claimed length is provisional until the run has found the real end.
 */
#include "AudioDataOverviewImage.h"
#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"
#include "ResourceManager.h"

#include "Orbolib/gui/BriskoLook.h"

#include <cmath>

AudioDataOverviewImage::AudioDataOverviewImage()
    : juce::Thread ("overviewimage")
{
}

AudioDataOverviewImage::AudioDataOverviewImage (AudioDataPart& owner, juce::AudioBuffer<float>* sampleBuffer)
    : juce::Thread ("loverviewimage")
    , Resource (owner.getManager())
    , part (&owner)
{
    setSource (owner.getFile(), sampleBuffer);
}

AudioDataOverviewImage::~AudioDataOverviewImage()
{
    stopComputation();
    sendClassMessage (0);
}

void AudioDataOverviewImage::stopComputation()
{
    // A thread killed in the middle of a read or a write would leave locks and files behind.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

// Called with the thread stopped, or by the thread itself through refuse; the run must then return
// at once, because peaks is null. knownLength is left as it is, so callers set it themselves.
void AudioDataOverviewImage::dropPeaks()
{
    std::unique_ptr<juce::AudioBuffer<float>> none;
    {
        const juce::ScopedLock sl (peakLock);
        std::swap (peaks, none);
    }

    peaksWritten.store (0, std::memory_order_release);
    processed.store (0, std::memory_order_release);
    totalFrames.store (0, std::memory_order_release);
}

void AudioDataOverviewImage::refuse (const juce::String& reason)
{
    dropPeaks();
    ResourceManager::reportError (sourceFile.getFullPathName() + ": " + reason);
}

void AudioDataOverviewImage::setSource (const juce::File& file, juce::AudioBuffer<float>* sampleBuffer)
{
    if (file == sourceFile && sampleBuffer == samples)
        return;

    stopComputation();

    // Only now can no block of the old run finish and publish counts that belong to the old buffer.
    dropPeaks();
    knownLength.store (-1, std::memory_order_release);
    samples = sampleBuffer;

    juce::int64 total = 0;
    int channels = 0;
    lengthKnown = true;

    if (file.existsAsFile())
    {
        peakFile = PeakFile::fileFor (file);
        // Taken before reading: a source that changes while it is read leaves a stale peak file.
        sourceStamp = PeakFile::SourceStamp::of (file);
        juce::String error;
        reader = AudioFormatManagerEx::getInstance()->createReaderFor (file, &error);

        // A rate beyond what any device plays is a damaged header, not a sample.
        if (reader != nullptr &&
            !(reader->sampleRate >= minimumSampleRate && reader->sampleRate <= maximumSampleRate))
        {
            // The negated range test also catches a rate that is not a number, since both
            // comparisons are then false.
            error = file.getFullPathName() + ": its sample rate of " + juce::String (reader->sampleRate) +
                    " Hz is beyond what can be shown";
            reader.reset();
        }

        if (reader == nullptr)
        {
            ResourceManager::reportError (error);
            return;
        }

        sourceFile = file;
        total = claimedFrames = reader->lengthInSamples;
        channels = (int)reader->numChannels;
        frameLimit = AudioFormatManagerEx::getFrameLimit (channels);

        // A decoder's length is only a claim: loaded samples tell the truth, else the computation finds it.
        if (samples != nullptr)
            total = juce::jmin (total, (juce::int64)samples->getNumSamples());
        else
            lengthKnown = reader->isLengthBoundByFileSize();

        // Only a known length is refused here. A claim is cut instead: with a limit of 1000 frames
        // and a claim of 5000, total becomes 1000 and the run finds out whether there is more.
        if (lengthKnown && total > frameLimit)
        {
            reader.reset();
            refuse (AudioFormatManagerEx::describeTooLong (channels));
            return;
        }

        total = juce::jmin (total, frameLimit);
    }
    else
    {
        reader.reset();
        peakFile = juce::File();

        if (samples == nullptr)
            return;

        sourceFile = file;
        total = samples->getNumSamples();
        channels = samples->getNumChannels();
    }

    const auto blocks = getNumBlocks (total);

    if (blocks == 0 || channels == 0)
        return;

    if (lengthKnown)
        knownLength.store (total, std::memory_order_release);

    totalFrames.store (total, std::memory_order_release);
    // Two entries per block: 1000 frames make (1000 + 255) / 256 = 4 blocks and so 8 peak frames.
    // For a claim this is the upper bound the buffer may grow to.
    expectedPeakFrames = 2 * blocks;

    // Without a known length the buffer starts small and grows by what is decoded.
    const auto frames =
        lengthKnown ? expectedPeakFrames : juce::jmin (expectedPeakFrames, (juce::int64)2 * initialBlocks);
    auto fresh = std::make_unique<juce::AudioBuffer<float>> (channels, (int)frames);
    fresh->clear();
    {
        const juce::ScopedLock sl (peakLock);
        std::swap (peaks, fresh);
    }

    // Set before the thread starts: a short run could otherwise clear the flag first, and it would
    // then stay set.
    computing.store (true, std::memory_order_release);
    startThread();
}

// Runs on the computing thread, the only one to swap peaks during a run, so the copy needs no lock
// and paint is blocked just for the swap. Entries after the kept ones are zero.
void AudioDataOverviewImage::replacePeaks (int numFrames, int framesToKeep)
{
    auto replacement = std::make_unique<juce::AudioBuffer<float>> (peaks->getNumChannels(), numFrames);
    replacement->clear();

    for (int c = 0; c < peaks->getNumChannels(); ++c)
        replacement->copyFrom (c, 0, *peaks, c, 0, juce::jmin (framesToKeep, numFrames));

    const juce::ScopedLock sl (peakLock);
    std::swap (peaks, replacement);
}

bool AudioDataOverviewImage::isComplete (int* numPeakFrames) const
{
    const juce::ScopedLock sl (peakLock);
    const auto frames = peaks != nullptr ? peaks->getNumSamples() : 0;

    if (numPeakFrames != nullptr)
        *numPeakFrames = frames;

    // Both tests are needed: a small first buffer can be full while the decoder still has more to
    // give, and a run that was ended early clears computing with peaks missing.
    return peaks != nullptr && !computing.load (std::memory_order_acquire) &&
           peaksWritten.load (std::memory_order_acquire) >= frames;
}

int AudioDataOverviewImage::getNumChannels() const
{
    return reader != nullptr ? (int)reader->numChannels : 0;
}

void AudioDataOverviewImage::run()
{
    // A reader wins even when samples are loaded: the peaks then come from the file, and the
    // samples serve for the length and for drawing close up.
    if (reader != nullptr)
        runFileMode();
    else
        runMemoryMode();

    computing.store (false, std::memory_order_release);
}

void AudioDataOverviewImage::runFileMode()
{
    const auto channels = peaks->getNumChannels();
    const auto total = getTotalFrames();
    const auto state = loadPeakFile();

    if (state == PeakFile::State::reused)
        return;

    // One channel of block per source channel: channel c's peaks come from channel c.
    juce::AudioBuffer<float> block (channels, framesPerBlock);
    juce::int64 position = 0;
    int written = 0;
    bool ended = false;

    while (position < total)
    {
        if (threadShouldExit())
            return;

        auto n = (int)juce::jmin ((juce::int64)framesPerBlock, total - position);

        // Only a claimed length grows the buffer, by doubling: 8192 entries cover 4096 blocks, the
        // next step holds 16384, and expectedPeakFrames is the cap.
        if (written + 2 > peaks->getNumSamples())
        {
            if (lengthKnown || written + 2 > expectedPeakFrames)
                break;

            replacePeaks ((int)juce::jmin (expectedPeakFrames, (juce::int64)peaks->getNumSamples() * 2),
                          written);
        }

        // A failed read counts as silence, so the following peaks keep their place in time.
        if (!reader->read (block.getArrayOfWritePointers(), channels, position, n))
            block.clear();

        // Only a claim that the data does not reach is cut, to the frames the decoder delivered.
        if (const auto end = reader->getEndOfData(); !lengthKnown && end >= 0 && end < position + n)
        {
            // With position 512 and the end at 600, n drops from 256 to 88; an end at or before
            // position gives 0, and no pair is written.
            n = (int)juce::jmax ((juce::int64)0, end - position);
            ended = true;
        }

        if (n > 0)
            appendPeakPair (block, 0, n, channels, written, position);

        if (ended)
            break;
    }

    // At the ceiling, one more frame tells whether the decoder has more to give.
    if (!lengthKnown && !ended && position == frameLimit && claimedFrames > frameLimit)
    {
        reader->read (block.getArrayOfWritePointers(), channels, position, 1);

        if (reader->getEndOfData() != position)
        {
            refuse (AudioFormatManagerEx::describeTooLong (channels));
            return;
        }
    }

    if (position == 0)
    {
        refuse (AudioFormatManagerEx::describeNoFrames());
        knownLength.store (0, std::memory_order_release);
        return;
    }

    if (!lengthKnown)
    {
        // Trimmed to the pairs written, since isComplete compares against the buffer's size: 600
        // delivered frames fill 6 of the 8 entries made for a claim of 1000.
        if (written != peaks->getNumSamples())
            replacePeaks (written, written);

        totalFrames.store (position, std::memory_order_release);
        processed.store (position, std::memory_order_release);
    }

    knownLength.store (position, std::memory_order_release);

    // A foreign file is left as it is, while an absent or stale one is written. The callback gives
    // the writer a way to notice that the thread should end.
    if (state != PeakFile::State::foreign && !threadShouldExit())
        PeakFile::writeFile (peakFile, sourceStamp, position, reader->sampleRate, *peaks,
                             [this] { return !threadShouldExit(); });
}

void AudioDataOverviewImage::runMemoryMode()
{
    auto& peakBuffer = *peaks;
    const auto numPeakFrames = peakBuffer.getNumSamples();
    const auto channels = juce::jmin (peakBuffer.getNumChannels(), samples->getNumChannels());
    auto* owner = part.get(); // the part owns this overview and ends this thread before it goes
    auto total = (juce::int64)samples->getNumSamples();

    if (owner != nullptr)
        total = juce::jmin (total, (juce::int64)owner->getLength());

    juce::int64 position = 0;
    int written = 0;

    while (position < total && written + 2 <= numPeakFrames)
    {
        if (threadShouldExit())
            return;

        const auto n = (int)juce::jmin ((juce::int64)framesPerBlock, total - position);

        // Waits until the whole block is loaded: at position 512 with 256 frames, that is 768
        // loaded samples. Without an owner the samples are taken as complete.
        while (owner != nullptr && owner->getLoadedSamples() < position + n)
        {
            if (threadShouldExit())
                return;

            wait (5);
        }

        appendPeakPair (*samples, (int)position, n, channels, written, position);
    }
}

// The minimum goes to the even entry and the maximum to the odd one, so written advances by 2 even
// for a short last block.
void AudioDataOverviewImage::appendPeakPair (const juce::AudioBuffer<float>& source, int start, int n,
                                             int channels, int& written, juce::int64& position)
{
    for (int c = 0; c < channels; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (source.getReadPointer (c, start), n);
        peaks->setSample (c, written, range.getStart());
        peaks->setSample (c, written + 1, range.getEnd());
    }

    // The values go in before the counters: the release stores pair with the acquire loads in
    // paint, which then sees the finished pair behind each count.
    written += 2;
    position += n;
    peaksWritten.store (written, std::memory_order_release);
    processed.store (position, std::memory_order_release);
}

PeakFile::State AudioDataOverviewImage::loadPeakFile()
{
    if (!peakFile.exists())
        return PeakFile::State::absent;

    // One that cannot be opened may be someone else's: it is left alone like a foreign one.
    std::unique_ptr<juce::InputStream> in (peakFile.createInputStream());

    if (in == nullptr)
        return PeakFile::State::foreign;

    const auto total = getTotalFrames();
    auto stored = std::make_unique<juce::AudioBuffer<float>>();
    juce::int64 frames = 0;
    auto state =
        PeakFile::read (std::move (in), sourceStamp, peaks->getNumChannels(), total, *stored, frames);

    // A known length has to match exactly; for a claim, the count stored in the peak file becomes
    // the length.
    if (state == PeakFile::State::reused && lengthKnown && frames != total)
        state = PeakFile::State::stale;

    if (state != PeakFile::State::reused)
        return state;

    const auto numPeakFrames = stored->getNumSamples();
    {
        const juce::ScopedLock sl (peakLock);
        std::swap (peaks, stored);
    }

    totalFrames.store (frames, std::memory_order_release);
    processed.store (frames, std::memory_order_release);
    peaksWritten.store (numPeakFrames, std::memory_order_release);
    knownLength.store (frames, std::memory_order_release);
    return PeakFile::State::reused;
}

void AudioDataOverviewImage::paint (juce::Graphics& g, int x, int y, int w, int h, double start, double end,
                                    int channel)
{
    const auto& look = *BriskoLook::getInstance();
    const juce::ScopedLock sl (peakLock);

    if (peaks == nullptr)
    {
        g.setColour (look.textColour);
        g.drawFittedText ("no peak data", x, y, w, h, juce::Justification::centred, 3);
        return;
    }

    // Both divide below: a width of 0 by w, a stretch without frames by n / s.
    if (w <= 0 || channel < 0 || !std::isfinite (start) || !std::isfinite (end))
        return;

    start = juce::jlimit (0.0, 1.0, start);
    end = juce::jlimit (0.0, 1.0, end);

    const auto total = getTotalFrames();
    auto n = (juce::int64) ((double)total * (end - start));
    auto s = juce::jmax ((juce::int64)1, n / w);
    const float* data = nullptr;
    juce::int64 frames = 0, available = 0;

    // Close up, the loaded samples are drawn directly; beyond 256 frames per pixel, or without
    // samples, the peaks are used. 480000 frames over 1000 pixels give s = 480, so 3750 peak
    // entries are drawn instead, 3 per step.
    if (samples != nullptr && s <= framesPerBlock && channel < samples->getNumChannels())
    {
        data = samples->getReadPointer (channel);
        frames = available = samples->getNumSamples();
    }
    else
    {
        if (channel >= peaks->getNumChannels())
            return;

        data = peaks->getReadPointer (channel);
        frames = peaks->getNumSamples();
        available = peaksWritten.load (std::memory_order_acquire);
        n = (juce::int64) ((end - start) * (double)frames);
        s = juce::jmax ((juce::int64)1, n / w);
    }

    if (n <= 0)
        return;

    const auto first = juce::jmin ((juce::int64) ((double)frames * start), frames);
    const auto last = juce::jmin (first + n, frames);
    // For n = 1000 and w = 300, s is 3 and the 333 steps are about 0.9 pixels wide, one column
    // each; for n = 100, s is 1 and each step fills 3 columns. s does not exceed n, so n / s is at
    // least 1.
    const auto pixelsPerStep = (float)w / (float)(n / s);
    // Maps +1 to 0 at the top, 0 to 0.5 and -1 to 1 at the bottom; values beyond full scale stick
    // to the edge.
    const auto fraction = [] (float v) { return v < -1.0f ? 1.0f : (1.0f - juce::jmin (1.0f, v)) * 0.5f; };
    const auto yOf = [y, h] (float f) { return (float)y + (float)h * f; };
    const auto dim = look.textColour.withMultipliedBrightness (0.75f);
    auto lo = 0.0f, hi = 0.0f;
    auto stepX = (float)x;

    for (auto index = first; index < last; index += s)
    {
        const auto k = juce::jmin (s, last - index);

        // Peaks still being written repeat the previous step's pair.
        if (index + k <= available)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + index, (int)k);
            lo = range.getStart();
            hi = range.getEnd();
        }

        const auto top = fraction (hi), bottom = fraction (lo);

        for (int j = 0; (float)j < pixelsPerStep; ++j)
        {
            const auto column = juce::roundToInt (stepX + (float)j);
            g.setColour (look.textColour);
            // The bright line reaches to the centre and the dim one covers the actual range, so a
            // range that does not touch zero keeps a bright link to the centre line.
            g.drawVerticalLine (column, yOf (juce::jmin (top, 0.5f)), yOf (juce::jmax (bottom, 0.5f)));
            g.setColour (dim);
            g.drawVerticalLine (column, yOf (top), yOf (bottom));
        }

        stepX += pixelsPerStep;
    }

    if (const auto done = processed.load (std::memory_order_acquire); done < total)
    {
        g.setFont ((float)(h / 2));
        g.setColour (look.accentColour.withAlpha (0.5f));
        g.drawFittedText (juce::String (juce::roundToInt ((double)done / (double)total * 100.0)) + "%", x, y,
                          w, h, juce::Justification::centred, 1);
    }
}
