/*
 * Exercises the store's single modal slot: its empty state, the order of steps in a replacement,
 * and who deletes the component. WatchedComponent asks the store from its destructor what it shows
 * at that moment and reports the answer to locals of the test, so those have to outlive the
 * component.
 */
#include <Orbolib/core/LayoutStore.h>

#include <gtest/gtest.h>

namespace
{
/** Records, as it dies, whether the store already showed another component. */
struct WatchedComponent : juce::Component
{
    WatchedComponent (LayoutStore& s, bool& d)
        : store (s)
        , deleted (d)
    {
    }
    ~WatchedComponent() override
    {
        deleted = true;
        // Still finding this component here would mean it was deleted before its successor was
        // stored.
        replacedFirst = store.getModalComponent() != this;
        if (replacedFlag != nullptr)
            *replacedFlag = replacedFirst;
    }

    LayoutStore& store;
    bool& deleted;
    bool replacedFirst = false;
    // Carries the result out of the dying object, whose own replacedFirst can't be read
    // afterwards; may stay null.
    bool* replacedFlag = nullptr;
};
} // namespace

TEST (LayoutStore, startsEmpty)
{
    LayoutStore store;
    EXPECT_EQ (store.getModalComponent(), nullptr);
    EXPECT_EQ (store.getModalOwner(), nullptr);
    EXPECT_TRUE (store.getModalSlotName().isEmpty());
    EXPECT_EQ (store.getModalInsets(), juce::BorderSize<int>());
}

TEST (LayoutStore, replacingDeletesTheOldComponentAfterStoringTheNewOne)
{
    LayoutStore store;
    bool firstDeleted = false, secondDeleted = false, replacedFirst = false;
    auto* first = new WatchedComponent (store, firstDeleted);
    first->replacedFlag = &replacedFirst;

    store.setModalComponent (first);
    store.setModalComponent (first); // the same one again changes nothing
    EXPECT_FALSE (firstDeleted);

    store.setModalComponent (new WatchedComponent (store, secondDeleted));
    EXPECT_TRUE (firstDeleted);
    EXPECT_TRUE (replacedFirst);
    EXPECT_FALSE (secondDeleted);

    store.setModalComponent (nullptr);
    EXPECT_TRUE (secondDeleted);
}

TEST (LayoutStore, ownsItsComponentUntilItIsForgotten)
{
    bool deleted = false;
    {
        LayoutStore store;
        store.setModalComponent (new WatchedComponent (store, deleted));
    }
    EXPECT_TRUE (deleted);

    bool forgottenDeleted = false;
    LayoutStore store;
    // Both the unique_ptr and the store hold this pointer, so the store has to forget it before
    // either is destroyed, or it would be deleted twice.
    auto component = std::make_unique<WatchedComponent> (store, forgottenDeleted);
    store.setModalComponent (component.get());
    store.forgetModalComponent();
    EXPECT_EQ (store.getModalComponent(), nullptr);
    EXPECT_FALSE (forgottenDeleted);
}
