/*
 * Answers the host from one parameter list and turns saved state into framed XML bytes and back.
 * The constructor hands the host a fixed row of slots; later changes of the list arrive through
 * listWatcher, and refreshHostSlots rebinds the slots. Saving runs createStateXml and then
 * writeStateData, loading runs parseStateData and then setStateFromXml, each under the message
 * thread lock, so a subclass gains state by overriding the two XML methods.
 */
#include "AudioProcessorLight.h"

#include "Orbolib/core/GuardedReader.h"

namespace
{
// The header of the form copyXmlToBinary writes.
constexpr juce::uint32 magicXmlNumber = 0x21324356;

juce::String channelName (const char* prefix, int index)
{
    // Channels are numbered in pairs from 1: index 0 gives "1 L", index 1 gives "1 R" and index 3
    // gives "2 R", each after the prefix.
    return juce::String (prefix) + juce::String (index / 2 + 1) + " " + (index % 2 == 0 ? "L" : "R");
}
} // namespace

AudioProcessorLight::AudioProcessorLight (const juce::AudioProcessor::BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
    pluginParameters.setName ("pluginParameters");

    for (int i = 0; i < numHostSlots; ++i)
    {
        auto* slot = new HostParameterSlot (*this, i);
        slots.add (slot);
        // The base processor takes ownership of the slot here, so the slots array holds plain
        // pointers and must not delete them.
        addParameter (slot);
    }

    pluginParameters.addChangeListener (&listWatcher);
}

AudioProcessorLight::~AudioProcessorLight()
{
    // The lock comes before the listener is removed, so no change callback can run on the message
    // thread while the members go away.
    holdMessageThreadUntilDestroyed();
    pluginParameters.removeChangeListener (&listWatcher);
}

void AudioProcessorLight::holdMessageThreadUntilDestroyed()
{
    // A subclass destructor may have taken the lock already; the first one is kept.
    if (teardownLock == nullptr)
        teardownLock = std::make_unique<ScopedMessageThreadLock>();
}

//==============================================================================
void AudioProcessorLight::getStateInformation (juce::MemoryBlock& destData)
{
    const ScopedMessageThreadLock messageThread;
    // Without an element destData is left exactly as the caller passed it.
    if (auto element = createStateXml())
        writeStateData (*element, destData);
}

void AudioProcessorLight::writeStateData (const juce::XmlElement& element, juce::MemoryBlock& destData)
{
    // The frame copyXmlToBinary writes, but not its one-line text: JUCE's one-line writer passes a
    // null line end to an element that follows text and has children, and crashes on it.
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = false;
    format.newLineChars = "\n";

    destData.reset();
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) magicXmlNumber);
        // Holds the place of the text length, which is known only after the element is written.
        out.writeInt (0);
        element.writeTo (out, format);
        out.writeByte (0);
    }

    // The stream's destructor has trimmed the block to the bytes written, which is why it sits in
    // its own scope. Taking off 8 header bytes and the closing zero leaves the text: 109 bytes in
    // all means a length of 100.
    const auto textLength = (juce::uint32) destData.getSize() - 9;
    static_cast<juce::uint32*> (destData.getData())[1] = juce::ByteOrder::swapIfBigEndian (textLength);
}

std::unique_ptr<juce::XmlElement> AudioProcessorLight::parseStateData (const void* data, int sizeInBytes,
                                                                       juce::String* error)
{
    // The size test must stay ahead of the magic number test, which reads the first four bytes.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
    {
        if (error != nullptr)
            *error = "no XML state";
        return nullptr;
    }

    // The stated length is only an upper limit: with 50 bytes of data and a stated length of 100,
    // 42 bytes are parsed.
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length == 0)
    {
        if (error != nullptr)
            *error = "empty XML state";
        return nullptr;
    }

    // getXmlFromBinary would make a juce::String of any bytes and hand it to JUCE's recursive
    // parser; the guarded reader checks the bytes themselves, within both the stated length and
    // the size.
    return GuardedReader::parseXml (juce::addBytesToPointer (data, 8), juce::jmin ((size_t) sizeInBytes - 8, length),
                                    error);
}

void AudioProcessorLight::setStateInformation (const void* data, int sizeInBytes)
{
    const ScopedMessageThreadLock messageThread;
    if (auto element = parseStateData (data, sizeInBytes))
        setStateFromXml (*element);
}

const juce::String AudioProcessorLight::getInputChannelName (int channelIndex) const
{
    return channelName ("In ", channelIndex);
}

const juce::String AudioProcessorLight::getOutputChannelName (int channelIndex) const
{
    return channelName ("Out ", channelIndex);
}

//==============================================================================
bool AudioProcessorLight::isHostAutomatable (int index)
{
    auto* p = pluginParameters.getParameter (index);
    return p == nullptr || !p->isReadOnly();
}

void AudioProcessorLight::setStateFromXml (const juce::XmlElement&) {}

std::unique_ptr<juce::XmlElement> AudioProcessorLight::createStateXml()
{
    return nullptr;
}

//==============================================================================
juce::String AudioProcessorLight::getPluginParameterName (int index)
{
    return pluginParameters.getParameterName (index);
}

float AudioProcessorLight::getPluginParameterValue (int index)
{
    if (auto* p = pluginParameters.getParameter (index))
        return (float)p->getNormalisedValue();

    return 0.0f;
}

juce::String AudioProcessorLight::getPluginParameterText (int index)
{
    if (auto* p = pluginParameters.getParameter (index))
        return p->getText();

    return {};
}

float AudioProcessorLight::getPluginParameterDefaultValue (int index)
{
    if (auto* p = pluginParameters.getParameter (index))
        return (float)p->getNormalisedDefault();

    return 0.0f;
}

void AudioProcessorLight::setPluginParameterValue (int index, float normalisedValue)
{
    if (auto* p = pluginParameters.getParameter (index))
        p->setNormalisedValue (nullptr, (double)normalisedValue);
}

void AudioProcessorLight::refreshHostSlots()
{
    bool changed = false;
    // refreshBinding stands left of the || so that every slot is refreshed; the other way round,
    // the first change would skip the slots after it. The host then gets one notice for all of
    // them.
    for (auto* slot : slots)
        changed = slot->refreshBinding() || changed;

    if (changed)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}
