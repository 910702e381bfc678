#include "instrument/LayerVoice.h"
#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/PadVoice.h"
#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/VoiceGroup.h"
#include "instrument/VoiceParameterSet.h"

#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/frame/AudioPort.h"

#include <cmath>
#include <limits>

namespace
{
// A list cleared without a history takes its items out without telling them.
bool isListed (ModulationSource& source)
{
    auto* list = source.getCurrentList();
    if (list == nullptr || List::isTrashList (list))
        return false;

    for (int i = list->size(); --i >= 0;)
        if (dynamic_cast<ModulationSource*> (list->getItem (i)) == &source)
            return true;

    return false;
}
} // namespace

LayerVoice::LayerVoice (SoundSetup& owner)
    : layer (owner)
{
    // A source that left its list is being deleted: a renderer would keep it alive.
    for (auto* source : layer.getUsedModulationSources())
        if (isListed (*source))
            if (auto* r = source->createRenderer())
            {
                renderers.emplace_back (r);
                rendererSources.emplace_back (source);
            }

    if (auto* sampler = dynamic_cast<SamplerSoundSourceProvider*> (&layer.getProvider()))
        soundSource = sampler->createSoundSource();

    timebase.setTimeInSamples (0);
    timebase.setPpqPosition (0.0);
}

LayerVoice::~LayerVoice()
{
    voiceChain.end();
    if (soundSource != nullptr)
        soundSource->reset();
}

ModulationSourceRenderer* LayerVoice::getRenderer (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int)renderers.size()) ? renderers[(size_t)index].get() : nullptr;
}

bool LayerVoice::holdsSourceOutsideItsList() const
{
    for (auto& source : rendererSources)
        if (source != nullptr && !isListed (*source))
            return true;

    return false;
}

void LayerVoice::reserveChainState()
{
    voiceChain.reserve (layer.getVoiceFX());
}

//==============================================================================
int LayerVoice::computePredelay (double padValue, double layerValue, double sampleRate, int compensation,
                                 int latency) noexcept
{
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate))
        sampleRate = 44100.0;

    // Restored or modulated values may lie anywhere: used within -1..1, summed where no int
    // conversion can overflow, and only then limited to what a countdown can hold.
    const auto seconds = VoiceParameterSet::predelaySeconds (padValue) + VoiceParameterSet::predelaySeconds (layerValue);
    auto frames = (double)compensation + (double)latency + std::trunc (sampleRate * seconds);
    if (!std::isfinite (frames))
        frames = 0.0;

    return (int)juce::jlimit (0.0, (double)std::numeric_limits<int>::max(), frames);
}

double LayerVoice::getLayerPredelayValue() const noexcept
{
    auto& p = layer.getPredelay();
    return SamplerSoundSource::applyVoiceConstants (p, p.getValue());
}

PadVoiceHost* LayerVoice::findHost() const noexcept
{
    if (parent != nullptr)
        return &parent->getPad();

    auto* list = layer.getLayerList();
    return list != nullptr ? list->getPadVoiceHost() : nullptr;
}

//==============================================================================
void LayerVoice::start (const VoiceParameterSet* parameters) // audio thread
{
    timebase.setPpqPosition (0.0);
    timebase.setTimeInSamples (0);
    fade = 0.0f;
    releaseCountdown = 0;

    for (auto i = renderers.size(); i-- > 0;)
        renderers[i]->start();

    if (soundSource != nullptr)
        soundSource->start (parameters);

    chainRunning = voiceChain.start (layer.getVoiceFX());

    auto* host = findHost();
    const auto rate = host != nullptr ? host->getVoiceSampleRate() : layer.getSampleRate();
    voiceRate = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    const auto latency = host != nullptr ? host->getInstrumentLatency() : 0;
    const auto c = parameters != nullptr ? parameters->getPredelay().getValue() : 0.0;

    delayLength = computePredelay (c, getLayerPredelayValue(), voiceRate, layer.getStartDelay(), latency);
    delayRemaining = delayLength;
}

void LayerVoice::releaseRenderers() noexcept
{
    for (auto i = renderers.size(); i-- > 0;)
        renderers[i]->release();
}

void LayerVoice::release (int delaySamples) // audio thread
{
    releaseCountdown = juce::jmax (0, delaySamples);
    if (releaseCountdown != 0)
        return;

    releaseRenderers();

    // Without a player the voice is silent: a released one would only hold a pool voice.
    if (soundSource == nullptr && getGroup() != nullptr)
        finishVoice (*this);
}

void LayerVoice::choke() // audio thread, or the message thread under the group's lock
{
    // Not sounded yet, or nothing that could sound: there is nothing to fade.
    if (delayRemaining > 0 || soundSource == nullptr)
    {
        finishVoice (*this);
        return;
    }

    releaseCountdown = 0;
    if (fade == 0.0f)
        fade = 1.0f;
}

void LayerVoice::reset()
{
    voiceChain.end();
    chainRunning = false;

    if (soundSource != nullptr)
        soundSource->reset();

    fade = 0.0f;
    releaseCountdown = 0;
    delayRemaining = 0;

    if (auto* p = parent)
    {
        parent = nullptr;
        p->childFinished (*this);
    }

    // The message thread looks whether a source it renders was deleted meanwhile.
    if (!renderers.empty())
        layer.requestPoolFill();
}

//==============================================================================
void LayerVoice::renderModulation (int numFrames, int offset) noexcept
{
    for (auto i = renderers.size(); i-- > 0;)
        renderers[i]->render (numFrames, offset, &timebase);
}

bool LayerVoice::render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                         bool lastSlice) // audio thread
{
    auto* group = getGroup();
    if (group == nullptr)
        return false;

    int n = numSamples;
    int offset = startOffset;
    if (n <= 0)
        return false;

    if (soundSource == nullptr)
    {
        // Silent: it ends where its release falls (or by a choke).
        const int waited = juce::jmin (delayRemaining, n);
        delayRemaining -= waited;
        if (releaseCountdown > 0 && releaseCountdown <= n - waited)
        {
            releaseRenderers();
            finishVoice (*this);
            return true;
        }

        if (releaseCountdown > 0)
            releaseCountdown -= n - waited;
        return false;
    }

    if (delayRemaining >= n)
    {
        delayRemaining -= n;
        return false;
    }

    if (delayRemaining > 0)
    {
        offset += delayRemaining;
        n -= delayRemaining;
        delayRemaining = 0;
    }

    timebase.setBpm (transport.getBpm());

    // A delayed release that runs out at the slice's end still releases in this slice.
    const bool releasesNow = releaseCountdown > 0 && releaseCountdown <= n;
    const int split = releasesNow ? releaseCountdown : n;
    renderModulation (split, 0);
    if (releasesNow)
    {
        releaseRenderers();
        if (split < n)
            renderModulation (n - split, split);
    }

    if (auto bpm = transport.getBpm())
        timebase.setPpqPosition (timebase.getPpqPosition().orFallback (0.0) + (double)n / voiceRate * *bpm / 60.0);
    timebase.setTimeInSamples (timebase.getTimeInSamples().orFallback (0) + n);

    auto& buffer = group->getWorkBuffer();
    buffer.setSize (n);
    bool ended = soundSource->render (buffer.getData(), n);

    if (chainRunning)
        voiceChain.render (buffer);

    if (releaseCountdown > 0)
        releaseCountdown = juce::jmax (0, releaseCountdown - n);

    if (fade != 0.0f)
    {
        const auto step = group->getFadeStep();
        auto* frames = buffer.getData();
        for (int i = 0; i < n; ++i)
        {
            fade = juce::jlimit (0.0f, 1.0f, fade - step);
            frames[i] = _mm_mul_pd (frames[i], _mm_set1_pd ((double)fade));
        }

        ended = fade == 0.0f;
    }
    else if (ended)
    {
        // A sound that ends fades over the choke time from the next slice.
        fade = 1.0f;
        ended = false;
    }

    mix (buffer, n, offset, lastSlice);

    if (ended)
    {
        finishVoice (*this);
        return true;
    }

    return false;
}

void LayerVoice::mix (SSE2Buffer& frames, int numFrames, int offset, bool) noexcept
{
    if (auto port = layer.getOutputTarget())
    {
        auto& channels = port->getBuffer();
        const int numChannels = juce::jmin (2, channels.getNumChannels());

        // Channel 0 takes the second value of each pair, channel 1 the first.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& d = channels.getDescriptor (ch);
            const int end = juce::jmin (offset + numFrames, d.length);
            if (d.data != nullptr)
                for (int i = juce::jmax (0, offset); i < end; ++i)
                {
                    alignas (16) double pair[2];
                    _mm_store_pd (pair, frames[i - offset]);
                    d.data[i] += (float)pair[ch == 0 ? 1 : 0];
                }

            // Counted in every slice written: a voice that ends before the last slice still counts.
            channels.markWritten (ch);
        }

        return;
    }

    auto& bus = layer.getLayerFX();
    if (bus.isPreparedThisBlock())
        bus.write (frames, offset, numFrames);
}
