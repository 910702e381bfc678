/*
 * Checks how an instance's list of references decides which instance is edited, whose bands are
 * read and in what order child instances come. Each test adds instances through an EQInstances
 * helper, changes a selection, group, parent or side chain, and looks at the list that
 * getReferences() returns. The tests call instances.settle() before checking what follows from a
 * new selection, group or parent, and synchronise() where a side chain has changed the order. The
 * helper owns the instances, so a reference returned by add() dangles once that instance is
 * removed.
 */
#include "EQReferencesTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Gives one entry per reference, in list order. A reference that does not resolve adds a nullptr,
// so the size counts references and not live targets.
juce::Array<EQScenes*> targetsOf (EQScenesChildren& list)
{
    juce::Array<EQScenes*> targets;
    for (auto* r : list.getTypedItems())
        targets.add (r->getTarget());
    return targets;
}

/** A listener that counts what a band list tells it. */
struct BandListWatch : ListListener
{
    void itemAdded (List*, ListItem*) override { ++added; }
    // Empty because only additions are counted: clearing bands leaves added as it was.
    void itemRemoved (List*, ListItem*) override {}
    int added = 0;
};
} // namespace

TEST (EQScenesChildren, anInstanceAloneInItsGroupHasOnlyItsOwnReferenceAndEditsItself)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& list = a.getReferences();

    // Fatal on failure, because the next lines take element 0.
    ASSERT_EQ (list.size(), 1);
    EXPECT_TRUE (list.getTypedItems()[0]->isOwnInstance());
    EXPECT_EQ (list.getOwnReference(), list.getTypedItems()[0]);
    EXPECT_EQ (list.getEditedScenes(), &a);
    EXPECT_EQ (list.getBandReader().size(), 0);

    // There is no settle() before the check: the reader has to show the new band at once, going
    // from 0 to 1.
    a.getScene().addBand (nullptr, 0, 1000.0, 0.2);
    EXPECT_EQ (list.getBandReader().size(), 1) << "with nothing selected the reader reads the owner's bands";
}

TEST (EQScenesChildren, aPrivateInstanceHasOnlyItsOwnReference)
{
    EQInstances instances;
    instances.add();
    instances.add();
    // Passing false keeps this instance out of the registry, which is why indexOf() gives -1 at
    // the end.
    auto& hidden = instances.add (1, false);
    instances.add();

    auto& list = hidden.getReferences();
    // Gives the list a chance to pick up the three registered instances; the size must still be 1.
    list.synchronise();
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list.getTypedItems()[0]->getId(), hidden.getId());
    EXPECT_EQ (list.getEditedScenes(), &hidden);
    EXPECT_EQ (EQInstanceList::getInstance()->indexOf (&hidden), -1);
}

TEST (EQScenesChildren, instancesOfOneGroupListEachOtherAndAnotherGroupListsNeither)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    // Only c is put in group 2, so a and b must find each other and never c.
    auto& c = instances.add (2);

    for (auto* instance : {&a, &b})
    {
        auto targets = targetsOf (instance->getReferences());
        // The own reference and the other one. With c included it would be 3.
        EXPECT_EQ (targets.size(), 2);
        EXPECT_TRUE (targets.contains (&a));
        EXPECT_TRUE (targets.contains (&b));
    }

    auto targets = targetsOf (c.getReferences());
    EXPECT_FALSE (targets.contains (&a));
    EXPECT_FALSE (targets.contains (&b));
    EXPECT_TRUE (targets.contains (&c));

    // Selecting b makes a edit b and read b's bands.
    b.getScene().addBand (nullptr, 0, 500.0, 0.1);
    // b now has two bands and a has none, so the reader's size tells whose bands it reads.
    b.getScene().addBand (nullptr, 0, 900.0, 0.1);
    auto& list = a.getReferences();
    list.getSelection().selectOnly (list.findById (b.getId()));
    instances.settle();
    EXPECT_EQ (list.getEditedScenes(), &b);
    EXPECT_EQ (list.getBandReader().size(), 2);
    // One list and not two: selecting b replaces the owner's bands in the reader instead of adding
    // to them.
    EXPECT_EQ (list.getNumListenedBandLists(), 1);

    // The reader tells of b's band changes while it reads b, and no longer once it was rebuilt without b.
    ChangeCounter readerChanges (list.getBandReader());
    b.getScene().addBand (nullptr, 0, 1200.0, 0.1);
    EXPECT_GT (readerChanges.take(), 0);
    list.getSelection().deselectAll();
    instances.settle();
    EXPECT_EQ (list.getBandReader().size(), 0) << "the owner's bands again";
    // Throws away the changes counted during the rebuild, so that the next take() sees only what
    // b's new band causes.
    readerChanges.take();
    b.getScene().addBand (nullptr, 0, 1300.0, 0.1);
    EXPECT_EQ (readerChanges.take(), 0);
    // Selects b again, so that the group change below hits a list that is reading b.
    list.getSelection().selectOnly (list.findById (b.getId()));
    instances.settle();

    // A selection whose target does not resolve leaves the reader empty.
    b.getReferenceGroup().setValue (3);
    instances.settle();
    list.rebuildBandReader();
    // Editing falls back to the owner although the selection still points at b's reference.
    EXPECT_EQ (list.getEditedScenes(), &a);
    EXPECT_EQ (list.getBandReader().size(), 0);
}

TEST (EQScenesChildren, mixPresetWritesOneStatePerReferenceLastFirst)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto& list = a.getReferences();
    ASSERT_EQ (list.size(), 2);

    auto preset = list.createPreset (&list.getPresetList(), XmlFlags::preset);
    ASSERT_NE (preset, nullptr);
    EXPECT_TRUE (list.getPresetList().acceptsPresetXml (*preset));
    ASSERT_EQ (preset->getNumChildElements(), 2);

    for (int i = 0; i < 2; ++i)
    {
        // The states are written from the last reference to the first: child 0 belongs to
        // reference 1, child 1 to reference 0.
        auto* reference = list.getTypedItems()[1 - i];
        auto* state = preset->getChildElement (i);
        EXPECT_EQ (state->getTagName(), "state");
        EXPECT_EQ (state->getStringAttribute ("id"), reference->getId().toString());
        EXPECT_EQ (state->getStringAttribute ("name"), reference->getName());
        // A state with the right id and name could still be empty, so its content is checked too.
        ASSERT_NE (state->getFirstChildElement(), nullptr);
    }

    // b only has to exist, to give the list its second reference.
    juce::ignoreUnused (b);
}

TEST (EQScenesChildren, mixPresetChangesOnlySelectedReferencesAndMatchesByNameWhenTheIdIsUnknown)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto& list = a.getReferences();

    // The preset stores -6 for a and -9 for b. Both gains then go to 0, so any other value seen
    // later must come from the preset.
    a.getScene().getGain().setValue (-6.0);
    b.getScene().getGain().setValue (-9.0);
    auto preset = list.createPreset (&list.getPresetList(), XmlFlags::preset);
    a.getScene().getGain().setValue (0.0);
    b.getScene().getGain().setValue (0.0);

    // With b selected, only b's state is applied: a stays at 0 and b returns to -9.
    list.getSelection().selectOnly (list.findById (b.getId()));
    list.applyPreset (&list.getPresetList(), preset.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (a.getScene().getGain().getValue(), 0.0);
    EXPECT_EQ (b.getScene().getGain().getValue(), -9.0);

    // An unknown id falls back to the name.
    list.getSelection().deselectAll();
    // a is still at 0, and b is put back to 0, so both values below come from the second apply.
    // With nothing selected the preset reaches every reference.
    b.getScene().getGain().setValue (0.0);
    for (auto* state : preset->getChildIterator())
        state->setAttribute ("id", juce::Uuid().toString());
    list.applyPreset (&list.getPresetList(), preset.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (a.getScene().getGain().getValue(), -6.0);
    EXPECT_EQ (b.getScene().getGain().getValue(), -9.0);

    // A state that matches nothing is skipped.
    juce::XmlElement stray ("preset");
    auto* state = stray.createNewChildElement ("state");
    state->setAttribute ("id", juce::Uuid().toString());
    state->setAttribute ("name", "nobody");
    // Gives the state some content, so that the unknown id and name are what keep it from being
    // applied.
    state->createNewChildElement ("state");
    list.applyPreset (&list.getPresetList(), &stray, nullptr, XmlFlags::preset);
    // Still the -6 of the previous apply.
    EXPECT_EQ (a.getScene().getGain().getValue(), -6.0);
}

TEST (EQScenesChildren, aDestroyedListNoLongerListensToTheBandListsItRead)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    {
        // The name ends with this block, since the list itself is destroyed with a further down.
        auto& list = a.getReferences();
        list.getSelection().selectOnly (list.findById (b.getId()));
        instances.settle();
        // Without a listened band list at this point, destroying a would prove nothing.
        ASSERT_EQ (list.getNumListenedBandLists(), 1);
    }

    BandListWatch watch;
    // Shows that b still notifies its listeners after a is gone: one added band must give a count
    // of 1.
    b.getScene().addListListener (&watch);
    instances.remove (a);

    // Under the sanitizers a listener left behind would be a use after free here.
    b.getScene().addBand (nullptr, 0, 700.0, 0.3);
    b.getScene().clearBands (nullptr);
    EXPECT_EQ (watch.added, 1);
    // watch is declared after instances and so is destroyed before them; b would otherwise keep a
    // pointer to a dead listener.
    b.getScene().removeListListener (&watch);
}

TEST (EQScenesChildren, aDestroyedInstanceLeavesNothingInTheListsThatReadIt)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    // Ties b to a as a child, besides the selection made below. Both ties must go when b does.
    b.setParentScenes (&a);
    instances.settle();

    auto& list = a.getReferences();
    ASSERT_TRUE (a.getChildInstances().contains (&b));
    list.getSelection().selectOnly (list.findById (b.getId()));
    instances.settle();
    ASSERT_EQ (list.getBandReader().size(), 0);
    b.getScene().addBand (nullptr, 0, 700.0, 0.3);
    ASSERT_EQ (list.getBandReader().size(), 1);

    // Removal from the registry comes first, before b's members go: nothing of b is left.
    instances.all.erase (std::find_if (instances.all.begin(), instances.all.end(),
                                       [&b] (auto& p) { return p.get() == &b; }));
    EXPECT_EQ (list.getBandReader().size(), 0);
    EXPECT_EQ (list.getNumListenedBandLists(), 0);
    EXPECT_TRUE (a.getChildInstances().isEmpty());

    // The reference stays and resolves to nothing until an instance of that id returns.
    instances.settle();
    // The own reference and the one left over from b.
    EXPECT_EQ (list.size(), 2);
}

TEST (EQScenesChildren, childrenAreTheInstancesWhoseParentIsTheOwner)
{
    EQInstances instances;
    auto& parent = instances.add();
    auto& sibling = instances.add();
    auto& first = instances.add();
    auto& second = instances.add();
    first.setParentScenes (&parent);
    second.setParentScenes (&parent);
    instances.settle();

    auto children = parent.getChildInstances();
    ASSERT_EQ (children.size(), 2);
    EXPECT_EQ (children[0], &first) << "registry order without dependencies";
    EXPECT_EQ (children[1], &second);

    auto& list = parent.getReferences();
    EXPECT_EQ (list.getChildReferences().size(), 2);
    EXPECT_EQ (list.getSiblingReferences().size(), 4) << "the owner, its sibling and its two children";
    EXPECT_EQ (sibling.getReferences().getChildReferences().size(), 0);
    // Seen from a child the count is 2, the pair under parent, and not the 4 that the top-level
    // owner gets.
    EXPECT_EQ (first.getReferences().getSiblingReferences().size(), 2);

    // Removed (and deleted) references leave the readers at once.
    list.clear (nullptr);
    // No settle() comes between: readers that lagged behind would hand out deleted references.
    EXPECT_EQ (list.size(), 0);
    EXPECT_EQ (list.getSiblingReferences().size(), 0);
    EXPECT_EQ (list.getChildReferences().size(), 0);
    // Builds the references again from the registry: four instances give four references, two of
    // them children.
    list.synchronise();
    EXPECT_EQ (list.size(), 4);
    EXPECT_EQ (list.getChildReferences().size(), 2);
}

TEST (EQScenesChildren, childrenComeAfterThoseTheyDependOnAndACycleKeepsRegistryOrder)
{
    EQInstances instances;
    auto& parent = instances.add();
    auto& early = instances.add();
    auto& late = instances.add();
    // The side chain below names its source by this text, so the name has to be in place for the
    // dependency to be found.
    late.setName ("late");
    early.setParentScenes (&parent);
    late.setParentScenes (&parent);

    // early reads late's side chain, so late must run first.
    auto* band = early.getScene().addBand (nullptr, 0, 1000.0, 0.0);
    ASSERT_NE (band, nullptr);
    band->setSideChainSource ("late");
    instances.settle();
    // A side chain is no registry change: the order follows at the next synchronise.
    parent.getReferences().synchronise();
    // Checks the dependency by itself first, so that a wrong order below points to the sorting.
    ASSERT_TRUE (early.dependsOn (late));
    ASSERT_FALSE (late.dependsOn (early));

    auto children = parent.getChildInstances();
    ASSERT_EQ (children.size(), 2);
    // The registry has early before late; the dependency turns the two round.
    EXPECT_EQ (children[0], &late);
    EXPECT_EQ (children[1], &early);

    // Mutual side chains: the sort ends and keeps registry order.
    early.setName ("early");
    auto* back = late.getScene().addBand (nullptr, 0, 1000.0, 0.0);
    // Now each depends on the other, and no order can satisfy both.
    back->setSideChainSource ("early");
    instances.settle();
    parent.getReferences().synchronise();
    EXPECT_EQ (parent.getChildInstances(), juce::Array<EQScenes*> ({&early, &late}));
    ASSERT_TRUE (late.dependsOn (early));
    // The sort is also called directly, without a list. The pair goes in as early, late and must
    // come back the same.
    auto sorted = EQScenesChildren::sortByDependencies ({&early, &late});
    ASSERT_EQ (sorted.size(), 2);
    EXPECT_EQ (sorted[0], &early);
    EXPECT_EQ (sorted[1], &late);

    // A parent cycle read from a file: synchronising ends and lists each once.
    early.setParentScenes (&late);
    // Each is now the other's parent. Following parents upwards without a stop would never end
    // here.
    late.setParentScenes (&early);
    instances.settle();
    EXPECT_EQ (early.getChildInstances(), juce::Array<EQScenes*> ({&late}));
    EXPECT_EQ (late.getChildInstances(), juce::Array<EQScenes*> ({&early}));
}

TEST (EQScenesChildren, readsItsReferencesBackAndResolvesThem)
{
    EQInstances instances;
    auto& a = instances.add();
    auto& b = instances.add();
    auto& list = a.getReferences();
    list.findById (b.getId())->setShowCurve (0);

    juce::XmlElement parent ("parent");
    // addToXml() hangs the list's element under parent, and loadFromXml() below is given that same
    // parent, not the child element.
    list.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildElement (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "eqsceneschildren");
    EXPECT_EQ (element->getNumChildElements(), 2);

    // Another instance of the group reads the references: they resolve to a and b.
    auto& c = instances.add();
    // The XML was written before c existed and holds no reference to it, so the last check depends
    // on loading to add one.
    c.getReferences().loadFromXml (&parent, XmlFlags::fullState, nullptr);
    auto& read = c.getReferences();
    ASSERT_NE (read.findById (b.getId()), nullptr);
    EXPECT_EQ (read.findById (b.getId())->getShowCurve(), 0);
    EXPECT_EQ (read.findById (b.getId())->getTarget(), &b);
    EXPECT_NE (read.findById (c.getId()), nullptr) << "synchronising adds the own reference again";
}
