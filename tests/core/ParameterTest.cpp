#include "Orbolib/core/EnableAbleObject.h"
#include "Orbolib/core/HelpTitleLookup.h"
#include "Orbolib/core/ParameterChangeHistoryItem.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/UndoableEnablement.h"
#include "Orbolib/core/UndoableParameterChange.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Records what a change tells, in order, and what the audio copy was at that moment.
struct Recorder : ParameterListener, ParamaterRecalculator
{
    void parameterChanged (Parameter& p, juce::UndoManager* um) override
    {
        events.add ("listener " + juce::String (p.getValue(), 2));
        lastUndoManager = um;
    }

    void recalculate (Parameter& p) override
    {
        events.add ("recalculate " + juce::String (p.getAudioValue(), 2));
    }

    juce::StringArray events;
    juce::UndoManager* lastUndoManager = nullptr;
};

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return juce::parseXML (text);
}

void addOptions (Parameter& p, std::initializer_list<double> values)
{
    for (auto v : values)
        p.addOption (new ParameterOption ("o" + juce::String (v), juce::String(), v));
}
} // namespace

TEST (Parameter, settingTheSameValueOrNaNDoesNothing)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.5);
    Recorder recorder;
    p.addParameterListener (&recorder);
    p.setRecalculator (&recorder);
    ChangeCounter changes (p);
    juce::UndoManager um;

    p.setValue (0.5, &um, "gain");
    p.setValue (std::numeric_limits<double>::quiet_NaN(), &um, "gain");

    EXPECT_EQ (p.getValue(), 0.5);
    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_EQ (changes.take(), 0);
    EXPECT_FALSE (um.canUndo());
}

TEST (Parameter, changeTellsRecalculatorThenListenersAfterTheAudioCopy)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    Recorder recorder;
    p.setRecalculator (&recorder);
    p.addParameterListener (&recorder);
    ChangeCounter changes (p);
    juce::UndoManager um;

    p.setValue (0.25, &um);

    EXPECT_EQ (recorder.events, juce::StringArray ({"recalculate 0.25", "listener 0.25"}));
    EXPECT_EQ (recorder.lastUndoManager, &um);
    EXPECT_EQ (changes.take(), 1);
}

TEST (Parameter, clampsOnlyOutsideAListRestore)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);

    p.setValue (2.5);
    EXPECT_EQ (p.getValue(), 1.0);
    p.setValue (-3.0);
    EXPECT_EQ (p.getValue(), 0.0);

    p.restoreFromParentXml (*parse (R"(<parameter name="gain" value="2.5"/>)"), XmlFlags::fullState, nullptr);
    EXPECT_EQ (p.getValue(), 2.5);
    EXPECT_TRUE (p.isClamping());

    p.setValue (3.0);
    EXPECT_EQ (p.getValue(), 1.0);
}

TEST (Parameter, valuesBetweenOptionsRoundHalfToEven)
{
    struct Case
    {
        std::initializer_list<double> options;
        double set, stored;
    };

    const Case cases[] = {
        {{0.0, 1.0}, 0.5, 0.0}, {{0.0, 1.0}, 1.5, 2.0}, {{0.0, 1.0}, 2.5, 2.0},
        {{0.0, 0.5}, 0.5, 0.5}, {{0.0, 1.0}, 0.6, 1.0}, {{0.0, 1.0}, 3.5, 4.0},
    };

    for (const auto& c : cases)
    {
        SimpleParameter p ("p", 0.0, 4.0, 0.0);
        addOptions (p, c.options);
        p.setValue (c.set);
        EXPECT_EQ (p.getValue(), c.stored) << "set " << c.set;
    }
}

TEST (Parameter, roundingStaysInDoublePrecision)
{
    EXPECT_EQ (Parameter::roundHalfToEven (1.0e12 + 0.5), 1.0e12);
    EXPECT_EQ (Parameter::roundHalfToEven (1.0e12 + 1.5), 1.0e12 + 2.0);
    EXPECT_EQ (Parameter::roundHalfToEven (-2.5), -2.0);
    EXPECT_EQ (Parameter::roundHalfToEven (-2.6), -3.0);
    EXPECT_EQ (Parameter::roundHalfToEven (1.0e300), 1.0e300);
}

TEST (Parameter, oneGestureIsOneNamedTransaction)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    p.setValue (0.2);
    juce::UndoManager um;

    p.rememberNormalisedStart();
    p.setFromDrag (50.0, 0.002);
    EXPECT_DOUBLE_EQ (p.getValue(), 0.3);
    p.setFromDrag (200.0, 0.002);
    EXPECT_DOUBLE_EQ (p.getValue(), 0.6);
    p.addUndoStep (&um, "gain");

    EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (um.getUndoDescription(), "change \"gain\"");

    ASSERT_TRUE (um.undo());
    EXPECT_DOUBLE_EQ (p.getValue(), 0.2);
    EXPECT_FALSE (um.canUndo());

    ASSERT_TRUE (um.redo());
    EXPECT_DOUBLE_EQ (p.getValue(), 0.6);
}

TEST (Parameter, gestureThatEndsWhereItBeganOrNotUndoableRecordsNothing)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.4);
    juce::UndoManager um;

    p.rememberNormalisedStart();
    p.setValue (0.7);
    p.setValue (0.4);
    p.addUndoStep (&um, "gain");
    EXPECT_FALSE (um.canUndo());

    p.setUndoable (false);
    p.setValue (0.9, &um, "gain");
    EXPECT_FALSE (um.canUndo());
}

TEST (Parameter, undoActionsDoNothingOnceTheParameterIsGone)
{
    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.0);
    ParameterChangeHistoryItem step (*p, 0.0, 0.5);
    UndoableParameterChange change (*p, 0.5);

    EXPECT_TRUE (change.perform());
    EXPECT_EQ (p->getValue(), 0.5);
    EXPECT_TRUE (change.undo());
    EXPECT_EQ (p->getValue(), 0.0);

    p.reset();
    EXPECT_FALSE (step.perform());
    EXPECT_FALSE (step.undo());
    EXPECT_FALSE (change.perform());
    EXPECT_FALSE (change.undo());
}

TEST (Parameter, stepSizesFollowTablesAndModifiers)
{
    using Mods = juce::ModifierKeys;
    struct Case
    {
        double minimum, maximum;
        int modifiers;
        bool forWheel;
        double step;
    };

    const Case cases[] = {
        {0.0, 1.0, 0, false, 0.002},
        {0.0, 1.0, Mods::shiftModifier, false, 0.0002},
        {0.0, 1.0, Mods::commandModifier, false, 0.0002},
        {0.0, 1.0, Mods::altModifier, false, 0.0002},
        {0.0, 1.0, 0, true, 0.01},
        {0.0, 1.0, Mods::shiftModifier, true, 0.001},
        {0.0, 1.0, Mods::commandModifier, true, 0.001},
        {-48.0, 48.0, 0, true, 1.0 / 96.0},
        {-48.0, 48.0, Mods::shiftModifier, true, 1.0 / 960.0},
        {0.0, 1.0, Mods::leftButtonModifier, false, 0.002},
    };

    for (const auto& c : cases)
    {
        SimpleParameter p ("p", c.minimum, c.maximum, c.minimum);
        EXPECT_DOUBLE_EQ (p.getStepSize (Mods (c.modifiers), c.forWheel), c.step)
            << c.minimum << ".." << c.maximum << " mods " << c.modifiers << " wheel " << c.forWheel;
    }

    SimpleParameter counted ("p", 0.0, 1.0, 0.0);
    counted.setWheelStepCount ({}, 10.0);
    EXPECT_DOUBLE_EQ (counted.getStepSize ({}, true), 0.1);
    EXPECT_DOUBLE_EQ (counted.getStepSize (Mods (Mods::shiftModifier), true), 0.01);
    counted.setWheelStepCount (Mods (Mods::shiftModifier), 4.0);
    EXPECT_DOUBLE_EQ (counted.getStepSize (Mods (Mods::shiftModifier), true), 0.25);
    EXPECT_DOUBLE_EQ (counted.getStepSize ({}, false), 0.002);
}

TEST (Parameter, stepSizesTravelAsSiblingElementsAndIgnoreNonFiniteCounts)
{
    SimpleParameter writer ("gain", 0.0, 1.0, 0.0);
    juce::XmlElement parent ("parameters");
    writer.addToParentXml (parent, XmlFlags::fullState);
    EXPECT_EQ (parent.getNumChildElements(), 1);

    auto source = parse (R"(<parameters>
        <parameter name="gain" value="0.5"/>
        <stepsize flags="0" value="100"/>
        <stepsize flags="1" value="inf"/>
        <stepsize flags="2" value="nan"/>
    </parameters>)");

    SimpleParameter reader ("gain", 0.0, 1.0, 0.0);
    reader.restoreFromParentXml (*source, XmlFlags::fullState, nullptr);
    EXPECT_DOUBLE_EQ (reader.getStepSize ({}, false), 0.01);
    EXPECT_DOUBLE_EQ (reader.getStepSize (juce::ModifierKeys (1), false), 0.0002);
    EXPECT_DOUBLE_EQ (reader.getStepSize (juce::ModifierKeys (2), false), 0.0002);

    juce::XmlElement written ("parameters");
    reader.addToParentXml (written, XmlFlags::fullState);
    ASSERT_EQ (written.getNumChildElements(), 2);
    EXPECT_TRUE (written.getChildElement (0)->hasTagName ("parameter"));
    auto* step = written.getChildElement (1);
    EXPECT_TRUE (step->hasTagName ("stepsize"));
    EXPECT_EQ (step->getIntAttribute ("flags", -1), 0);
    EXPECT_EQ (step->getDoubleAttribute ("value"), 100.0);
}

TEST (Parameter, textsOfOptionsAndTypedText)
{
    SimpleParameter plain ("p", 0.0, 1.0, 0.25);
    EXPECT_EQ (plain.getText(), "0.25");
    EXPECT_EQ (plain.textToValue (plain, "0.75 units"), 0.75);

    SimpleParameter two ("p", 0.0, 2.0, 0.0);
    two.addOption (new ParameterOption ("off", juce::String(), 0.0));
    two.addOption (new ParameterOption ("on", juce::String(), 1.0));
    EXPECT_EQ (two.getText(), "off");
    two.setValue (2.0);
    EXPECT_EQ (two.getText(), "on");
    EXPECT_EQ (two.textToValue (two, "ON"), 1.0);
    EXPECT_EQ (two.textToValue (two, "maybe"), 2.0);

    SimpleParameter three ("p", 0.0, 9.0, 5.0);
    addOptions (three, {0.0, 1.0, 2.0});
    EXPECT_EQ (three.getText(), "5.00");
    three.setValue (2.0);
    EXPECT_EQ (three.getText(), "o2");
}

TEST (Parameter, theCurrentOptionKeyNamesTheChosenOption)
{
    int keyA = 0, keyB = 0;
    SimpleParameter p ("p", 0.0, 2.0, 0.0);
    p.addOption (new ParameterOption ("zero", juce::String(), 0.0));
    p.addOption (new ParameterOption ("a", nullptr, &keyA, 1.0));
    p.addOption (new ParameterOption ("b", nullptr, &keyB, 1.0));

    // The text searches from the last option, the current option from the first.
    p.setValue (1.0);
    EXPECT_EQ (p.getText(), "b");
    EXPECT_EQ (p.getCurrentOption()->getName(), "a");

    p.setValue (0.0);
    p.setCurrentOptionKey (&keyA);
    EXPECT_EQ (p.getText(), "a");
    EXPECT_EQ (p.getCurrentOption()->getName(), "zero");
}

TEST (Parameter, optionMenuIsBuiltAndHandledApart)
{
    struct Refusing : ParameterOption::Listener
    {
        bool optionSelected (Parameter&, ParameterOption&) override
        {
            ++calls;
            return true;
        }
        int calls = 0;
    } refusing;

    int key = 0;
    SimpleParameter p ("mode", 0.0, 3.0, 0.0);
    p.addOption (new ParameterOption ("one", juce::String(), 0.0));
    p.addOption (new ParameterOption ("two", nullptr, &key, 2.0));
    p.addOption (new ParameterOption ("three", &refusing, nullptr, 3.0));

    juce::PopupMenu menu;
    EXPECT_EQ (p.addOptionsToMenu (menu, 10), 14);

    juce::Array<int> ids;
    juce::StringArray names;
    juce::Array<bool> ticks;
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        ids.add (i.getItem().itemID);
        names.add (i.getItem().text);
        ticks.add (i.getItem().isTicked);
    }
    EXPECT_EQ (ids, juce::Array<int> ({11, 12, 13}));
    EXPECT_EQ (names, juce::StringArray ({"one", "two", "three"}));
    EXPECT_EQ (ticks, juce::Array<bool> ({true, false, false}));

    juce::UndoManager um;
    p.handleOptionMenuResult (0, 10, &um);
    EXPECT_EQ (p.getValue(), 0.0);

    um.beginNewTransaction ("pick");
    p.handleOptionMenuResult (12, 10, &um);
    EXPECT_EQ (p.getValue(), 2.0);
    EXPECT_EQ (p.getCurrentOptionKey(), &key);
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (p.getValue(), 0.0);

    p.handleOptionMenuResult (13, 10, &um);
    EXPECT_EQ (refusing.calls, 1);
    EXPECT_EQ (p.getValue(), 0.0);

    SimpleParameter none ("p", 0.0, 1.0, 0.0);
    juce::PopupMenu empty;
    EXPECT_EQ (none.addOptionsToMenu (empty, 5), 6);
    EXPECT_EQ (empty.getNumItems(), 0);
}

TEST (Parameter, aParameterAddedAsListenerFollowsAtOnce)
{
    SimpleParameter leader ("a", 0.0, 1.0, 0.3);
    SimpleParameter follower ("b", 0.0, 1.0, 0.0);

    leader.addParameterListener (&follower);
    leader.addParameterListener (&follower);
    EXPECT_EQ (follower.getValue(), 0.3);

    leader.setValue (0.8);
    EXPECT_EQ (follower.getValue(), 0.8);

    leader.removeParameterListener (&follower);
    leader.setValue (0.1);
    EXPECT_EQ (follower.getValue(), 0.8);
}

TEST (Parameter, namesLabelsAndHelpTitles)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    EXPECT_EQ (p.getLabel(), "Gain");
    EXPECT_EQ (p.getDisplayName(), "gain");
    EXPECT_EQ (p.getTagName(), "gainparameter");

    p.setDisplayName ("output gain");
    EXPECT_EQ (p.getDisplayName(), "output gain");

    HelpTitleLookup::install ([] (const juce::String& key) -> juce::String
                              { return key == "Gain" ? "Gain of the output" : ""; });
    EXPECT_EQ (p.getDisplayName(), "Gain of the output");
    p.setLabel ("Level");
    EXPECT_EQ (p.getDisplayName(), "output gain");
    HelpTitleLookup::install (nullptr);

    p.setName ("drive");
    EXPECT_EQ (p.getTagName(), "driveparameter");
}

TEST (Parameter, normalisedValuesOnAnEmptyRangeAreTheMaximum)
{
    SimpleParameter p ("p", 2.0, 2.0, 2.0);
    EXPECT_EQ (p.getNormalisedValue(), 2.0);
    EXPECT_EQ (p.getNormalisedDefault(), 2.0);

    SimpleParameter q ("q", -1.0, 1.0, 0.5);
    EXPECT_DOUBLE_EQ (q.getNormalisedDefault(), 0.75);
}

TEST (Parameter, objectFormCarriesNameValueAndModulations)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    p.setValue (0.125);

    juce::XmlElement parent ("parent");
    p.addToXml (&parent, XmlFlags::fullState);

    auto* e = parent.getChildByName ("gainparameter");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("type"), "parameter");
    EXPECT_EQ (e->getStringAttribute ("name"), "gain");
    EXPECT_EQ (e->getDoubleAttribute ("value"), 0.125);
    EXPECT_TRUE (e->hasAttribute ("id"));
    EXPECT_FALSE (e->hasAttribute ("locked"));
    ASSERT_NE (e->getChildByName ("modulations"), nullptr);
    EXPECT_EQ (e->getChildByName ("modulations")->getNumChildElements(), 0);

    SimpleParameter copy ("gain", 0.0, 1.0, 0.0);
    copy.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (copy.getValue(), 0.125);
    EXPECT_EQ (copy.getId(), p.getId());
}

TEST (Parameter, listFormCarriesNameSuffixValueAndModulations)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    p.setValue (0.5);

    auto e = p.createParameterXml ("2", XmlFlags::fullState);
    EXPECT_TRUE (e->hasTagName ("parameter"));
    EXPECT_EQ (e->getStringAttribute ("name"), "gain2");
    EXPECT_EQ (e->getDoubleAttribute ("value"), 0.5);
    EXPECT_NE (e->getChildByName ("modulations"), nullptr);

    SimpleParameter q ("gain", 0.0, 1.0, 0.0);
    q.restoreFromParentXml (*e, XmlFlags::fullState, nullptr);
    EXPECT_EQ (q.getValue(), 0.0);
    q.restoreFromParentXml (*e, XmlFlags::fullState, nullptr, "2");
    EXPECT_EQ (q.getValue(), 0.5);

    // An attribute named after the parameter wins over "value".
    q.restoreFromParentXml (*parse (R"(<x><parameter name="gain" gain="0.75" value="0.25"/></x>)"),
                            XmlFlags::fullState, nullptr);
    EXPECT_EQ (q.getValue(), 0.75);
}

TEST (Parameter, listRestoreWithAnUndoManagerIsUndoable)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    juce::UndoManager um;
    um.beginNewTransaction ("load");
    p.restoreFromParentXml (*parse (R"(<parameter name="gain" value="1.5"/>)"), XmlFlags::preset, &um);
    EXPECT_EQ (p.getValue(), 1.5);

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (p.getValue(), 0.0);
}

TEST (Parameter, objectFormKeepsALockedValueForEveryLoadButAFullState)
{
    for (int flags : {0, 1, 2, 3, 4})
    {
        SimpleParameter p ("gain", 0.0, 1.0, 0.0);
        p.readXml (parse (R"(<g name="gain" value="0.25" locked="1"/>)").get(), XmlFlags::fullState, nullptr);
        ASSERT_TRUE (p.isLocked());
        EXPECT_EQ (p.getValue(), 0.25);

        p.readXml (parse (R"(<g name="gain" value="0.75"/>)").get(), flags, nullptr);
        EXPECT_EQ (p.getValue(), flags == 0 ? 0.75 : 0.25) << "flags " << flags;
    }
}

TEST (Parameter, listFormNeverRestoresALockedParameter)
{
    for (int flags : {0, 1, 2, 4})
    {
        SimpleParameter p ("gain", 0.0, 1.0, 0.0);
        p.readXml (parse (R"(<g name="gain" value="0.25" locked="1"/>)").get(), XmlFlags::fullState, nullptr);

        p.restoreFromParentXml (*parse (R"(<parameter name="gain" value="0.75"/>)"), flags, nullptr);
        EXPECT_EQ (p.getValue(), 0.25) << "flags " << flags;
    }

    SimpleParameter unlocked ("gain", 0.0, 1.0, 0.0);
    unlocked.restoreFromParentXml (*parse (R"(<parameter name="gain" value="0.75" locked="1"/>)"),
                                   XmlFlags::fullState, nullptr);
    EXPECT_EQ (unlocked.getValue(), 0.75);
    EXPECT_FALSE (unlocked.isLocked());
}

TEST (Parameter, bothFormsKeepTheModulationsChildUntilResolved)
{
    const auto withModulations = R"(<parameter name="gain" value="0.5">
        <modulations><modulationconnection sourceid="abc"/></modulations></parameter>)";

    SimpleParameter viaObject ("gain", 0.0, 1.0, 0.0);
    viaObject.readXml (parse (withModulations).get(), XmlFlags::fullState, nullptr);
    ASSERT_NE (viaObject.getPendingModulations(), nullptr);
    EXPECT_EQ (viaObject.getPendingModulations()->getNumChildElements(), 1);

    // Without a <modulations> child the earlier copy stays.
    viaObject.readXml (parse (R"(<parameter name="gain" value="0.25"/>)").get(), XmlFlags::fullState,
                       nullptr);
    ASSERT_NE (viaObject.getPendingModulations(), nullptr);
    EXPECT_EQ (viaObject.getPendingModulations()->getNumChildElements(), 1);

    SimpleParameter viaList ("gain", 0.0, 1.0, 0.0);
    viaList.restoreFromParentXml (*parse (juce::String ("<parameters>") + withModulations + "</parameters>"),
                                  XmlFlags::fullState, nullptr);
    EXPECT_EQ (viaList.getValue(), 0.5);
    ASSERT_NE (viaList.getPendingModulations(), nullptr);
    EXPECT_EQ (viaList.getPendingModulations()->getChildElement (0)->getStringAttribute ("sourceid"), "abc");
}

TEST (Parameter, nonFiniteRestoredValuesAreIgnored)
{
    for (auto text : {"inf", "-inf", "nan", "-nan"})
    {
        const juce::String value (text);

        SimpleParameter viaObject ("gain", 0.0, 1.0, 0.25);
        viaObject.readXml (parse ("<g name=\"gain\" value=\"" + value + "\"/>").get(), XmlFlags::fullState,
                           nullptr);
        EXPECT_EQ (viaObject.getValue(), 0.25) << text;

        SimpleParameter viaList ("gain", 0.0, 1.0, 0.25);
        viaList.restoreFromParentXml (*parse ("<parameter name=\"gain\" value=\"" + value + "\"/>"),
                                      XmlFlags::fullState, nullptr);
        EXPECT_EQ (viaList.getValue(), 0.25) << text;
        EXPECT_EQ (viaList.getAudioValue(), 0.25f) << text;
    }
}

TEST (Parameter, anAudioCopyBeyondSinglePrecisionKeepsThePreviousOne)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.5);
    p.restoreFromParentXml (*parse (R"(<parameter name="gain" value="1e300"/>)"), XmlFlags::fullState,
                            nullptr);
    EXPECT_EQ (p.getValue(), 1e300);
    EXPECT_EQ (p.getAudioValue(), 0.5f);
}

TEST (Parameter, flagSettersSendChangeMessagesAsTheyShould)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ChangeCounter changes (p);

    p.setReadOnly (false);
    EXPECT_EQ (changes.take(), 1);
    p.setDisplayOnly (false);
    p.setDisplayValue (0.0);
    p.setTextConverter (&p);
    EXPECT_EQ (changes.take(), 0);
    p.setDisplayOnly (true);
    EXPECT_EQ (changes.take(), 1);
    p.setTextConverter (nullptr);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (p.getText(), "0.000");
}

TEST (Parameter, enablementIsUndoableWhileTheObjectLives)
{
    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.0);
    {
        ChangeCounter changes (*p);
        p->setEnabled (true);
        EXPECT_EQ (changes.take(), 0);

        UndoableEnablement off (*p, false);
        EXPECT_TRUE (off.perform());
        EXPECT_FALSE (p->isEnabled());
        EXPECT_EQ (changes.take(), 1);
        EXPECT_TRUE (off.undo());
        EXPECT_TRUE (p->isEnabled());
    }

    UndoableEnablement later (*p, false);
    p.reset();
    EXPECT_FALSE (later.perform());
    EXPECT_FALSE (later.undo());
}

TEST (Parameter, propertyRowIsNamedByTheDisplayNameAndForgetsAGoneParameter)
{
    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.0);
    p->setDisplayName ("output gain");
    ParameterPropertyComp row (*p);

    EXPECT_EQ (row.getName(), "output gain");
    EXPECT_EQ (row.getPreferredHeight(), 20);
    EXPECT_EQ (row.getComponentID(), "Gain");
    EXPECT_EQ (row.getParameter(), p.get());

    p.reset();
    EXPECT_EQ (row.getParameter(), nullptr);
}
