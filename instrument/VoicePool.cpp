/*
 * Keeps a pool of ready voices so that the audio thread can start notes without creating any.
 * obtainVoice and returnVoice move voices out of and into the free list; a miss or a finished
 * retired voice requests a notification, and handleNotification then deletes and creates voices.
 * allVoices owns the pool, freeVoices points into it, and retiredVoices owns voices that were
 * playing when the pool was cleared. One lock guards the three lists.
 */
#include "instrument/VoicePool.h"
#include "instrument/VoiceGroup.h"

#include <algorithm>

VoiceSource::VoiceSource (DeferredDeletable* ownerToRetain)
    : owner (ownerToRetain)
{
}

VoiceSource::~VoiceSource()
{
    finishPlayingVoices();

    const juce::ScopedLock sl (lock);
    freeVoices.clear();
    allVoices.clear();
    retiredVoices.clear();
}

void VoiceSource::finishPlayingVoices()
{
    // Voices still sounding leave their groups first, so no group renders a deleted voice.
    std::vector<Voice*> playing;
    {
        const juce::ScopedLock sl (lock);
        for (auto& v : allVoices)
            if (!v->inPool)
                playing.push_back (v.get());
        for (auto& v : retiredVoices)
            if (!v->retiredAndFinished.load())
                playing.push_back (v.get());
    }

    // Done without the source's lock: a start holds the group's lock and then takes this one, so
    // taking them the other way round could deadlock.
    for (auto* v : playing)
        finishVoice (*v);
}

int VoiceSource::getTargetPoolSize()
{
    if (!canFillPool())
        return 0;

    const auto preferred = getPreferredVoiceCount();
    if (preferred <= 0)
        return 0;

    // A preferred count of 8 gives 16 voices; 300 is clamped to 128 and gives 256, if maxPoolSize
    // allows it.
    return juce::jmin (maxPoolSize, 2 * juce::jlimit (1, 128, preferred));
}

Voice* VoiceSource::obtainVoice() noexcept // audio thread
{
    {
        const juce::ScopedLock sl (lock);
        if (!freeVoices.empty())
        {
            auto* voice = freeVoices.back();
            freeVoices.pop_back();
            voice->inPool = false;

            // One hold on the owner per voice handed out; returnVoice gives it back.
            if (owner != nullptr)
                owner->retainForAudio();

            return voice;
        }
    }

    missedStarts.fetch_add (1, std::memory_order_relaxed);
    requestNotification();
    return nullptr;
}

void VoiceSource::returnVoice (Voice& voice) noexcept // audio thread
{
    {
        const juce::ScopedLock sl (lock);
        // A second return would list the voice twice and let two notes share it.
        if (voice.inPool)
            return;

        if (voice.retired)
        {
            voice.retiredAndFinished.store (true);
            requestNotification();
        }
        else
        {
            voice.inPool = true;
            // Storage was reserved for every pooled voice when it joined: no allocation here.
            freeVoices.push_back (&voice);
        }
    }

    if (owner != nullptr)
        owner->releaseFromAudio();
}

void VoiceSource::clearVoices()
{
    std::vector<std::unique_ptr<Voice>> toDelete;
    {
        const juce::ScopedLock sl (lock);
        // With 16 voices of which 3 are sounding, 13 are deleted and 3 retired. Retired ones do
        // not count towards the pool size, so a refill makes the full number again.
        for (int i = (int)allVoices.size(); --i >= 0;)
        {
            auto& v = allVoices[(size_t)i];
            if (v->inPool)
            {
                toDelete.push_back (std::move (v));
            }
            else
            {
                v->retired = true;
                retiredVoices.push_back (std::move (v));
            }
        }

        allVoices.clear();
        freeVoices.clear();
    }
    // Deleted outside the lock: a voice's destructor may let go of chains and sounds.
}

void VoiceSource::ensurePoolSize()
{
    const auto target = getTargetPoolSize();
    int missing;
    {
        const juce::ScopedLock sl (lock);
        missing = target - (int)allVoices.size();
    }

    if (missing <= 0)
        return;

    // Voices are built before the lock is taken, so the audio thread does not wait for their
    // construction.
    std::vector<std::unique_ptr<Voice>> made;
    made.reserve ((size_t)missing);
    for (int i = 0; i < missing; ++i)
    {
        std::unique_ptr<Voice> v (createVoice());
        if (v == nullptr)
            break;

        v->source = this;
        prepareNewVoice (*v);
        made.push_back (std::move (v));
    }

    const juce::ScopedLock sl (lock);
    const auto total = allVoices.size() + made.size();
    allVoices.reserve (total);
    freeVoices.reserve (total);

    for (auto& v : made)
    {
        v->inPool = true;
        freeVoices.push_back (v.get());
        allVoices.push_back (std::move (v));
    }
}

void VoiceSource::refillVoices()
{
    // Cleared first: with the old voices still counted, a full pool would miss nothing and no
    // voice would be made.
    clearVoices();
    ensurePoolSize();
}

void VoiceSource::deleteFinishedVoices()
{
    // Declared outside the locked block, so the voices are destroyed after the lock is released.
    std::vector<std::unique_ptr<Voice>> toDelete;
    {
        const juce::ScopedLock sl (lock);
        for (auto it = retiredVoices.begin(); it != retiredVoices.end();)
        {
            if ((*it)->retiredAndFinished.load())
            {
                toDelete.push_back (std::move (*it));
                it = retiredVoices.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void VoiceSource::handleNotification()
{
    deleteFinishedVoices();
    ensurePoolSize();
    poolNotified();
}

int VoiceSource::getPoolSize() const
{
    const juce::ScopedLock sl (lock);
    return (int)allVoices.size();
}

int VoiceSource::getNumFreeVoices() const
{
    const juce::ScopedLock sl (lock);
    return (int)freeVoices.size();
}

int VoiceSource::getNumRetiredVoices() const
{
    const juce::ScopedLock sl (lock);
    return (int)retiredVoices.size();
}

void VoiceSource::forEachVoice (const std::function<void (Voice&)>& function)
{
    // The lock is held during the calls, so the function must not add or clear voices: that would
    // change the list under the loop. Retired voices are not visited.
    const juce::ScopedLock sl (lock);
    for (auto& v : allVoices)
        function (*v);
}
