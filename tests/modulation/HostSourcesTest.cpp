/*
 * Checks how host parameter slots are bound to an instrument's parameters. The rig puts 64 host
 * sources on a frame and records what the host is told. Connecting a parameter to a source places
 * it in that source's slot, after which host writes and edits travel both ways, and removing the
 * connection brings the placeholder back. Later tests cover exact values, saved bindings and the
 * order of destruction.
 */
#include "TestHelpers.h"

#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"
#include "Orbolib/modulation/HostModulationSources.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Keeps each report to the host as (slot index, normalised value), so a test can tell one report
// from an echo.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        calls.push_back ({index, value});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> calls;
};

// Counts changes of a parameter; a host write that came back through the binding would show up as
// a second one.
struct ParameterCounter : ParameterListener
{
    void parameterChanged (Parameter&, juce::UndoManager*) override { ++count; }
    int count = 0;
};

struct HostRig
{
    HostRig()
    {
        context.setModulationList (&list);
        context.addSourceList (&hosts);
        // The qualified name picks the listener list of AudioProcessor itself, whatever OrboFrame
        // declares under the same name.
        frame.juce::AudioProcessor::addListener (&listener);
    }

    ~HostRig()
    {
        // The listener is the last member and so is destroyed first, while the frame still exists;
        // it has to be taken out before that.
        frame.juce::AudioProcessor::removeListener (&listener);
        context.detachFrom (context);
    }

    std::unique_ptr<SimpleParameter> makeGain()
    {
        auto p = std::make_unique<SimpleParameter> ("gain", -24.0, 12.0, 0.0);
        p->setFrom (context);
        return p;
    }

    // Declared first so that it outlives the host sources, which are given a pointer to it.
    OrboFrame frame;
    OrboHistory history;
    ModulationList list;
    HostModulationSources hosts{&frame, 64};
    ModulationInfo context;
    HostListener listener;
};
} // namespace

TEST (HostSources, SixtyFourPlaceholderSlots)
{
    HostRig rig;
    auto& parameters = rig.frame.getPluginParameters();
    ASSERT_EQ (parameters.getCount(), 64);

    std::set<juce::String> ids;
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (parameters.getParameter (i)->getDisplayName(), "parameter-" + juce::String (i));
        EXPECT_EQ (rig.frame.getHostSlot (i)->getParameterID(), "parameter-" + juce::String (i));
        EXPECT_EQ (rig.frame.getHostSlot (i)->getName (100), "--");
        EXPECT_EQ (rig.hosts.getSource (i)->getName(), "--");
        ids.insert (rig.hosts.getSource (i)->getIdString());
    }

    // Every slot has an id of its own; 0 .. 9 keep the ones older states stored.
    EXPECT_EQ (ids.size(), 64u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (HostModulationSource::idForSlot (i), HostModulationSource::textParsedId (i));

    // Asking for the number that already exists must not add slots to the host's list a second
    // time.
    rig.hosts.setNumSources (64);
    EXPECT_EQ (parameters.getCount(), 64);
}

TEST (HostSources, BindingForwardsBothWaysOnce)
{
    HostRig rig;
    auto gain = rig.makeGain();
    gain->setValue (-6.0);
    auto* source = rig.hosts.getHostSource (5);

    ASSERT_NE (gain->createConnection (source, 0, &rig.history), nullptr);
    // The parameter itself takes the slot's place in the host's list; it is not a copy.
    EXPECT_EQ (rig.frame.getPluginParameters().getParameter (5), gain.get());
    EXPECT_EQ (rig.frame.getHostSlot (5)->getName (100), "gain");
    EXPECT_EQ (source->getName(), "gain");
    ASSERT_FALSE (rig.listener.calls.empty());
    EXPECT_EQ (rig.listener.calls.back().first, 5);
    // Binding reports the current value at once: -6 in the range -24 to 12 is 18 / 36 = 0.5.
    EXPECT_FLOAT_EQ (rig.listener.calls.back().second, (float)gain->getNormalisedValue());

    ParameterCounter changes;
    gain->addParameterListener (&changes);
    rig.listener.calls.clear();

    // The host writes normalised values: 0.25 of the 36 wide range above -24 is -15. The parameter
    // changes once and the host hears of it once, so the write does not circle between the two.
    rig.frame.getHostSlot (5)->setValue (0.25f);
    EXPECT_DOUBLE_EQ (gain->getValue(), -24.0 + 0.25 * 36.0);
    EXPECT_EQ (changes.count, 1);
    ASSERT_EQ (rig.listener.calls.size(), 1u);
    EXPECT_EQ (rig.listener.calls[0].first, 5);
    EXPECT_FLOAT_EQ (rig.listener.calls[0].second, 0.25f);

    // An edit on our side is reported once too.
    rig.listener.calls.clear();
    gain->setValue (6.0);
    ASSERT_EQ (rig.listener.calls.size(), 1u);
    EXPECT_FLOAT_EQ (rig.listener.calls[0].second, (float)gain->getNormalisedValue());
    gain->removeParameterListener (&changes);

    gain->removeAllConnections (nullptr);
    // The source's own parameter returns to the slot, so the host's list keeps its length and
    // order.
    EXPECT_EQ (rig.frame.getPluginParameters().getParameter (5), source->getHostParameter());
    EXPECT_EQ (source->getName(), "--");
    EXPECT_EQ (rig.frame.getHostSlot (5)->getName (100), "--");
}

// The report of an edit tells the host the float; writing that back would round the edit.
TEST (HostSources, EditsOfABoundParameterKeepTheirExactValue)
{
    HostRig rig;
    auto gain = rig.makeGain();
    gain->setValue (-6.0);
    auto* source = rig.hosts.getHostSource (7);
    ASSERT_NE (gain->createConnection (source, 0, nullptr), nullptr);

    // While the binding was made the slot still held the source's own parameter: it took the value.
    EXPECT_FLOAT_EQ ((float)source->getHostParameter()->getValue(), (float)gain->getNormalisedValue());

    for (double edit : {6.0, -6.0, 0.1, -23.9, 11.3})
    {
        rig.listener.calls.clear();
        gain->setValue (edit);
        // Compared exactly on purpose. An edit to 0.1 normalises to 24.1 / 36, which a float can't
        // hold exactly, so a value that came back from the host would miss 0.1 slightly.
        EXPECT_EQ (gain->getValue(), edit);
        ASSERT_EQ (rig.listener.calls.size(), 1u) << edit;
        EXPECT_EQ (rig.listener.calls[0].first, 7);
        EXPECT_EQ (rig.listener.calls[0].second, (float)gain->getNormalisedValue()) << edit;
        EXPECT_EQ (source->getHostValue(), (float)gain->getNormalisedValue()) << edit;
    }

    gain->removeAllConnections (nullptr);
}

TEST (HostSources, SavedBindingsReloadOntoTheirOwnSlots)
{
    HostRig rig;
    juce::XmlElement saved ("state");

    for (int slot : {5, 59})
    {
        auto gain = rig.makeGain();
        gain->setName ("gain" + juce::String (slot));
        gain->createConnection (rig.hosts.getHostSource (slot), 0, nullptr);
        // Saved while the connection exists, since the binding is stored with the parameter. The
        // name differs for each slot because it is how the restore finds its element.
        gain->addToParentXml (saved, XmlFlags::fullState);
        gain->removeAllConnections (nullptr);
    }

    // A binding stored with the shared old id of slots 1 and 10 .. 19.
    ASSERT_EQ (HostModulationSource::textParsedId (1), HostModulationSource::textParsedId (15));
    {
        auto gain = rig.makeGain();
        gain->setName ("gain1");
        gain->createConnection (rig.hosts.getHostSource (1), 0, nullptr);
        auto element = gain->createParameterXml ({}, XmlFlags::fullState);
        // The parent element takes ownership of the child, hence the release.
        saved.addChildElement (element.release());
        gain->removeAllConnections (nullptr);
    }

    for (int slot : {5, 59, 1})
    {
        auto gain = rig.makeGain();
        gain->setName ("gain" + juce::String (slot));
        gain->restoreFromParentXml (saved, XmlFlags::fullState, nullptr);
        // For slot 1 the stored id also fits 10 to 19, and the binding must still land on slot 1,
        // with a single connection.
        EXPECT_EQ (rig.frame.getPluginParameters().getParameter (slot), gain.get()) << slot;
        EXPECT_EQ (gain->getConnections().size(), 1) << slot;
        gain->removeAllConnections (nullptr);
    }
}

TEST (HostSources, BindingInTheTrashOutlivesInstrumentAndTarget)
{
    OrboFrame frame;
    // Held by pointer so that the test can choose the order of destruction: parameter, then
    // sources, then history.
    auto history = std::make_unique<OrboHistory>();
    auto set = std::make_unique<ClassicModulationSources> (&frame);
    set->registerSourceLists();

    auto gain = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.5);
    gain->setFrom (set->getModulationInfo());
    auto* c = gain->createConnection (set->getHostModulationSources().getSource (5), 0, history.get());
    ASSERT_NE (c, nullptr);

    history->beginNewTransaction ("remove");
    // The history now keeps the removed connection for undo, but the slot is given back right
    // away.
    c->removeToTrash (history.get());
    EXPECT_EQ (frame.getHostSlot (5)->getName (100), "--");

    gain.reset();
    set.reset();
    // Destroying the sources takes their slots out of the frame, which lives on.
    EXPECT_EQ (frame.getPluginParameters().getCount(), 0);
    // Deletes the connection in the trash after both its target and its source are gone, so its
    // destructor must not reach for either of them.
    history.reset();
}
