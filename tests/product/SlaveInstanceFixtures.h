#pragma once

#include "ProductFixtures.h"

#include "product/SlaveInstance.h"

#include "Orbolib/core/SimpleTaggedItem.h"

#include <functional>

namespace previewFixtures
{
/** Two channels holding one level for the given frames. */
inline juce::AudioBuffer<float> level (int frames, float value)
{
    juce::AudioBuffer<float> signal (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (signal.getWritePointer (ch), value, frames);
    return signal;
}

/**
    The main product with its preview instance, preset files in a temporary folder, and the
    message loop pumped while the main product renders blocks on the test thread (the pull
    empties the jobs' MIDI; the jobs take the message-manager lock).
*/
class PreviewTest : public productFixtures::ProductTest
{
protected:
    PreviewTest() { presets.createDirectory(); }

    SlaveInstance& instance() { return *product->getSlaveInstance(); }
    VornPad& pad (int index) { return *grid().getVornPads()[index]; }

    /** Pad index on note 36 + index with one layer of the level: a one-shot or a loop. */
    VornPad& levelPad (int index, float value, int frames, bool looping)
    {
        auto& p = pad (index);
        p.setNoteNumber (36 + index);
        auto* sound = addSound (level (frames, value));
        if (!looping)
            soundFixtures::readInto (*sound, soundXml().replace ("loopmode=\"1\"", "loopmode=\"0\""),
                                     XmlFlags::soundSetupPreset);
        addLayer (p, sound);
        return p;
    }

    /** The pad's bus feeds a new bus on output channels 2 and 3. */
    void routeToSecondPair (VornPad& p)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->getOut().setValue (2);
        p.getBus().getTarget().setItem (bus, nullptr);
    }

    juce::File write (const juce::String& name, const juce::XmlElement& element)
    {
        auto file = presets.getChildFile (name);
        element.writeTo (file, {});
        return file;
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = presets.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    juce::File padPreset (VornPad& p, const juce::String& name)
    {
        return write (name, p.createPreset (nullptr, XmlFlags::preset)->getElement());
    }

    void listen (const juce::File& file, const juce::String& type)
    {
        SimpleTaggedItem item (file, type, file.getFileNameWithoutExtension());
        instance().taggedItemHandled (item);
    }

    /** One main block of n frames; returns the peak of channel 0. */
    float block (int n = 512)
    {
        render (n);
        return peak (0);
    }

    /** Renders main blocks and pumps the message loop until the condition holds. */
    bool playUntil (const std::function<bool()>& condition, int timeoutMs = 10000, int n = 512)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            block (n);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
        return true;
    }

    /** Pumps only: listed jobs keep their MIDI. */
    bool pumpFor (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return pumpUntil (condition, timeoutMs);
    }

    bool listed (int count)
    {
        return pumpFor ([&] { return instance().getNumActivePreviews() == count; });
    }

    bool jobsEnded() { return playUntil ([&] { return instance().getNumJobs() == 0; }); }

    bool soundsReady()
    {
        return pumpFor (
                   [&]
                   {
                       for (auto* s : resources().getSoundList().getTypedItems())
                           if (!s->getPlayRecord().hasData())
                               return false;
                       return true;
                   },
                   5000) &&
               fillPools();
    }

    const juce::File presets{folders.root.getChildFile ("presets")};
};
} // namespace previewFixtures
