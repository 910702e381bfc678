/*
 * Exercises how an object saves its state to XML and loads it back, together with its id, its
 * loading flags and its undo. Tag and type come from the class that declares ORBO_XMLABLE, which
 * need not be the most derived one. addToXml and loadFromXml work on a child element with that
 * tag, while copyFrom and the undo action go through the overridden writeXml and readXml.
 * ChangeCounter shows when a change message is due.
 */
#include "Orbolib/core/XmlAble.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
class Thing : public virtual XmlAble
{
    ORBO_XMLABLE (Thing)

public:
    // XmlAble is a virtual base, so p takes effect when Thing itself is the complete object. A
    // derived class such as LoudThing initialises that base on its own, and this initialiser is
    // skipped.
    explicit Thing (const juce::String& p = {}) : XmlAble (p) {}

    void readXml (const juce::XmlElement* e, int f, juce::UndoManager*) override
    {
        // Sampled during the read, because getFlags is idle again by the time loadFromXml returns.
        flagsSeenWhileReading = getFlags();
        flagsPassed = f;
        // The current value serves as the default, so an absent attribute leaves it unchanged.
        value = e->getIntAttribute ("value", value);
    }

    void writeXml (juce::XmlElement* e, int) override { e->setAttribute ("value", value); }

    int value = 0;
    int flagsSeenWhileReading = -1;
    int flagsPassed = -1;
};

// Overrides the state operations but declares no persistence of its own.
class LoudThing : public Thing
{
public:
    void readXml (const juce::XmlElement* e, int f, juce::UndoManager* um) override
    {
        Thing::readXml (e, f, um);
        loud = e->getBoolAttribute ("loud", loud);
    }

    void writeXml (juce::XmlElement* e, int f) override
    {
        Thing::writeXml (e, f);
        e->setAttribute ("loud", loud);
    }

    bool loud = false;
};

class MultiFXChain : public virtual XmlAble
{
    ORBO_XMLABLE (MultiFXChain)

public:
    using XmlAble::XmlAble;
    void readXml (const juce::XmlElement*, int, juce::UndoManager*) override {}
    void writeXml (juce::XmlElement*, int) override {}
};

class MultiFXChainElement : public virtual XmlAble
{
    ORBO_XMLABLE (MultiFXChainElement)

public:
    using XmlAble::XmlAble;
    void readXml (const juce::XmlElement*, int, juce::UndoManager*) override {}
    void writeXml (juce::XmlElement*, int) override {}
};

// Has no ORBO_XMLABLE of its own, so it keeps the tag and type of MultiFXChainElement.
class Tripanner : public MultiFXChainElement
{
};
} // namespace

TEST (XmlAble, tagIsPrefixPlusDeclaringClassInLowerCase)
{
    MultiFXChain chain ("a");
    EXPECT_EQ (chain.getTagName(), "amultifxchain");
    // The prefix goes into the tag but not into the type.
    EXPECT_EQ (chain.getTypeName(), "multifxchain");

    MultiFXChainElement saturation ("inputSaturation");
    EXPECT_EQ (saturation.getTagName(), "inputsaturationmultifxchainelement");

    Tripanner unit;
    EXPECT_EQ (unit.getTagName(), "multifxchainelement");
    EXPECT_EQ (unit.getTypeName(), "multifxchainelement");

    auto xml = unit.createXml();
    EXPECT_EQ (xml->getTagName(), "multifxchainelement");
    EXPECT_EQ (xml->getStringAttribute ("type"), "multifxchainelement");
}

TEST (XmlAble, loadOnAFreshInstanceTakesTheWrittenIdWithOneChangeMessage)
{
    Thing written;
    written.value = 42;
    juce::XmlElement parent ("parent");
    written.addToXml (&parent, XmlFlags::fullState);

    auto* child = parent.getChildByName ("thing");
    ASSERT_NE (child, nullptr);
    // The id and type attributes do not come from Thing::writeXml, which sets just value; addToXml
    // supplies them.
    EXPECT_EQ (child->getStringAttribute ("id"), written.getId().toString());
    EXPECT_EQ (child->getStringAttribute ("type"), "thing");

    Thing fresh;
    ChangeCounter changes (fresh);
    ASSERT_NE (fresh.getId(), written.getId());
    // Taking over the written id causes the single message. A changed value alone sends none, as
    // the test after this one shows.
    fresh.loadFromXml (&parent, XmlFlags::fullState, nullptr);

    EXPECT_EQ (fresh.getId(), written.getId());
    EXPECT_EQ (fresh.value, 42);
    EXPECT_EQ (changes.take(), 1);
}

TEST (XmlAble, elementWithoutIdKeepsTheIdAndSendsNothing)
{
    juce::XmlElement parent ("parent");
    parent.createNewChildElement ("THING")->setAttribute ("value", 3);

    Thing reader;
    const auto id = reader.getId();
    ChangeCounter changes (reader);
    reader.loadFromXml (&parent, XmlFlags::preset, nullptr);

    EXPECT_EQ (reader.value, 3) << "the tag is found ignoring case";
    EXPECT_EQ (reader.getId(), id);
    EXPECT_EQ (changes.take(), 0);
}

TEST (XmlAble, flagsAreIdleAfterEveryLoad)
{
    juce::XmlElement parent ("parent");
    Thing thing;
    thing.addToXml (&parent, 0);

    for (int flags : { 0, 1, 2, 3, 4 })
    {
        EXPECT_EQ (thing.getFlags(), XmlFlags::idle);
        thing.loadFromXml (&parent, flags, nullptr);
        EXPECT_EQ (thing.flagsSeenWhileReading, flags);
        EXPECT_EQ (thing.flagsPassed, flags);
        EXPECT_EQ (thing.getFlags(), XmlFlags::idle);
    }

    juce::XmlElement empty ("parent");
    // The parent has no matching child, so readXml must not run and this -1 has to survive. The
    // flags must end up idle on this path and for a null parent too.
    thing.flagsSeenWhileReading = -1;
    thing.loadFromXml (&empty, XmlFlags::duplicate, nullptr);
    EXPECT_EQ (thing.flagsSeenWhileReading, -1);
    EXPECT_EQ (thing.getFlags(), XmlFlags::idle);

    thing.loadFromXml (nullptr, XmlFlags::preset, nullptr);
    EXPECT_EQ (thing.getFlags(), XmlFlags::idle);
}

TEST (XmlAble, copyFromKeepsTheTargetsId)
{
    Thing source, target;
    source.value = 9;
    const auto targetId = target.getId();
    target.copyFrom (source);

    EXPECT_EQ (target.value, 9);
    EXPECT_EQ (target.getId(), targetId);

    juce::XmlElement parent ("parent");
    target.addToXml (&parent, 0);
    EXPECT_EQ (parent.getChildByName ("thing")->getStringAttribute ("id"), targetId.toString());
}

TEST (XmlAble, addToXmlUsesTheDeclaringClassWhileCopyAndUndoUseTheOverride)
{
    LoudThing loud;
    loud.loud = true;
    loud.value = 5;

    juce::XmlElement parent ("parent");
    // Calls the writeXml of the declaring class, Thing, past the override: value is written, loud
    // is not.
    loud.addToXml (&parent, 0);
    auto* child = parent.getChildByName ("thing");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getIntAttribute ("value"), 5);
    EXPECT_FALSE (child->hasAttribute ("loud"));

    LoudThing copy;
    copy.copyFrom (loud);
    EXPECT_TRUE (copy.loud);

    LoudThing target;
    // The tag a does not match the target's tag thing. The action reads this element directly
    // instead of looking for a child by tag.
    juce::XmlElement state ("a");
    state.setAttribute ("value", 7);
    state.setAttribute ("loud", true);
    XmlAbleUndoableAction action (target, state, XmlFlags::preset);

    EXPECT_TRUE (action.perform());
    EXPECT_TRUE (target.loud);
    EXPECT_EQ (target.value, 7);
    EXPECT_EQ (target.flagsPassed, XmlFlags::preset);

    // Brings back the state from before perform, value 0 and loud false, so the action has to
    // capture it before it applies the new one.
    EXPECT_TRUE (action.undo());
    EXPECT_FALSE (target.loud);
    EXPECT_EQ (target.value, 0);
}

TEST (XmlAble, undoActionOfADeletedTargetDoesNothing)
{
    auto target = std::make_unique<Thing>();
    juce::XmlElement state ("a");
    state.setAttribute ("value", 1);
    XmlAbleUndoableAction action (*target, state, 0);
    // The action outlives its target, so it must notice the deletion; both calls then report
    // false.
    target.reset();

    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}

TEST (XmlAble, twoChildrenWithOneTagBothMembersReadTheFirst)
{
    juce::XmlElement parent ("parent");
    parent.createNewChildElement ("thing")->setAttribute ("value", 1);
    parent.createNewChildElement ("thing")->setAttribute ("value", 2);

    Thing first, second;
    first.loadFromXml (&parent, 0, nullptr);
    second.loadFromXml (&parent, 0, nullptr);
    EXPECT_EQ (first.value, 1);
    // Loading finds the first child with the tag and does not consume it, so second gets 1 as
    // well, not 2. Objects of one class under one parent need different prefixes to keep their
    // states apart, as the tag otherthing shows below.
    EXPECT_EQ (second.value, 1);

    Thing prefixed ("other");
    parent.createNewChildElement ("otherthing")->setAttribute ("value", 3);
    prefixed.loadFromXml (&parent, 0, nullptr);
    EXPECT_EQ (prefixed.value, 3);
}

TEST (IdObject, setIdAndRenewIdSendChangesOnlyWhenTheIdChanges)
{
    Thing thing;
    ChangeCounter changes (thing);

    thing.setId (thing.getId());
    EXPECT_EQ (changes.take(), 0);

    const auto before = thing.getId();
    thing.renewId();
    EXPECT_NE (thing.getId(), before);
    EXPECT_EQ (changes.take(), 1);

    // A UUID has 16 bytes, written here as two hex digits each without dashes.
    EXPECT_EQ (thing.getId().toString().length(), 32);
    EXPECT_EQ (thing.getId().toString(), thing.getId().toString().toLowerCase());
}

namespace
{
// Writes and reads its id in its own state, as items do.
class IdentifiedThing : public Thing
{
public:
    void readXml (const juce::XmlElement* e, int f, juce::UndoManager* um) override
    {
        Thing::readXml (e, f, um);
        if (e->hasAttribute ("id"))
            setId (juce::Uuid (e->getStringAttribute ("id")));
    }

    void writeXml (juce::XmlElement* e, int f) override
    {
        e->setAttribute ("id", getId().toString());
        Thing::writeXml (e, f);
    }
};
} // namespace

TEST (XmlAble, copyFromKeepsTheIdEvenWhenTheStateCarriesOne)
{
    IdentifiedThing source, target;
    source.value = 4;
    const auto targetId = target.getId();

    // The source writes its id into the state and the target's readXml passes it to setId, so
    // copyFrom has to shield the target's id from the read or put it back afterwards.
    target.copyFrom (source);
    EXPECT_EQ (target.value, 4);
    EXPECT_EQ (target.getId(), targetId);
}
