#pragma once

#include "instrument/VoiceGroup.h"
#include "instrument/VoicePool.h"

#include <functional>

/**
    A voice that plays the group's rules and nothing else: choke fades with the group's step (or
    finishes at once during its start delay), release finishes after its deferral, reset is
    counted. It adds a constant to the group's work buffer so renders can be observed.
*/
class FakeVoice : public Voice
{
public:
    bool render (int numSamples, int, const juce::AudioPlayHead::PositionInfo&, bool) override
    {
        ++renders;
        auto* group = getGroup();
        if (group != nullptr)
        {
            auto* d = group->getWorkBuffer().getDoubles();
            for (int i = 0; i < 2 * numSamples; ++i)
                d[i] += 1.0;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            if (delayRemaining > 0)
                --delayRemaining;

            if (releaseCountdown >= 0 && releaseCountdown-- == 0)
            {
                finishVoice (*this);
                return true;
            }

            if (fading)
            {
                gain = juce::jlimit (0.0f, 1.0f, gain - (group != nullptr ? group->getFadeStep() : 1.0f));
                if (gain <= 0.0f)
                {
                    finishVoice (*this);
                    return true;
                }
            }
        }
        return false;
    }

    void release (int delaySamples) override
    {
        releasedWith = delaySamples;
        if (finishOnRelease)
            releaseCountdown = delaySamples;
    }

    void choke() override
    {
        ++chokes;
        if (onChoke)
            onChoke();

        if (delayRemaining > 0)
        {
            finishVoice (*this);
            return;
        }

        if (!fading)
        {
            fading = true;
            gain = 1.0f;
        }
    }

    void reset() override
    {
        ++resets;
        fading = false;
        releaseCountdown = -1;
        gain = 1.0f;
    }

    bool isFading() const override { return fading; }

    void start (const VoiceParameterSet*) override
    {
        ++starts;
        delayLength = startDelay;
        delayRemaining = startDelay;
    }

    void setDelay (int length, int remaining)
    {
        delayLength = length;
        delayRemaining = remaining;
    }

    int startDelay = 0;
    bool fading = false;
    bool finishOnRelease = true;
    float gain = 1.0f;
    int releaseCountdown = -1;
    int releasedWith = -1;
    int chokes = 0, resets = 0, starts = 0, renders = 0;
    std::function<void()> onChoke;
};

/** A pool of fake voices with a settable limit; it fills to twice the limit on request. */
class FakeSource : public VoiceSource
{
public:
    explicit FakeSource (int limit = 8, DeferredDeletable* owner = nullptr)
        : VoiceSource (owner)
        , preferred (limit)
    {
    }

    ~FakeSource() override = default;

    Voice* createVoice() override
    {
        ++made;
        return new FakeVoice();
    }

    int getPreferredVoiceCount() override { return preferred; }
    bool canFillPool() override { return fillable; }

    int preferred;
    bool fillable = true;
    int made = 0;
};

inline FakeVoice* fake (Voice* v) { return dynamic_cast<FakeVoice*> (v); }

inline juce::AudioPlayHead::PositionInfo noTransport()
{
    return {};
}
