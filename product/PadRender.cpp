/*
 * Turns pads into audio files by choosing a file for each, opening a writer on it and handing the
 * writer to the product's preview instance. findTargets first works out the names for the whole
 * batch; render then checks what would stop every pad alike and goes through the targets one by
 * one. For each, resolve applies the save mode and may delete an existing file, openWriter creates
 * the new one, and renderPad takes the writer over. A failure is recorded for its pad and the loop
 * goes on with the next.
 */
#include "product/PadRender.h"

#include "product/SlaveInstance.h"
#include "product/VornStandalone.h"

#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/core/ErrorAlert.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int renderChannels = 2;
constexpr int renderBits = 24;
constexpr int qualityOption = 10;

enum class Entry
{
    none,
    regularFile,
    other // a folder, a link (also a dangling one), a pipe ...
};

// Links are not followed: a link in the folder must not lead the render elsewhere.
Entry entryAt (const juce::File& file)
{
    struct stat info;
    // Any failure of lstat counts as nothing there, so a path that cannot be examined is reported
    // later, when opening it fails.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return Entry::none;
    return S_ISREG (info.st_mode) ? Entry::regularFile : Entry::other;
}

// Formats and callers may give "wav" or ".wav"; both become ".wav". An empty extension stays
// empty, so no name ends in a lone dot.
juce::String withDot (const juce::String& extension)
{
    return extension.isEmpty() || extension.startsWithChar ('.') ? extension : "." + extension;
}

// Clamps to the nearest format: with three formats, index 7 gives the last one and -1 the first.
// Null only when the registry is empty or holds no format there.
juce::AudioFormat* formatAt (int index)
{
    auto* registry = AudioFormatManagerEx::getInstance();
    const int n = registry->getNumKnownFormats();
    return n > 0 ? registry->getKnownFormat (juce::jlimit (0, n - 1, index)) : nullptr;
}

juce::String describe (const juce::Array<PadRender::Failure>& failures)
{
    juce::String text ("These pads could not be rendered:");
    for (const auto& f : failures)
        text << "\n\"" << f.pad << "\" (" << f.file.getFullPathName() << "): " << f.reason;
    return text;
}

/** Opens the file and a writer on it; null with the reason when either fails, and then no file
    of this attempt is left. */
std::unique_ptr<juce::AudioFormatWriter> openWriter (juce::AudioFormat& format, const juce::File& file,
                                                     double rate, juce::String& reason)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (!stream->openedOk())
    {
        reason = "the file could not be opened for writing: " + stream->getStatus().getErrorMessage();
        // The stream is closed before the file is deleted. The check keeps the deletion to regular
        // files, since the open may have failed because something else is at that path.
        stream.reset();
        if (entryAt (file) == Entry::regularFile)
            file.deleteFile();
        return {};
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, renderChannels, renderBits, {}, qualityOption));
    if (writer == nullptr)
    {
        // The stream stays the caller's when no writer is made.
        reason = "the format \"" + format.getFormatName() + "\" writes no 2-channel 24-bit file";
        stream.reset();
        file.deleteFile();
        return {};
    }

    stream.release(); // the writer's now
    return writer;
}

/** The file the target is written to under the save mode, or an empty file with the reason. */
juce::File resolve (const juce::File& file, int saveMode, const juce::StringArray& chosen,
                    juce::String& reason)
{
    // Only the one mode deletes: a stored mode of any other value increments.
    if (saveMode != PadRender::overwriteSilently)
    {
        // A name counts as taken if it is on disk or was already chosen in this batch. The second
        // test ignores case, so "Kick.wav" and "kick.wav" never go to the same file on a file
        // system that ignores it.
        const auto folder = file.getParentDirectory();
        const auto name = PadRender::firstFreeName (
            file.getFileNameWithoutExtension(), file.getFileExtension(),
            [&] (const juce::String& candidate)
            {
                const auto f = folder.getChildFile (candidate);
                return chosen.contains (f.getFullPathName(), true) || entryAt (f) != Entry::none;
            });
        return folder.getChildFile (name);
    }

    switch (entryAt (file))
    {
        case Entry::none:
            return file;
        case Entry::regularFile:
            // Deleting first matters: a FileOutputStream on an existing file appends to it, so the
            // new audio would land behind the old data.
            if (file.deleteFile())
                return file;
            reason = "the existing file could not be replaced";
            return {};
        case Entry::other:
            break;
    }
    reason = "something that is not a file is in the way";
    return {};
}
} // namespace

//==============================================================================
juce::String PadRender::legalStem (const juce::String& padName, int padIndex)
{
    // Control characters 1 to 31 and 127, collected once on the first call and removed from every
    // pad name after that.
    static const auto controls = []
    {
        juce::String c;
        for (juce::juce_wchar ch = 1; ch < 32; ++ch)
            c += juce::String::charToString (ch);
        return c + juce::String::charToString (127);
    }();

    // Path separators go first, then leading dots and spaces, then the last dot and what follows
    // it. "../kick.v2.wav" becomes "..kick.v2.wav", then "kick.v2.wav", then "kick.v2". Trimming
    // the end again catches what the cut uncovers: "a..b" is cut to "a." and ends as "a".
    auto s =
        juce::File::createLegalFileName (padName.removeCharacters (controls)).trimCharactersAtStart (". ");
    if (s.containsChar ('.'))
        s = s.upToLastOccurrenceOf (".", false, false);
    s = s.trimCharactersAtEnd (". ");

    // A name such as "..." leaves nothing, so the pad at index 5 is called "pad5".
    return s.isEmpty() ? "pad" + juce::String (padIndex) : s;
}

juce::String PadRender::firstFreeName (const juce::String& stem, const juce::String& extension,
                                       const std::function<bool (const juce::String&)>& taken)
{
    if (!taken (stem + extension))
        return stem + extension;

    // Counting starts at 1 and is raised before each try, so a taken "kick" goes on with "kick
    // (2)". A taken "kick (4)" is split into "kick" and 4 and goes on with "kick (5)".
    auto base = stem;
    int number = 1;
    const auto trimmed = stem.trimEnd();
    const int open = trimmed.lastIndexOfChar ('(');
    if (trimmed.endsWithChar (')') && open > 0)
    {
        const auto digits = trimmed.substring (open + 1, trimmed.length() - 1);
        // At most eight digits are read as a number, which keeps both the value and the counting
        // after it within int. Anything else in the brackets stays part of the name: "kick (a)"
        // gives "kick (a) (2)".
        if (digits.isNotEmpty() && digits.length() < 9 && digits.containsOnly ("0123456789"))
        {
            number = digits.getIntValue();
            base = trimmed.substring (0, open).trimEnd();
        }
    }

    // Ends only when taken answers false, so the callback must reject a finite set of names.
    for (;;)
    {
        const auto name = base + " (" + juce::String (++number) + ")" + extension;
        if (!taken (name))
            return name;
    }
}

juce::Array<PadRender::Target> PadRender::findTargets (VornStandalone& product, VornPad* pad,
                                                       const juce::File& path, const juce::String& extension)
{
    const auto ext = withDot (extension);
    // A single pad keeps the file name the caller gave, without legalStem; only the extension
    // changes, as from "kick.aif" to "kick.wav".
    if (pad != nullptr)
        return {{pad, path.withFileExtension (ext)}};

    juce::Array<Target> targets;
    juce::StringArray names;
    const auto& pads = product.getInstrument().getPadGrid().getTypedItems();
    // Going backwards decides who gets the plain name: of two pads called "kick" at 2 and 7, pad 7
    // gets "kick.wav" and pad 2 "kick (2).wav".
    for (int i = pads.size(); --i >= 0;)
    {
        auto* vornPad = dynamic_cast<VornPad*> (pads.getUnchecked (i));
        if (vornPad == nullptr || vornPad->getLayers().getTypedItems().isEmpty())
            continue;

        // Distinct without regard to case: the folder may be on a file system that ignores it.
        const auto name = firstFreeName (legalStem (vornPad->getName(), i), ext,
                                         [&] (const juce::String& n) { return names.contains (n, true); });
        names.add (name);
        targets.add ({vornPad, path.getChildFile (name)});
    }
    return targets;
}

juce::Array<PadRender::Failure> PadRender::render (VornStandalone& product, VornPad* pad,
                                                   const juce::File& path, int formatIndex, int saveMode)
{
    auto* format = formatAt (formatIndex);
    const auto extension = format != nullptr ? withDot (format->getFileExtensions()[0]) : juce::String();
    const auto targets = findTargets (product, pad, path, extension);

    // One reason for the whole batch, or none.
    juce::String common;
    auto* instance = product.getSlaveInstance();
    // The comparison below is written as not greater than zero so that NaN fails it as well;
    // infinity needs its own test.
    const double rate = product.getInstrument().getSampleRate();
    const auto folder = pad != nullptr ? targets.getFirst().file.getParentDirectory() : path;
    if (format == nullptr)
        common = "no audio format is registered";
    else if (instance == nullptr)
        common = "the product has no preview instance";
    else if (!(rate > 0.0) || !std::isfinite (rate))
        common = "the product has no processing rate yet";
    else if (path.getFullPathName().isEmpty() || !folder.isDirectory())
        common = "the folder \"" + folder.getFullPathName() + "\" does not exist";

    juce::Array<Failure> failures;
    juce::StringArray chosen;
    for (const auto& target : targets)
    {
        // A reason shared by the batch is copied to each target. The loop then skips resolve, so
        // no existing file is deleted for a render that cannot start.
        juce::String reason = common;
        auto file = target.file;
        std::unique_ptr<juce::AudioFormatWriter> writer;

        if (reason.isEmpty())
        {
            file = resolve (target.file, saveMode, chosen, reason);
            if (reason.isEmpty())
            {
                // Recorded before the writer is opened, so the name stays reserved for the rest of
                // the batch even if opening fails.
                chosen.add (file.getFullPathName());
                writer = openWriter (*format, file, rate, reason);
            }
        }

        if (writer != nullptr && !instance->renderPad (target.pad, std::move (writer)))
        {
            // The writer went with the call and completed an empty file.
            file.deleteFile();
            reason = "the preview instance started no render";
        }

        // When resolve refuses, it returns an empty File; the failure then names the file that was
        // wanted instead.
        if (reason.isNotEmpty())
            failures.add ({target.pad->getName(), file == juce::File() ? target.file : file, reason});
    }

    if (!failures.isEmpty())
        ErrorAlert::show (describe (failures));
    return failures;
}
