#include "TestHelpers.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterRadioGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
struct Group
{
    Group()
    {
        for (auto* name : {"a", "b", "c"})
        {
            members.push_back (std::make_unique<OnOffParameter> (name, false));
            group.add (members.back().get());
        }
    }

    juce::String states() const
    {
        juce::String s;
        for (auto& m : members)
            if (m != nullptr)
                s << (m->isOn() ? "1" : "0");
        return s;
    }

    std::vector<std::unique_ptr<OnOffParameter>> members;
    ParameterRadioGroup group;
};
} // namespace

TEST (ParameterRadioGroup, switchesTheOthersOnlyWithCommandWithoutShiftOnTheMessageThread)
{
    struct Case
    {
        const char* name;
        bool command, shift, otherThread, deleteFirst;
        const char* before; // a, b, c
        double setB;
        const char* expected;
    };

    const Case cases[] = {
        {"command, on", true, false, false, false, "101", 1.0, "010"},
        {"command, off", true, false, false, false, "010", 0.0, "101"},
        {"no command", false, false, false, false, "101", 1.0, "111"},
        {"command and shift", true, true, false, false, "101", 1.0, "111"},
        {"from another thread", true, false, true, false, "101", 1.0, "111"},
        {"deleted member skipped", true, false, false, true, "010", 0.0, "01"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Group g;
        {
            HeldModifiers::Override none ({});
            for (int i = 0; i < 3; ++i)
                g.members[(size_t)i]->setValue (c.before[i] == '1' ? 1.0 : 0.0);
        }
        ASSERT_EQ (g.states(), c.before);

        if (c.deleteFirst)
            g.members[0].reset();

        HeldModifiers::Keys keys;
        keys.command = c.command;
        keys.shift = c.shift;
        HeldModifiers::Override held (keys);
        juce::UndoManager um;

        if (c.otherThread)
        {
            std::thread host ([&] { g.members[1]->setValue (c.setB); });
            host.join();
        }
        else
        {
            g.members[1]->setValue (c.setB, &um);
        }

        EXPECT_EQ (g.states(), c.expected);
    }
}

TEST (ParameterRadioGroup, theGroupsChangesAreUndoneWithTheGesture)
{
    Group g;
    juce::UndoManager um;
    {
        HeldModifiers::Keys keys;
        keys.command = true;
        HeldModifiers::Override held (keys);

        um.beginNewTransaction ("switch");
        g.members[2]->setValue (1.0, &um);
        EXPECT_EQ (g.states(), "001");
        g.members[2]->setValue (0.0, &um);
        EXPECT_EQ (g.states(), "110");
    }

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (g.states(), "000");
}

TEST (ParameterRadioGroup, anUndoOrRedoWithCommandStillHeldRestoresExactly)
{
    Group g;
    juce::UndoManager um;
    {
        HeldModifiers::Override none ({});
        g.members[0]->setValue (1.0);
        g.members[1]->setValue (1.0);
    }

    // Ctrl+Z and Ctrl+Y right after the Command-click: Command is still down.
    HeldModifiers::Keys keys;
    keys.command = true;
    HeldModifiers::Override held (keys);

    um.beginNewTransaction ("switch");
    g.members[2]->setValue (1.0, &um);
    ASSERT_EQ (g.states(), "001");

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (g.states(), "110");
    EXPECT_TRUE (um.redo());
    EXPECT_EQ (g.states(), "001");
}

TEST (ParameterRadioGroup, addsAMemberOnceAndOutlivesOrPrecedesItsMembers)
{
    auto p = std::make_unique<OnOffParameter> ("solo", false);
    {
        ParameterRadioGroup group;
        group.add (p.get());
        group.add (p.get());
        EXPECT_EQ (group.getMembers().size(), 1);
    }
    p->setValue (1.0); // the group stopped listening when it went

    ParameterRadioGroup group;
    group.add (p.get());
    p.reset();
    EXPECT_TRUE (group.getMembers().isEmpty());
}
