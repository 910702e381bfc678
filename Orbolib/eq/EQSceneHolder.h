#pragma once

#include "EQScene.h"

#include "Orbolib/fx/BandFilterState.h"

class EQScenes;

/** What an EQ element keeps of its scene: the scene and one filter state per band (never fewer). */
class EQSceneHolder
{
public:
    /** The scene without owner: the element attaches itself once it is fully built. */
    EQSceneHolder();
    ~EQSceneHolder();

    /** The element the scene asks for its defaults and sizes (null while it is being destroyed). */
    void setOwner (EQScenes* owner);

    /**
        Prepares the scene for blocks of that many frames at the rate, then sizes the band states,
        sets their smoothing (44.1 / rate) and resets them. Message thread.
    */
    void prepare (int maximumFrames, double rate);

    /** Appends unbound states until there is one per band of the list. */
    void ensureBandStates();

    EQScene& getScene() { return *scene; }
    const EQScene& getScene() const { return *scene; }
    int getNumBandStates() const { return bandStates.size(); }
    const BandFilterState* getBandState (int index) const { return bandStates[index]; }
    double getSampleRate() const { return sampleRate; }

private:
    juce::OwnedArray<BandFilterState> bandStates;
    juce::WeakReference<EQScenes> owner;
    std::unique_ptr<EQScene> scene;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (EQSceneHolder)
};
