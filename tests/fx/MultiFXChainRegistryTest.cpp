/*
 * Gives test factories to a registry and checks the menu built from them, the factory chosen for a
 * stored element, the icon names and the muting of effects in a voice chain. The menu and lookup
 * tests use a registry of their own, so their ids and order do not depend on what else the process
 * has registered. A creation counter on the factories shows which one did the work.
 */
#include "ChainTestTypes.h"

#include <gtest/gtest.h>

TEST (MultiFXChainRegistry, groupsBecomeSubmenusLastCreatedFirst)
{
    MultiFXChainElemtentManager registry;
    auto* a = new CurveFactory ("Lowpass", false);
    auto* b = new CurveFactory ("Gain", true);
    auto* c = new CurveFactory ("Crush", true);
    auto* d = new CurveFactory ("Comp", false);
    registry.registerFactory (a, "filter");
    registry.registerFactory (b, "util");
    registry.registerFactory (c, "distortion");
    registry.registerFactory (d, "dynamic");
    // A second registration must add no entry and move none: Gain keeps its id 102 and its group
    // stays in place.
    registry.registerFactory (b, "util"); // once only

    juce::PopupMenu menu;
    registry.addToMenu (menu, 100, 0);

    juce::StringArray names;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        names.add (it.getItem().text);
        // The top level holds the groups, so the effect ids are read one level down. The submenu
        // pointer is null for an entry that has none.
        if (auto* sub = it.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator si (*sub); si.next();)
                ids.add (si.getItem().itemID);
    }

    EXPECT_EQ (names.joinIntoString (","), "dynamic,distortion,util,filter");
    // Ids follow registration, the offset 100 plus 1 for Lowpass up to 4 for Comp, while the menu
    // runs backwards through the groups, so they come out falling.
    EXPECT_EQ (ids, juce::Array<int> ({104, 103, 102, 101}));

    // A voice chain's menu lists only the voice-capable effects.
    juce::PopupMenu voiceMenu;
    registry.addToMenu (voiceMenu, 0, 1);
    // Only Gain and Crush may run per voice. Their two groups remain, and a group with nothing to
    // offer is left out instead of appearing empty.
    EXPECT_EQ (voiceMenu.getNumItems(), 2);
    EXPECT_TRUE (b->isAvailable (1));
    EXPECT_FALSE (a->isAvailable (1));
    EXPECT_TRUE (a->isAvailable (0));
}

TEST (MultiFXChainRegistry, theLaterOfTwoFactoriesOfOneNameWins)
{
    MultiFXChainElemtentManager registry;
    auto* first = new CurveFactory ("Same", false);
    auto* second = new CurveFactory ("Same", false);
    registry.registerFactory (first, "util");
    registry.registerFactory (second, "util");

    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", "Same");
    std::unique_ptr<MultiFXChainElement> made (registry.createElementFromXml (&e));
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getFactory(), second);
    // The counters show that the earlier factory was not even tried before the later one made the
    // element.
    EXPECT_EQ (second->made, 1);
    EXPECT_EQ (first->made, 0);

    // No "typename" and a wrong case match nothing.
    juce::XmlElement bare ("multifxchainelement");
    EXPECT_FALSE (first->canCreate (&bare));
    e.setAttribute ("typename", "same");
    EXPECT_EQ (registry.createElementFromXml (&e), nullptr);
}

TEST (MultiFXChainRegistry, iconsComeFromTheSheetOrFx)
{
    CurveFactory unknown ("NoSuchIconAnywhere", false);
    EXPECT_EQ (unknown.getIconName(), "fx");

    CurveFactory known ("Star", false);
    // The lookup ignores the capital of the type name and gives the sheet's lower-case name.
    EXPECT_EQ (known.getIconName(), "star");
}

TEST (MultiFXChainRegistry, oneInstanceForEveryThread)
{
    std::atomic<MultiFXChainElemtentManager*> seen[4];
    std::vector<std::thread> threads;
    // Each thread takes its own copy of the index, since the loop goes on changing it while they
    // run. The joins come before the results are compared.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&seen, i] { seen[i] = MultiFXChainElemtentManager::getInstance(); });
    for (auto& t : threads)
        t.join();

    for (auto& s : seen)
        EXPECT_EQ (s.load(), MultiFXChainElemtentManager::getInstance());
}

TEST (MultiFXChainRegistry, aVoiceChainMutesWhatMayNotRunPerVoice)
{
    struct Case
    {
        int chainFlags;
        const char* type;
        bool muted;
    };
    for (auto c : {Case{1, "TestPlain", true}, Case{1, "TestCurve", false}, Case{0, "TestPlain", false}})
    {
        SCOPED_TRACE (juce::String (c.chainFlags) + c.type);
        MultiFXChain chain (c.chainFlags);
        auto* e = makeElement (c.type);
        e->moveToList (&chain, -1, nullptr);
        // The muted state is read after the chain has joined with its element and been prepared.
        chain.prepare (64, 44100.0);
        EXPECT_EQ (e->isMuted(), c.muted);
    }

    // An element without a factory is never muted.
    MultiFXChain voice (1);
    // Made directly and not by a factory, so there is nothing to ask whether it may run per voice,
    // and it keeps running.
    auto* plain = new CurveElement();
    plain->moveToList (&voice, -1, nullptr);
    voice.prepare (64, 44100.0);
    EXPECT_FALSE (plain->isMuted());
}
