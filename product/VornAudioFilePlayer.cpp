/*
 * Ties the browser's preview player to its product through a weak reference.
 */
#include "product/VornAudioFilePlayer.h"
#include "product/VornAudioFilePlayerGUI.h"
#include "product/VornStandalone.h"

VornAudioFilePlayer::VornAudioFilePlayer (VornStandalone* p)
    : product (p)
{
}

VornAudioFilePlayer::~VornAudioFilePlayer() = default;

VornStandalone* VornAudioFilePlayer::getProduct() const
{
    return product.get();
}

juce::Component* VornAudioFilePlayer::createUI()
{
    // The strip's constructor dereferences the browser unchecked, so a product without one gets no
    // strip.
    auto* p = product.get();
    if (p == nullptr || p->getSortelle() == nullptr)
        return nullptr;

    return new VornAudioFilePlayerGUI (*p);
}
