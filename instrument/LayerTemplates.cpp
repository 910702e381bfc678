/*
 * Creates the shared template list on first request and returns that same object until it is
 * destroyed; one mutex guards the pointer in both places, so two threads cannot each create a
 * list.
 */
#include "instrument/LayerTemplates.h"

#include <mutex>

namespace
{
std::mutex instanceMutex;
SoundSetupTemplates* instance = nullptr;
} // namespace

SoundSetupTemplates::SoundSetupTemplates()
    : PresetList<Preset> ("SoundSetup", "soundsetup", "Vorn")
{
}

SoundSetupTemplates::~SoundSetupTemplates()
{
    const std::lock_guard<std::mutex> guard (instanceMutex);
    if (instance == this)
        instance = nullptr;
}

SoundSetupTemplates* SoundSetupTemplates::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceMutex);
    if (instance == nullptr)
        instance = new SoundSetupTemplates();

    return instance;
}
