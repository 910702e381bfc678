/*
 * Checks a list that holds parameters by index and by key, writes them to XML, restores them, and
 * deletes the ones it still holds when it is destroyed. An index, a key text and a map entry
 * belong to each parameter, and adding, replacing and removing must keep the three in step. Weak
 * references show when a parameter is really deleted, and clear() is the way to let go of
 * parameters that belong to someone else.
 */
#include "Orbolib/core/ParameterList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Returns a bare pointer that the caller has to hand to an owner; in these tests that is the list.
// The range is 0 to 1, and values outside it are brought in by a restore instead.
SimpleParameter* make (const juce::String& name, double value = 0.0)
{
    auto* p = new SimpleParameter (name, 0.0, 1.0, 0.0);
    p->setValue (value);
    return p;
}

using KeyMap = juce::HashMap<juce::String, Parameter*>;

// The list is both a map and a string array, and both bases have contains and operator[], so the
// calls must name the map.
Parameter* mapped (ParameterList& list, const juce::String& key)
{
    return list.KeyMap::contains (key) ? list.KeyMap::operator[] (key) : nullptr;
}

// Keeps the document order, so a comparison also checks the order of writing.
juce::StringArray childNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (auto* child : e.getChildIterator())
        names.add (child->getTagName() + ":" + child->getStringAttribute ("name"));
    return names;
}

// Members of an owner that outlive the list they were put into.
struct ParameterListMembers : ::testing::Test
{
    SimpleParameter a{"a", 0.0, 1.0, 0.0};
    SimpleParameter b{"b", 0.0, 1.0, 0.0};
};
} // namespace

TEST (ParameterList, writesLastParameterFirstWithTheirModulations)
{
    ParameterList list;
    list.setName ("pluginParameters");
    list.addParameter (make ("a", 0.1));
    list.addParameter (make ("b", 0.2));
    list.addParameter (make ("c", 0.3));

    juce::XmlElement parent ("state");
    list.writeToXml (parent, XmlFlags::fullState);

    auto* e = parent.getChildByName ("parameters");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("name"), "pluginParameters");
    EXPECT_EQ (childNames (*e), juce::StringArray ({"parameter:c", "parameter:b", "parameter:a"}));

    // The child is written even though nothing modulates these parameters.
    for (auto* child : e->getChildIterator())
        EXPECT_NE (child->getChildByName ("modulations"), nullptr);
}

TEST (ParameterList, restoreFindsItsOwnOrAnUnnamedParametersChildElseTheElement)
{
    ParameterList list;
    list.setName ("mine");
    auto* a = make ("a");
    list.addParameter (a);

    struct Case
    {
        const char* xml;
        double value;
    };

    // All cases run on the same list in this order. The first skips a foreign element that comes
    // before its own. The last offers just a foreign one, so the 0.75 of the case before must
    // remain.
    const Case cases[] = {
        {R"(<s><parameters name="other"><parameter name="a" value="0.9"/></parameters>
               <parameters name="mine"><parameter name="a" value="0.5"/></parameters></s>)",
         0.5},
        {R"(<s><parameters><parameter name="a" value="0.25"/></parameters></s>)", 0.25},
        {R"(<s><parameter name="a" value="0.75"/></s>)", 0.75},
        {R"(<s><parameters name="other"><parameter name="a" value="0.9"/></parameters></s>)", 0.75},
    };

    for (const auto& c : cases)
    {
        list.restoreFromXml (*juce::parseXML (c.xml), XmlFlags::fullState, nullptr);
        EXPECT_EQ (a->getValue(), c.value) << c.xml;
    }
}

TEST (ParameterList, writeAndRestoreRoundTripEvenBeyondTheRange)
{
    ParameterList written;
    written.addParameter (make ("a", 0.1));
    written.addParameter (make ("b", 0.2));
    // 7 lies outside the range of 0 to 1. Restoring keeps such a number, and the round trip must
    // not limit it either.
    written.getParameter (1)->restoreFromParentXml (*juce::parseXML (R"(<parameter name="b" value="7"/>)"),
                                                    XmlFlags::fullState, nullptr);
    juce::XmlElement state ("state");
    written.writeToXml (state, XmlFlags::fullState);

    ParameterList read;
    read.addParameter (make ("a"));
    read.addParameter (make ("b"));
    read.restoreFromXml (state, XmlFlags::fullState, nullptr);
    EXPECT_EQ (read.getParameter (0)->getValue(), 0.1);
    EXPECT_EQ (read.getParameter (1)->getValue(), 7.0);
}

TEST (ParameterList, lockedParametersAreNeverRestored)
{
    ParameterList list;
    auto* a = make ("a", 0.25);
    // The lock is set through XML together with the value the parameter already has, so only the
    // lock is new.
    a->readXml (juce::parseXML (R"(<x name="a" value="0.25" locked="1"/>)").get(), XmlFlags::fullState,
                nullptr);
    list.addParameter (a);

    for (int flags : {0, 1, 2})
    {
        list.restoreFromXml (*juce::parseXML (R"(<s><parameter name="a" value="0.75"/></s>)"), flags,
                             nullptr);
        EXPECT_EQ (a->getValue(), 0.25) << "flags " << flags;
    }
}

TEST (ParameterList, keysDefaultToDisplayNamesAndStayInStepWithParameters)
{
    ParameterList list;
    auto* first = make ("first");
    auto* second = make ("second");
    list.addParameter (first, "x");
    // Both parameters stay in the list under the same key, but the map leads to the one added
    // last.
    list.addParameter (second, "x");

    EXPECT_EQ (list.getCount(), 2);
    EXPECT_EQ (list.getParameter (0), first);
    EXPECT_EQ (list.getParameter (1), second);
    EXPECT_EQ (mapped (list, "x"), second);

    // Removes the parameter the key leads to, which is the second. The key then has to lead to the
    // first again and not to the deleted one.
    list.removeParameter ("x", true);
    ASSERT_EQ (list.getCount(), 1);
    EXPECT_EQ (list.getParameter (0), first);
    EXPECT_EQ (list.juce::StringArray::size(), 1);
    EXPECT_EQ (mapped (list, "x"), first);

    list.removeParameter ("unknown", true);
    EXPECT_EQ (list.getCount(), 1);

    auto* third = make ("third");
    // A negative index appends: with one parameter present the new one lands at 1, and without a
    // given key its display name is used.
    list.insertParameter (-5, third);
    EXPECT_EQ (list.getParameter (1), third);
    EXPECT_EQ (list.juce::StringArray::operator[] (1), "third");
    EXPECT_EQ (list.indexOf (third), 1);
    EXPECT_EQ (list.indexOf (nullptr), -1);
}

TEST (ParameterList, setParameterReplacesAndForgetsTheOldKey)
{
    ParameterList list;
    juce::WeakReference<Parameter> old = make ("old");
    list.addParameter (old.get(), "custom");

    auto* replacement = make ("new");
    // The last argument lets the list delete the parameter it replaces. The custom key goes with
    // it, and the new one is listed under its own name.
    list.setParameter (0, replacement, true);
    EXPECT_EQ (old.get(), nullptr);
    EXPECT_EQ (list.getParameter (0), replacement);
    EXPECT_EQ (mapped (list, "custom"), nullptr);
    EXPECT_EQ (list.juce::StringArray::operator[] (0), "new");

    // The stale key would otherwise reach the deleted parameter.
    list.removeParameter ("custom", true);
    EXPECT_EQ (list.getCount(), 1);

    auto* appended = make ("appended");
    // An index past the end appends, so 9 becomes 1 here.
    list.setParameter (9, appended, true);
    EXPECT_EQ (list.getParameter (1), appended);

    // A negative index is refused, unlike in insertParameter. The parameter is on the stack, so a
    // list that took it would later delete an object it must not delete.
    SimpleParameter notTaken ("no", 0.0, 1.0, 0.0);
    list.setParameter (-1, &notTaken, true);
    EXPECT_EQ (list.getCount(), 2);
}

TEST (ParameterList, outOfRangeLookupsAnswerNothing)
{
    ParameterList list;
    list.addParameter (make ("a"));

    EXPECT_EQ (list.getParameter (-1), nullptr);
    EXPECT_EQ (list.getParameter (1), nullptr);
    EXPECT_EQ (list.getParameterName (-1), "");
    EXPECT_EQ (list.getParameterName (1), "");
    EXPECT_EQ (list.getParameterName (0), "a");
    EXPECT_EQ (list.getParameters().size(), 1);
    // Asked through its base class, the list must give the same number of parameters.
    EXPECT_EQ (static_cast<ParameterSource&> (list).getParameters().size(), 1);
}

TEST (ParameterList, destroyingTheListDeletesWhatItHolds)
{
    juce::WeakReference<Parameter> held;
    {
        ParameterList list;
        held = make ("a");
        list.addParameter (held.get());
    }
    EXPECT_EQ (held.get(), nullptr);
}

TEST_F (ParameterListMembers, clearForgetsMembersWithoutDeletingAndStopsListening)
{
    {
        ParameterList list;
        list.addParameter (&a);
        list.addParameter (&b);
        // Must come before the scope ends: the list deletes what it still holds, and these two
        // belong to the fixture.
        list.clear();
        EXPECT_EQ (list.getCount(), 0);
        EXPECT_EQ (list.getParameter (0), nullptr);

        // The key is forgotten too, so this finds nothing to remove.
        list.removeParameter ("a", false);
    }

    // The list is gone: a change message must not reach it.
    ChangeCounter changes (a);
    a.setValue (0.5);
    b.setValue (0.5);
    EXPECT_EQ (changes.take(), 1);
}

TEST (ParameterList, addingSendsAChangeMessageAndRemovingDoesNot)
{
    ParameterList list;
    ChangeCounter changes (list);

    list.addParameter (make ("a"));
    EXPECT_EQ (changes.take(), 1);

    list.removeParameter ("a", true);
    // Reading the counter also resets it, so 0 means that nothing came since the message for the
    // added parameter.
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (list.getCount(), 0);
}
