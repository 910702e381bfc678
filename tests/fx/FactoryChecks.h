#pragma once

#include "ChainTestTypes.h"

#include "Orbolib/fx/QLamp.h"
#include "Orbolib/fx/StereoDelay.h"

#include <gtest/gtest.h>

/** What a unit's factory is expected to be and where the registry files it. */
struct ExpectedFactory
{
    const char* group;
    const char* name;
    const char* icon;
    bool inVoiceChains;
};

/** Registers the unit's factory twice (the second call finds the first) and checks it against the
    expectation. Two more groups make the registry's menu list its groups as submenus. */
template <class Registrar> void expectRegisteredOnce (const ExpectedFactory& expected)
{
    auto* factory = Registrar::registerFactory();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory, Registrar::registerFactory());
    EXPECT_EQ (factory->getName(), expected.name);
    EXPECT_EQ (factory->getIconName(), expected.icon);
    EXPECT_EQ (factory->isAvailableInVoiceChain(), expected.inVoiceChains);

    StereoDelay::registerFactory();
    QLamp::registerFactory();
    EXPECT_TRUE (isFiledUnder (expected.group, expected.name)) << expected.name;
}
