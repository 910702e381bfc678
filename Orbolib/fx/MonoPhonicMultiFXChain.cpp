/*
 * Gathers a block, delays it and runs the effects on it in place; the delay still applies while
 * the chain is disabled.
 */
#include "MonoPhonicMultiFXChain.h"

MonoPhonicMultiFXChain::MonoPhonicMultiFXChain (int flag)
    : MultiFXChain (flag != 0 ? 1 : 0)
    , delayRing (std::make_unique<SSE2DelayRing>())
{
}

MonoPhonicMultiFXChain::~MonoPhonicMultiFXChain()
{
    masterReference.clear();
}

void MonoPhonicMultiFXChain::runBlock (int numFrames)
{
    fillToEnd (numFrames);

    auto& current = getCurrentBuffer();
    delayRing->process (current);
    processDoubleBlock (current);
}
