/*
 * Owns a scene together with its bands' filter states and keeps both fitted to the sample rate.
 */
#include "EQSceneHolder.h"
#include "EQScenes.h"

EQSceneHolder::EQSceneHolder()
    : scene (std::make_unique<EQScene> (nullptr))
{
}

void EQSceneHolder::setOwner (EQScenes* o)
{
    owner = o;
    scene->setOwner (o);
}

EQSceneHolder::~EQSceneHolder()
{
    scene.reset();
    owner = nullptr;
    for (int i = bandStates.size(); --i >= 0;)
        bandStates.remove (i);
}

void EQSceneHolder::prepare (int maximumFrames, double rate)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rate > 0.0))
        return;

    sampleRate = rate;
    scene->prepare (maximumFrames, rate);
    ensureBandStates();

    for (int i = bandStates.size(); --i >= 0;)
    {
        auto* s = bandStates.getUnchecked (i);
        // At 44100 this gives 0.001, with 0.999 kept.
        s->approach = 44.1 / rate;
        s->keep = 1.0 - s->approach;
        s->reset();
    }
}

// Only appends, so existing states keep their contents.
void EQSceneHolder::ensureBandStates()
{
    while (bandStates.size() < scene->getNumBands())
    {
        auto* s = bandStates.add (new BandFilterState());
        if (sampleRate > 0.0)
        {
            s->approach = 44.1 / sampleRate;
            s->keep = 1.0 - s->approach;
        }
    }
}
