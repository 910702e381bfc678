/*
 * Checks the process-wide registry of EQ instances: how it is created on demand, which instance a
 * lookup returns, what it tells its listeners, and that it may be deleted before the instances
 * are. An EQScenes built with true enters the registry by itself and leaves it when destroyed,
 * while one built with false stays out. The registry can outlive a single test, so sizes are
 * compared with a count taken earlier in the same test.
 */
#include "EQScenesTestHelpers.h"

#include "Orbolib/core/ListListener.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
/** Records what the registry tells while an instance leaves, checking the instance still lives. */
struct LeavingWatcher : ListListener
{
    void itemAdded (List*, ListItem*) override { ++added; }
    void itemRemoved (List* list, ListItem* item) override
    {
        ++removed;
        auto* registry = dynamic_cast<EQInstanceList*> (list);
        auto* leaving = dynamic_cast<EQScenes*> (item);
        // A failed ASSERT leaves only this callback; the flags then stay false, so the test that
        // reads them fails as well.
        ASSERT_NE (registry, nullptr);
        ASSERT_NE (leaving, nullptr);
        goneFromList = registry->indexOf (item) < 0 && registry->findById (leaving->getId()) == nullptr;
        // Every member is still there: the band list and the taps.
        membersAlive =
            leaving->getScene().getNumBands() == 1 && leaving->getTaps().getPre().getSettings() != nullptr;
    }

    int added = 0, removed = 0;
    bool goneFromList = false, membersAlive = false;
};
} // namespace

TEST (EQInstanceList, getInstanceCreatesOnceAndLookupsWalkFromTheNewestRegistration)
{
    auto* list = EQInstanceList::getInstance();
    EXPECT_EQ (list, EQInstanceList::getInstance());
    EXPECT_EQ (list, EQInstanceList::getInstanceWithoutCreating());

    EQScenes older (true), newer (true), hidden (false);
    older.SimpleNamableObject::setName ("twin", false);
    newer.SimpleNamableObject::setName ("twin", false);
    EXPECT_EQ (list->findByName ("twin"), &newer);
    EXPECT_EQ (list->findById (older.getId()), &older);
    EXPECT_EQ (list->findById (juce::Uuid::null()), nullptr);
    // A default-constructed Uuid is a fresh random id, so this is the unknown id beside the null
    // one above.
    EXPECT_EQ (list->findById (juce::Uuid()), nullptr);
    EXPECT_EQ (list->findById (hidden.getId()), nullptr);
    EXPECT_EQ (list->findByName ("nobody"), nullptr);
    EXPECT_EQ (list->indexOf (&hidden), -1);
}

TEST (EQInstanceList, otherItemsAndDuplicatesAreIgnoredButTold)
{
    auto* list = EQInstanceList::getInstance();
    EQScenes e (true);
    const int before = list->size();

    LeavingWatcher watcher;
    list->addListListener (&watcher);
    list->insertItem (&e, -1);
    EQBand notAnInstance;
    list->insertItem (&notAnInstance, 0);
    // The watcher is destroyed before e, so it must stop listening first; e's removal would
    // otherwise call a dead listener.
    list->removeListListener (&watcher);

    EXPECT_EQ (list->size(), before);
    // The duplicate and the foreign item cause one itemAdded each although neither is stored: two
    // calls, size unchanged.
    EXPECT_EQ (watcher.added, 2);
}

TEST (EQInstanceList, aDeletedInstanceIsGoneBeforeItsMembersAre)
{
    auto* list = EQInstanceList::getInstance();
    auto e = std::make_unique<EQScenes> (true);
    e->getScene().addBand (nullptr, 0, 1000.0, 0.1);
    const int before = list->size();

    LeavingWatcher watcher;
    list->addListListener (&watcher);
    e.reset();
    list->removeListListener (&watcher);

    EXPECT_EQ (watcher.removed, 1);
    EXPECT_TRUE (watcher.goneFromList);
    EXPECT_TRUE (watcher.membersAlive);
    EXPECT_EQ (list->size(), before - 1);
}

TEST (EQInstanceList, anInstanceDestroyedAfterTheRegistryNeitherCrashesNorBringsItBack)
{
    auto a = std::make_unique<EQScenes> (true);
    auto b = std::make_unique<EQScenes> (true);
    a->prepare (128, 88200.0);
    b->prepare (128, 88200.0);
    auto* band = a->getScene().addBand (nullptr, 7, 1000.0, 0.4);
    band->setBandPassDetector (false);
    band->getRatio().setValue (1.0);
    // The name is resolved here, while the registry still exists; later the band has to manage
    // with the source it found.
    band->setSideChainSource (b->getName());
    ASSERT_NE (band->getSideChainSource(), nullptr);

    // Shut-down order: the framework deletes the registry first.
    delete EQInstanceList::getInstance();
    EXPECT_EQ (EQInstanceList::getInstanceWithoutCreating(), nullptr);

    // The audio path never asks the registry: the side chain still works without it.
    a->prepare (128, 88200.0);
    // b runs first, so that its loud block is there when a's side chain needs it.
    auto loud = constantBlock (128, 4.0);
    b->processDoubleBlock (loud);
    auto quiet = constantBlock (128, 0.1);
    a->processDoubleBlock (quiet);
    EXPECT_NEAR (lane (quiet, 100, 0), 0.1 * band->getAmplitudeFactor(), 1e-6);

    // b goes while a still has it as its side chain source, and neither destructor may create a
    // registry just to leave it.
    b.reset();
    a.reset();
    EXPECT_EQ (EQInstanceList::getInstanceWithoutCreating(), nullptr);

    // Later instances get a new registry.
    EQScenes later (true);
    ASSERT_NE (EQInstanceList::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (EQInstanceList::getInstance()->findById (later.getId()), &later);
}
