// A sound or a sound list read from outside XML (a state, a preset, a duplicate): restored values
// act clamped, and the sample files the text names are looked for only inside one test folder.
#include "FuzzSoundFiles.h"

#include "instrument/SoundList.h"

#include <cmath>

using namespace fuzzChecks;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto element = readConfinedXml (data, size);
    if (element == nullptr)
        return 0;
    const int flags = size % 2 == 0 ? XmlFlags::fullState : XmlFlags::soundSetupPreset;

    {
        BriskoSound sound;
        sound.readXml (element.get(), flags, nullptr);
        sound.prepare (64, 48000.0);
        checkSound (sound);
    }

    {
        SoundList list;
        list.prepare (64, 44100.0);
        juce::XmlElement parent ("resources");
        parent.addChildElement (new juce::XmlElement (*element));
        parent.getChildElement (0)->setTagName ("soundlist");
        list.loadFromXml (&parent, XmlFlags::fullState, nullptr);

        for (auto* sound : list.getTypedItems())
            checkSound (*sound);

        list.clear (nullptr);
    }

    finishSoundRun();
    return 0;
}
