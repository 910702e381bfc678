/*
 * Hosts one plug-in for a test: the environment says where it lies, JUCE's VST3 or LV2 format
 * turns it into an instance, and a block loop plays it. The formats share one manager, made on
 * first use and held until it is released, which must happen while JUCE still runs. State travels
 * by way of the instance's current host state: writing swaps the processor's bytes into it as
 * base64, and reading decodes them and cuts them out again. The waiting functions run the message
 * loop between checks, so they belong on the message thread.
 */
#include "PluginHost.h"

namespace pluginHost
{
namespace
{
// The processor's state starts with this number (little-endian), then the length of its text.
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr const char* lv2StateKey = "StateString>";

// An unset or relative path gives an empty File, which is no directory, so check() reports it with
// the variable's name.
juce::File fileFromEnvironment (const char* name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (name, {});
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** The range of the first quoted literal after the LV2 state key, or an empty range. */
juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    const int key = turtle.indexOf (lv2StateKey);
    if (key < 0)
        return {};
    // The search starts at the key, so quotes before it are passed over. In StateString> "QUJD"
    // the key is at 0 and the quotes are at 13 and 18, which gives the range 14 to 18 without the
    // quotes.
    const int open = turtle.indexOfChar (key, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

// The manager keeps ownership of the format, so the pointer must not outlive releaseFormats().
juce::AudioPluginFormat* formatNamed (const juce::String& name)
{
    for (int i = 0; i < formats().getNumFormats(); ++i)
        if (formats().getFormat (i)->getName() == name)
            return formats().getFormat (i);
    return nullptr;
}

/** From the state header on: the header, the text and its terminating zero. */
juce::MemoryBlock cutProcessorState (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    // The header need not be at byte 0, so every offset with 8 readable bytes is tried and the
    // first match wins.
    for (size_t i = 0; i + 8 <= size; ++i)
    {
        if (juce::ByteOrder::littleEndianInt (data + i) != stateMagic)
            continue;
        const auto length = (size_t)juce::ByteOrder::littleEndianInt (data + i + 4);
        // With the header at 4 and a text of 5 bytes the end is 4 + 8 + 5 + 1 = 18. A length that
        // points past the data is clamped to its size.
        const auto end = juce::jmin (size, i + 8 + length + 1);
        return juce::MemoryBlock (data + i, end - i);
    }
    return {};
}
} // namespace

const char* formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

Locations Locations::fromEnvironment()
{
    Locations where;
    where.vst3Bundle = fileFromEnvironment ("VORN_VST3");
    where.lv2Folder = fileFromEnvironment ("VORN_LV2_DIR");
    where.lv2Uri = juce::SystemStats::getEnvironmentVariable ("VORN_LV2_URI", {});
    where.kitFolder = fileFromEnvironment ("VORN_KIT_DIR");
    return where;
}

juce::String Locations::check() const
{
    // Only the first problem is returned, so several missing variables show up one run at a time.
    if (!vst3Bundle.isDirectory())
        return "no VST3 bundle (VORN_VST3): " + vst3Bundle.getFullPathName();
    if (!lv2Folder.isDirectory())
        return "no LV2 folder (VORN_LV2_DIR): " + lv2Folder.getFullPathName();
    if (!lv2Uri.startsWith ("https://"))
        return "no LV2 URI (VORN_LV2_URI): " + lv2Uri;
    if (!kitFolder.isDirectory())
        return "no kit folder (VORN_KIT_DIR): " + kitFolder.getFullPathName();
    return {};
}

namespace
{
// Handing out the pointer by reference lets formats() fill it and releaseFormats() empty it before
// static destruction.
std::unique_ptr<juce::AudioPluginFormatManager>& formatManager()
{
    static std::unique_ptr<juce::AudioPluginFormatManager> manager;
    return manager;
}
} // namespace

juce::AudioPluginFormatManager& formats()
{
    auto& manager = formatManager();
    // After releaseFormats() another call would build a new manager, which then lives until static
    // destruction.
    if (manager == nullptr)
    {
        manager = std::make_unique<juce::AudioPluginFormatManager>();
        manager->addDefaultFormats();
    }
    return *manager;
}

void releaseFormats()
{
    formatManager().reset();
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, const Locations& where, double rate, int block,
                                                 juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (format == Format::vst3)
    {
        auto* vst3 = formatNamed ("VST3");
        if (vst3 == nullptr)
        {
            error = "no VST3 hosting";
            return {};
        }
        vst3->findAllTypesForFile (found, where.vst3Bundle.getFullPathName());
    }
    else
    {
        auto* lv2 = formatNamed ("LV2");
        if (lv2 == nullptr)
        {
            error = "no LV2 hosting";
            return {};
        }
        // An LV2 is identified by its URI, not by a file path, so the search returns URIs and the
        // wanted one must be among them.
        const auto uris = lv2->searchPathsForPlugins (juce::FileSearchPath (where.lv2Folder.getFullPathName()), true);
        if (!uris.contains (where.lv2Uri))
        {
            error = "the LV2 folder holds no " + where.lv2Uri + " (found: " + uris.joinIntoString (", ") + ")";
            return {};
        }
        lv2->findAllTypesForFile (found, where.lv2Uri);
    }

    // Exactly one description is required: none leaves nothing to create, and several would leave
    // the choice open.
    if (found.size() != 1)
    {
        error = juce::String (found.size()) + " plug-ins found";
        return {};
    }
    return formats().createPluginInstance (*found[0], rate, block, error);
}

bool enableAllOutputs (juce::AudioPluginInstance& plugin)
{
    // Starting from a copy of the current layout keeps the inputs, and all outputs are then
    // requested in a single change.
    auto layout = plugin.getBusesLayout();
    for (int i = 0; i < plugin.getBusCount (false); ++i)
        layout.getChannelSet (false, i) = plugin.getBus (false, i)->getDefaultLayout();
    return plugin.setBusesLayout (layout);
}

juce::MemoryBlock hostStateFor (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& processorState)
{
    // The current state serves as the template, so whatever else the host format stores is kept.
    // The plug-in itself is not changed here.
    juce::MemoryBlock current;
    plugin.getStateInformation (current);

    if (format == Format::vst3)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int)current.getSize());
        if (head == nullptr)
            head = std::make_unique<juce::XmlElement> ("VST3PluginState");
        auto* component = head->getChildByName ("IComponent");
        if (component == nullptr)
            component = head->createNewChildElement ("IComponent");
        // Old text has to go first, or the reader would get both encodings run together.
        component->deleteAllTextElements();
        component->addTextElement (processorState.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*head, state);
        return state;
    }

    auto turtle = current.toString();
    const auto literal = lv2StateLiteral (turtle);
    if (literal.isEmpty())
        return {};
    // JUCE's base64 begins with the byte count and a dot, so even an empty processor state leaves
    // a literal that is not empty, "0.".
    turtle = turtle.replaceSection (literal.getStart(), literal.getLength(), processorState.toBase64Encoding());
    return juce::MemoryBlock (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
}

juce::MemoryBlock processorStateOf (juce::AudioPluginInstance& plugin, Format format)
{
    juce::MemoryBlock current;
    plugin.getStateInformation (current);

    juce::String encoded;
    if (format == Format::vst3)
    {
        if (auto head = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int)current.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                encoded = component->getAllSubText().trim();
    }
    else
    {
        const auto turtle = current.toString();
        const auto literal = lv2StateLiteral (turtle);
        // Without a literal the range is 0 to 0, the text is empty, and the function returns an
        // empty block below.
        encoded = turtle.substring (literal.getStart(), literal.getEnd());
    }

    juce::MemoryBlock bytes;
    if (encoded.isEmpty() || !bytes.fromBase64Encoding (encoded))
        return {};
    // Drops anything the format's wrapper put before the header or after the terminating zero.
    return cutProcessorState (bytes);
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int milliseconds)
{
    // The condition is tested before the clock, so even 0 ms gives it one try. A slow condition is
    // not interrupted and can overrun the limit.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (10);
    }
    return true;
}

//==============================================================================
Player::Player (juce::AudioPluginInstance& p, int blockSize)
    : plugin (p)
    , block (blockSize)
    , buffer (juce::jmax (1, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize)
{
    midi.ensureSize (4096);
}

void Player::render (const juce::MidiBuffer& events)
{
    // The buffer still holds the last output, which would otherwise be fed back as input. Events
    // at or beyond the block's length are not copied.
    buffer.clear();
    midi.clear();
    midi.addEvents (events, 0, block, 0);
    plugin.processBlock (buffer, midi);
}

std::vector<std::vector<float>> Player::record (int note, int at, int frames)
{
    std::vector<std::vector<float>> channels ((size_t)buffer.getNumChannels());
    juce::MidiBuffer first;
    if (note >= 0)
        first.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), at);

    // Whole blocks only: 100 frames in blocks of 64 give 128. The note must lie inside the first
    // block or render() drops it, and a negative note records without one.
    for (int done = 0; done < frames; done += block)
    {
        render (done == 0 ? first : juce::MidiBuffer());
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            channels[(size_t)ch].insert (channels[(size_t)ch].end(), buffer.getReadPointer (ch),
                                         buffer.getReadPointer (ch) + block);
    }
    return channels;
}

int onset (const std::vector<float>& channel, float threshold)
{
    for (size_t i = 0; i < channel.size(); ++i)
        if (std::abs (channel[i]) > threshold)
            return (int)i;
    return -1;
}

int peakFrame (const std::vector<float>& channel, float threshold)
{
    int at = -1;
    float most = threshold;
    // The strict comparison keeps the first of equal peaks: 0, 0.5, -0.8, 0.8 gives frame 2.
    for (size_t i = 0; i < channel.size(); ++i)
        if (std::abs (channel[i]) > most)
        {
            most = std::abs (channel[i]);
            at = (int)i;
        }
    return at;
}
} // namespace pluginHost
