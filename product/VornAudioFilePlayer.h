#pragma once

#include "Orbolib/audiodata/AudioFilePlayer.h"

class VornStandalone;

/** The browser's preview player as the product makes it: the plain player, knowing its product. */
class VornAudioFilePlayer : public AudioFilePlayer
{
public:
    /** A null product gives a player that knows none. */
    explicit VornAudioFilePlayer (VornStandalone* product);
    ~VornAudioFilePlayer() override;

    /** Null once the product is gone. */
    VornStandalone* getProduct() const;

    /** A new strip with the bus chooser, owned by the caller; null once the product is gone. */
    juce::Component* createUI() override;

private:
    juce::WeakReference<VornStandalone> product;

    JUCE_DECLARE_NON_COPYABLE (VornAudioFilePlayer)
};
