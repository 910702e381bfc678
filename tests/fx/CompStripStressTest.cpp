#include "ChainTestTypes.h"
#include "TestDataFolders.h"

#include "Orbolib/fx/CompStrip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Version v of the list: style s is noise -v, odd -v - s / 4, even -v - s / 2. The names stay,
// so the style's options are never rebuilt while a host thread sets the style.
void writeStyles (int v)
{
    auto entry = [v] (const char* name, int s)
    {
        return juce::String ("{\"name\": \"") + name + "\", \"noise\": " + juce::String (-v) +
               ", \"odd\": " + juce::String (-v - 0.25 * s) + ", \"even\": " + juce::String (-v - 0.5 * s) +
               "}";
    };

    auto file = CompStrip::getStylesFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("[" + entry ("first", 0) + ", " + entry ("second", 1) + "]"));
}

// The strip keeps and publishes the file as it is now.
void replaceStyles (CompStrip& strip)
{
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (strip.getPropertyComponents());
}
} // namespace

TEST (CompStripStress, styleReadersSeeWholeListsWhileTheListIsReplacedAndTheLastReplacementWins)
{
    TestDataFolders folders;
    std::unique_ptr<CompStrip> strip (
        dynamic_cast<CompStrip*> (CompStrip::registerFactory()->create (nullptr)));
    ASSERT_NE (strip, nullptr);
    strip->prepare (512, 44100.0);

    writeStyles (1);
    replaceStyles (*strip);
    ASSERT_EQ (strip->getStyle().getNumOptions(), 2);

    // The host's first setting is then a change.
    strip->getStyle().setValue (1.0);
    ASSERT_EQ (strip->getNoiseLevel().getValue(), -1.0);

    constexpr int lastVersion = 120;
    std::atomic<bool> lastWritten{false};
    std::atomic<int> reads{0}, torn{0}, wentBack{0}, settledAt{0};

    // A host thread sets the style as automation would; each setting applies one entry of the
    // list published at that moment.
    std::thread host (
        [&]
        {
            auto& s = *strip;
            int newest = 0;
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;
            for (int i = 0; juce::Time::getMillisecondCounter() < deadline; ++i)
            {
                const int style = i % 2;
                s.getStyle().setValue ((double)style);

                const double noise = s.getNoiseLevel().getValue();
                const double odd = s.getOdd().getValue();
                const double even = s.getEven().getValue();
                if (odd != noise - 0.25 * style || even != noise - 0.5 * style)
                    ++torn;

                const int version = (int)-noise;
                if (version < newest)
                    ++wentBack;
                newest = std::max (newest, version);
                ++reads;

                if (lastWritten.load() && version == lastVersion)
                {
                    settledAt = version;
                    return;
                }
            }
        });

    const auto start = juce::Time::getMillisecondCounter();
    while (reads.load() == 0 && juce::Time::getMillisecondCounter() - start < 10000)
        std::this_thread::yield();

    for (int v = 2; v <= lastVersion; ++v)
    {
        writeStyles (v);
        replaceStyles (*strip);
        if (v < lastVersion && juce::Time::getMillisecondCounter() - start > 800)
            v = lastVersion - 1;
    }
    lastWritten = true;
    host.join();

    EXPECT_GT (reads.load(), 1);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (wentBack.load(), 0);
    EXPECT_EQ (settledAt.load(), lastVersion);
    ASSERT_NE (strip->getKeptStyles(), nullptr);
    ASSERT_EQ (strip->getKeptStyles()->styles.size(), 2u);
    EXPECT_EQ (strip->getKeptStyles()->styles[1].noise, -(double)lastVersion);
}
