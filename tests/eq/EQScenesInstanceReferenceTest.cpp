/*
 * Checks a single reference from one instance to another: when it finds its target, what it shows
 * and stores, and what is left once the target is deleted. The target is looked up by id and found
 * only while both instances share a reference group; after a change of group or name the tests
 * call instances.settle() before looking again. Colour and state pass through to the target while
 * there is one, and the reference keeps its own when there is none. The last two tests cover undo
 * steps that outlive the target and components that outlive the reference.
 */
#include "EQReferencesTestHelpers.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/eq/EQSceneReferenceGUI.h"
#include "Orbolib/eq/ReferenceGUI.h"

#include <gtest/gtest.h>

TEST (EQScenesInstanceReference, aReferenceToTheOwnerIsItsOwnInstance)
{
    EQInstances instances;
    auto& a = instances.add();

    auto* own = a.getReferences().getOwnReference();
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->isOwnInstance());
    EXPECT_EQ (own->getTarget(), &a);
    EXPECT_EQ (own->getId(), a.getId());
    EXPECT_EQ (own->getName(), a.getName());

    // A private owner, found by nobody, resolves every reference to itself.
    auto& hidden = instances.add (1, false);
    // The random id belongs to no instance, so only the fallback to the owner can give a target.
    EQScenesInstanceReference stray (juce::Uuid(), &hidden);
    EXPECT_EQ (stray.getTarget(), &hidden);
    EXPECT_TRUE (stray.isOwnInstance());
}

TEST (EQScenesInstanceReference, resolvesOnlyWhileBothAreInOneReferenceGroup)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    // r is kept through both group changes: the same object has to lose its target and find it
    // again.
    auto* r = a.getReferences().getOrCreateReference (b);
    ASSERT_EQ (r->getTarget(), &b);

    // Each group change re-resolves every reference through the registry's change message.
    a.getReferenceGroup().setValue (2);
    instances.settle();
    EXPECT_EQ (r->getTarget(), nullptr);
    // The renderers must let go of b's analysers together with the target.
    EXPECT_EQ (r->getPostRenderer().getAnalyzer(), nullptr);

    // Both instances are in group 2 now, so the reference resolves as it did at the start.
    b.getReferenceGroup().setValue (2);
    instances.settle();
    EXPECT_EQ (r->getTarget(), &b);
    EXPECT_EQ (r->getPostRenderer().getAnalyzer(), &b.getTaps().getPost().getAnalyser());
    EXPECT_EQ (r->getPreRenderer().getAnalyzer(), &b.getTaps().getPre().getAnalyser());
}

TEST (EQScenesInstanceReference, showsPostMidOnlyAndCommandMakesTheChannelsExclusive)
{
    EQInstances instances;
    auto& a = instances.add();
    auto* r = a.getReferences().getOwnReference();
    // One digit for each of the eight client channels, 1 for enabled: only channel 5 is on at
    // first.
    ASSERT_EQ (channelStates (*r), "00000100");
    // The position in the client channels and the channel index are different numbers: 5 here
    // stands for index 2.
    EXPECT_EQ (r->getClientChannel (5)->getChannelIndex(), 2);

    {
        // Fixes the modifiers to none for this block, so that keys held while the tests run cannot
        // change the result.
        HeldModifiers::Override none ({});
        r->getClientChannel (0)->getEnableParameter().setValue (1.0);
        EXPECT_EQ (channelStates (*r), "10000100");
        // Back to 00000100, so the exclusive case below starts with one channel on.
        r->getClientChannel (0)->getEnableParameter().setValue (0.0);
    }

    HeldModifiers::Keys command;
    command.command = true;
    HeldModifiers::Override held (command);
    // With Command held, turning on channel 2 turns off channel 5. Without it the result would be
    // 00100100.
    r->getClientChannel (2)->getEnableParameter().setValue (1.0);
    EXPECT_EQ (channelStates (*r), "00100000");
}

TEST (EQScenesInstanceReference, writesItsFlagsAndSwitchesAndReadsThemBack)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto* r = a.getReferences().getOrCreateReference (b);
    ChangeCounter listChanges (a.getReferences());
    ChangeCounter referenceChanges (*r);
    // Both counters are emptied first, so that what they count next comes from setShowCurve(). The
    // change has to reach listeners of the list as well as those of the reference.
    listChanges.take();
    referenceChanges.take();
    r->setShowCurve (0);
    EXPECT_GT (listChanges.take(), 0);
    EXPECT_GT (referenceChanges.take(), 0);
    r->setShowAnalyser (3);
    {
        HeldModifiers::Override none ({});
        // Switched on without modifiers, so channel 5 stays on beside channel 1.
        r->getClientChannel (1)->getEnableParameter().setValue (1.0);
    }

    juce::XmlElement parent ("parent");
    r->addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildElement (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "eqscenesinstancereference");
    // The default of -1 keeps a missing attribute from passing as the stored 0.
    EXPECT_EQ (element->getIntAttribute ("curve", -1), 0);
    EXPECT_EQ (element->getIntAttribute ("analyser", -1), 3);
    EXPECT_EQ (element->getStringAttribute ("id"), b.getId().toString());

    // Read while Command is held (Ctrl+Z of a load): the switches come back as stored.
    HeldModifiers::Keys command;
    command.command = true;
    HeldModifiers::Override held (command);
    // Starts with a random id, which loading must replace by b's.
    EQScenesInstanceReference copy (juce::Uuid(), &a);
    copy.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (copy.getShowCurve(), 0);
    EXPECT_EQ (copy.getShowAnalyser(), 3);
    // Channels 1 and 5 are both on. Had loading treated the held key as a click does, only one of
    // them would be left.
    EXPECT_EQ (channelStates (copy), "01000100");
    EXPECT_EQ (copy.getId(), b.getId());
    // Loading brings the id; update() then looks up the instance that has it.
    copy.update();
    EXPECT_EQ (copy.getTarget(), &b);
}

TEST (EQScenesInstanceReference, appliesAStateAsAPresetUnlessTheTargetIsLocked)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto* r = a.getReferences().getOrCreateReference (b);

    b.getLinPhase().setValue (1.0);
    b.getScene().getGain().setValue (-12.0);
    // Taken while linear phase is on and the gain is -12. Both are set to 0 afterwards, so an
    // applied state is easy to see.
    auto state = r->getState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "state");
    const auto stateText = state->toString();
    const auto nameBefore = b.getName();
    const auto idBefore = b.getId();

    b.getLinPhase().setValue (0.0);
    b.getScene().getGain().setValue (0.0);
    b.getLockParameter().setValue (1.0);
    // b is locked, so both values have to stay at 0.
    r->applyState (*state, nullptr);
    EXPECT_FALSE (b.getLinPhase().isOn());
    EXPECT_EQ (b.getScene().getGain().getValue(), 0.0);

    b.getLockParameter().setValue (0.0);
    OrboHistory um;
    // The same state comes through once the lock is off.
    r->applyState (*state, &um);
    EXPECT_TRUE (b.getLinPhase().isOn());
    EXPECT_EQ (b.getScene().getGain().getValue(), -12.0);
    EXPECT_EQ (b.getName(), nameBefore);
    EXPECT_EQ (b.getId(), idBefore);
    EXPECT_EQ (state->toString(), stateText) << "the given element is left as it was";
}

TEST (EQScenesInstanceReference, followsTheTargetsColourAndFallsBackWhenTheTargetIsGone)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto* r = a.getReferences().getOrCreateReference (b);

    b.setColour (juce::Colours::red);
    // No settle() is needed for a colour: the reference and its channels show it at once.
    EXPECT_EQ (r->getColour(), juce::Colours::red);
    EXPECT_EQ (r->getClientChannel (3)->getColour(), juce::Colours::red);

    // The colour also goes the other way: setting it on the reference changes the target.
    r->setColour (juce::Colours::blue);
    EXPECT_EQ (b.getColour(), juce::Colours::blue);

    b.setName ("kick");
    instances.settle();
    EXPECT_EQ (r->getName(), "kick");

    instances.remove (b);
    EXPECT_EQ (r->getTarget(), nullptr);
    // Blue was the last colour of b, and the reference has kept it.
    EXPECT_EQ (r->getColour(), juce::Colours::blue);
    // There is no target to ask and nothing stored yet, so no state is returned.
    EXPECT_EQ (r->getState(), nullptr);
    EXPECT_EQ (r->getPostRenderer().getAnalyzer(), nullptr);

    // A state applied while the target is gone is kept and written back.
    juce::XmlElement state ("state");
    // An attribute that only this test uses, to recognise the element when it comes back.
    state.setAttribute ("marker", 7);
    r->applyState (state, nullptr);
    auto kept = r->getState();
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getIntAttribute ("marker"), 7);

    r->setColour (juce::Colours::green);
    // Updating finds no target and must leave the reference's own colour alone.
    r->update();
    EXPECT_EQ (r->getColour(), juce::Colours::green);
}

TEST (EQScenesInstanceReference, anAppliedStateIsUndoneCleanlyAfterTheTargetIsGone)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto* r = a.getReferences().getOrCreateReference (b);

    b.getScene().getGain().setValue (-9.0);
    b.getScene().addBand (nullptr, 0, 800.0, 0.4);
    // Holds the gain of -9 and one band. b is then cleared, so applying the state has to change
    // both.
    auto state = r->getState();
    b.getScene().getGain().setValue (0.0);
    b.getScene().clearBands (nullptr);

    OrboHistory um;
    // Two separate steps: an edit of a that has to survive, then the preset on b.
    um.beginNewTransaction ("earlier edit");
    a.getScene().getGain().setValue (-3.0, &um);
    um.beginNewTransaction ("change preset");
    r->applyState (*state, &um);
    EXPECT_EQ (b.getScene().getGain().getValue(), -9.0);
    EXPECT_EQ (b.getScene().getNumBands(), 1);

    // Undone and redone while b lives: the step carries the whole state.
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (b.getScene().getGain().getValue(), 0.0);
    EXPECT_EQ (b.getScene().getNumBands(), 0);
    ASSERT_TRUE (um.redo());
    EXPECT_EQ (b.getScene().getGain().getValue(), -9.0);
    EXPECT_EQ (b.getScene().getNumBands(), 1);

    // Once b is gone the step does nothing, and the history before it survives.
    instances.remove (b);
    EXPECT_EQ (r->getTarget(), nullptr);
    // The preset step has to report success with nothing left to act on, so that the next undo can
    // reach the edit of a.
    ASSERT_TRUE (um.undo());
    EXPECT_TRUE (um.canUndo()) << "a failed step would have cleared the whole history";
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (a.getScene().getGain().getValue(), 0.0);
    // Redo takes the same path: first the gain of a, then the step whose target is gone, which has
    // to succeed as well.
    ASSERT_TRUE (um.redo());
    EXPECT_TRUE (um.canRedo());
    ASSERT_TRUE (um.redo());
}

TEST (EQScenesInstanceReference, itsRowsOutliveItAndPaintWithoutIt)
{
    EQInstances instances;
    auto& a = instances.add();
    // Owned by the test and not by a list, so that it can be destroyed while its components live
    // on.
    auto reference = std::make_unique<EQScenesInstanceReference> (a.getId(), &a);

    std::unique_ptr<juce::Component> row (reference->createComponent());
    std::unique_ptr<juce::Component> graph (reference->createReferenceGUI());
    ASSERT_NE (dynamic_cast<ReferenceGUI*> (row.get()), nullptr);
    auto* graphRow = dynamic_cast<EQSceneReferenceGUI*> (graph.get());
    ASSERT_NE (graphRow, nullptr);
    EXPECT_EQ (graphRow->getSource(), reference.get());
    EXPECT_EQ (graphRow->getSettings(), &a.getTaps().getSettings().getAnalyserSettings());
    EXPECT_EQ (graphRow->getSource()->getClientChannels().size(), 8);

    // From here on both components have lost their model and must return nullptr for it instead of
    // a dangling pointer.
    reference.reset();
    row->setBounds (0, 0, 120, 24);
    graph->setBounds (0, 0, 120, 60);
    EXPECT_EQ (dynamic_cast<ReferenceGUI*> (row.get())->getReference(), nullptr);
    EXPECT_EQ (graphRow->getSource(), nullptr);
    // A snapshot paints the component into an image, so the painting code runs without a window.
    EXPECT_TRUE (row->createComponentSnapshot (row->getLocalBounds()).isValid());
    EXPECT_TRUE (graph->createComponentSnapshot (graph->getLocalBounds()).isValid());
}
