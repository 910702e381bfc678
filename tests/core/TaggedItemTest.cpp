/*
 * Checks how tagged items compare, copy and test their file, and how a handler picks items by
 * type. Two rules for types must be kept apart: equals compares them exactly, while isOfType
 * ignores case. Paths written as literals are never created here; the fileExists test makes its
 * own temporary folder.
 */
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/core/TaggedItemHandler.h"
#include "Orbolib/core/TaggedItemSource.h"

#include <gtest/gtest.h>

namespace
{
// Accepts entries as an item of the type name "audioitem" does.
struct ItemLikeHandler : TaggedItemHandler
{
    bool canHandleTaggedItem (TaggedItemBase& item) override { return item.isOfType ("audioitem"); }
};
} // namespace

TEST (TaggedItemBase, equalMeansSameFileIgnoringCaseAndExactlyTheSameType)
{
    struct Case
    {
        const char* pathA;
        const char* typeA;
        const char* pathB;
        const char* typeB;
        bool equal;
    };

    // Each later row changes one thing against the first: the case of the path, the type, the case
    // of the type, or the file. The item names a and b always differ, so the equal rows also show
    // that the name takes no part.
    const Case cases[] = {
        {"/samples/kick.wav", "sample", "/samples/kick.wav", "sample", true},
        {"/samples/kick.wav", "sample", "/Samples/KICK.wav", "sample", true},
        {"/samples/kick.wav", "sample", "/samples/kick.wav", "preset", false},
        {"/samples/kick.wav", "sample", "/samples/kick.wav", "Sample", false},
        {"/samples/kick.wav", "sample", "/samples/snare.wav", "sample", false},
    };

    for (auto& c : cases)
    {
        SimpleTaggedItem a (juce::File (c.pathA), c.typeA, "a");
        SimpleTaggedItem b (juce::File (c.pathB), c.typeB, "b");
        EXPECT_EQ (a.equals (b), c.equal) << c.pathB << " " << c.typeB;
        EXPECT_EQ (a.differs (b), !c.equal);
    }
}

TEST (TaggedItemHandler, acceptsOnlyItsOwnTypeIgnoringCase)
{
    ItemLikeHandler handler;
    SimpleTaggedItem item (juce::File ("/x.xml"), "AudioItem", "x");
    SimpleTaggedItem other (juce::File ("/x.xml"), "audioitemlist", "x");

    EXPECT_TRUE (handler.canHandleTaggedItem (item));
    EXPECT_FALSE (handler.canHandleTaggedItem (other));
    EXPECT_EQ (handler.createUI(), nullptr);
}

TEST (SimpleTaggedItem, copyHasTheSameFileTypeAndNameAndIsIndependent)
{
    SimpleTaggedItem original (juce::File ("/presets/warm.xml"), "bus", "warm");
    auto copy = original.createCopy();

    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (copy->equals (original));
    EXPECT_EQ (copy->getName(), "warm");
    EXPECT_EQ (copy->getIconName(), "star");

    // Renaming the copy must not reach the original. The cast is to a reference, so a copy of
    // another type would throw std::bad_cast.
    dynamic_cast<SimpleTaggedItem&> (*copy).setName ("cold");
    EXPECT_EQ (original.getName(), "warm");
}

TEST (SimpleTaggedItem, onlyAnExistingFileCounts)
{
    // Picks a name not yet in use, so that the recursive delete at the end removes just this
    // test's own folder.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tagged", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("a.wav");
    ASSERT_TRUE (file.create());

    EXPECT_TRUE (SimpleTaggedItem (file, "sample", "a").fileExists());
    // The folder exists, yet it does not count, because it is not a file.
    EXPECT_FALSE (SimpleTaggedItem (folder, "sample", "folder").fileExists());
    EXPECT_FALSE (SimpleTaggedItem (folder.getChildFile ("missing.wav"), "sample", "m").fileExists());

    folder.deleteRecursively();
}
