#pragma once

class MultiFXChainElemtentManager;

/**
    Registers the factory of every effect a chain can hold, each under its category, in the fixed
    order the effect menus and the XML rebuild rely on. Only missing factories are added, so a
    second product adds none. Message thread.
*/
void registerEffectFactories (MultiFXChainElemtentManager& registry);

/** The same on the process-wide registry; the instruments' registration hook. */
void registerEffectFactories();
