/*
 * Checks how a colourable object keeps its colour and tells its followers. The tests attach
 * recording or colourable followers, set colours, then compare the order of calls, the stored
 * colours and the number of change messages. Followers are added as raw pointers, so the cases
 * cover adding one twice, two objects following each other and a follower that dies while
 * attached.
 */
#include "Orbolib/core/SimpleColorableObject.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct RecordingListener : ColorListener
{
    RecordingListener (std::vector<int>& log, int id)
        : order (log)
        , number (id)
    {
    }
    void colourChanged (juce::Colour c) override
    {
        order.push_back (number);
        last = c;
    }
    std::vector<int>& order;
    int number;
    juce::Colour last;
};
} // namespace

TEST (SimpleColorableObject, tellsFollowersLastToFirstOnlyWhenTheColourChanges)
{
    SimpleColorableObject object (juce::Colours::black);
    ChangeCounter changes (object);
    std::vector<int> order;
    RecordingListener first (order, 1), second (order, 2);
    object.addColorListener (&first);
    object.addColorListener (&second);
    // A repeated add must neither call first twice nor move it: the log stays 2, 1.
    object.addColorListener (&first);

    object.setColour (juce::Colours::red);
    EXPECT_EQ (object.getColour(), juce::Colours::red);
    EXPECT_EQ (order, (std::vector<int>{2, 1}));
    EXPECT_EQ (first.last, juce::Colours::red);
    EXPECT_EQ (changes.take(), 1);

    object.setColour (juce::Colours::red);
    EXPECT_EQ (order.size(), 2u);
    EXPECT_EQ (changes.take(), 0);
}

TEST (SimpleColorableObject, objectsCanFollowEachOtherAndFollowersMayGo)
{
    SimpleColorableObject a, b;
    a.addColorListener (&b);
    b.addColorListener (&a);

    a.setColour (juce::Colours::green);
    EXPECT_EQ (b.getColour(), juce::Colours::green) << "a following pair stops on the way back";

    // Called directly, as a sender would do: b takes the colour and passes it on to a.
    b.colourChanged (juce::Colours::blue);
    EXPECT_EQ (a.getColour(), juce::Colours::blue);

    {
        // Destroyed while still attached to a.
        SimpleColorableObject gone;
        a.addColorListener (&gone);
    }
    a.setColour (juce::Colours::yellow);
    EXPECT_EQ (b.getColour(), juce::Colours::yellow);

    a.removeColorListener (&b);
    a.setColour (juce::Colours::white);
    EXPECT_EQ (b.getColour(), juce::Colours::yellow);
}
