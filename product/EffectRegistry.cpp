/*
 * Fills an effect registry with factories, each filed under one of four category names, in one
 * fixed sequence. The overload that takes a manager holds the list; the one without arguments
 * fetches the process-wide manager and passes it on, so both paths give the same order. Repeated
 * calls rely on registerOnce to leave existing entries alone.
 */
#include "product/EffectRegistry.h"

#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/fx/Bitcrusher.h"
#include "Orbolib/fx/CompStrip.h"
#include "Orbolib/fx/CompressorH.h"
#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/LumoStrip.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/MultiFXSubChain.h"
#include "Orbolib/fx/QLamp.h"
#include "Orbolib/fx/SVFFilter.h"
#include "Orbolib/fx/SampleReducer.h"
#include "Orbolib/fx/Saturation.h"
#include "Orbolib/fx/SplitChain.h"
#include "Orbolib/fx/StereoAmp.h"
#include "Orbolib/fx/StereoDelay.h"
#include "Orbolib/fx/TOLMA.h"
#include "Orbolib/fx/Transient.h"

void registerEffectFactories (MultiFXChainElemtentManager& r)
{
    // The order makes the groups ("filter", "util", "distortion", "dynamic") and decides which
    // factory a "typename" finds first.
    r.registerOnce<EQbandFactory> ("filter");
    r.registerOnce<StereoAmp::Factory> ("util");
    // The categories alternate on purpose of the sequence: sorting these lines by category would
    // keep the groups but change which factory comes first in a search across all of them.
    r.registerOnce<SVFFilterFXFactory> ("filter");
    r.registerOnce<StereoDelay::Factory> ("util");
    r.registerOnce<Bitcrusher::Factory> ("distortion");
    r.registerOnce<SampleReducer::Factory> ("distortion");
    r.registerOnce<CompressorHFactory> ("dynamic");
    r.registerOnce<TOLMA::Factory> ("dynamic");
    r.registerOnce<QLamp::Factory> ("distortion");
    r.registerOnce<LumoStrip::Factory> ("dynamic");
    r.registerOnce<CompStrip::Factory> ("dynamic");
    r.registerOnce<EQScenes::Factory> ("filter");
    r.registerOnce<Transient::Factory> ("dynamic");
    r.registerOnce<SplitChain::Factory> ("util");
    r.registerOnce<MultiFXSubChain::Factory> ("util");
    r.registerOnce<SaturationFactory> ("distortion");
}

void registerEffectFactories()
{
    registerEffectFactories (*MultiFXChainElemtentManager::getInstance());
}
