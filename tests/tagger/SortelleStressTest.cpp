#include "SearchFixture.h"

#include "audiodata/SampleFixtures.h"

using namespace sampleFixtures;

// The message thread adds files, rates and tags results while the search thread is running.
class SortelleStressTest : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        addManyRows (5000);
        sample = folders.root.getChildFile ("stress").getChildFile ("added.wav");
        sample.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeAudio (sample, makeSignal (1, 64)));
    }

    juce::File sample;
    ScopedAlertCatcher alerts;
};

TEST_F (SortelleStressTest, filesAddedWhileSearchesRunAreExactlyTheResults)
{
    for (int round = 0; round < 20; ++round)
    {
        results().restartSearch();
        // Let the search get somewhere in some rounds, none in others.
        juce::Thread::sleep (round % 4);
        browser->addPaths ({sample.getFullPathName()}, {1});

        ASSERT_EQ (results().getNumRows(), 1) << round;
        ASSERT_EQ (results().getSelectedItems().size(), 1) << round;
    }

    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 1);
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (SortelleStressTest, taggingAndRatingDuringARefreshKeepEveryItemConsistent)
{
    search();
    results().selectAll();
    auto* kick = findTag ("kick");
    ASSERT_NE (kick, nullptr);

    for (int round = 0; round < 10; ++round)
    {
        // The refresh appends the rows' tags to the very items that are being tagged here.
        results().refreshSearch ({});
        kick->assignToSelection();
        browser->setQuality (results().getSelectedItems(), 0.1 * (round % 10));
        const auto state = kick->getSelectionState();
        EXPECT_TRUE (state == "checked" || state == "empty" || state == "semiChecked") << state;
    }

    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 5000);
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (SortelleStressTest, destroyingTheModelMidSearchIsClean)
{
    for (int round = 0; round < 5; ++round)
    {
        results().restartSearch();
        juce::Thread::sleep (round);
        browser.reset();
        openBrowser();
    }
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 5000);
}
