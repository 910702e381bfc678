#include "product/VornAudioFilePlayer.h"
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
