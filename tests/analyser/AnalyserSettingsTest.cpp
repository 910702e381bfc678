/*
 * Tests the analyser settings and the frequency list they load from a file. The first group writes
 * a file into temporary data folders, constructs new settings and compares the frequencies, and
 * also whether the file was left alone or rewritten. The others check default and derived values,
 * which changes send a message, how out-of-range stored values are limited on use, and smoothing
 * across bins. Each test makes its own settings, so no value carries over.
 */
#include "Orbolib/analyser/AnalyserSettings.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/GuardedReader.h"

#include "TestDataFolders.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FrequencyListFixture : ::testing::Test
{
    juce::File file() const { return FreqPane::getFrequencyListFile(); }
    void store (const juce::String& text) const
    {
        // The temporary folder may not have this subfolder yet, and writing the text needs it.
        file().getParentDirectory().createDirectory();
        ASSERT_TRUE (file().replaceWithText (text));
    }
    static juce::Array<float> loaded()
    {
        // Every call constructs new settings, so the file is read again each time and not taken
        // from an earlier load.
        AnalyserSettings settings;
        return settings.getFrequencies();
    }

    // Redirects the data folders for the length of one test, so each starts without a stored list.
    TestDataFolders folders;
};

juce::Array<float> defaults()
{
    return {40, 60, 80, 120, 320, 520, 720, 1200, 3200, 6000, 12000, 15000, 18000};
}
} // namespace

TEST_F (FrequencyListFixture, noFileGivesTheDefaultsAndWritesThemFromTheLastDown)
{
    EXPECT_EQ (loaded(), defaults());

    auto document = GuardedReader::parseXml (file());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "frequencys");
    juce::Array<float> written;
    for (auto* child : document->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "frequency");
        // Inserting at the front reverses the order: the file starts with 18000 and ends with 40,
        // and the array comes out ascending like the defaults.
        written.insert (0, (float) child->getDoubleAttribute ("freq"));
    }
    EXPECT_EQ (written, defaults());
    EXPECT_EQ (document->getChildElement (0)->getDoubleAttribute ("freq"), 18000.0);
}

TEST_F (FrequencyListFixture, storedFilesGiveTheirValuesInDocumentOrder)
{
    struct Case
    {
        const char* text;
        juce::Array<float> expected;
    };
    // The names of the child elements do not matter, only their "freq". A child without one counts
    // as 0, values that are not finite are dropped (1e60 is too large for a float), and the list
    // may sit inside another root element.
    const Case cases[] = {
        {"<frequencys><a freq='100'/><frequency freq='50.5'/><x freq='7000'/></frequencys>", {100.0f, 50.5f, 7000.0f}},
        {"<frequencys><a freq='100'/><b/><c freq='3'/></frequencys>", {100.0f, 0.0f, 3.0f}},
        {"<frequencys><a freq='inf'/><b freq='nan'/><c freq='1e60'/><d freq='20'/></frequencys>", {20.0f}},
        {"<outer><other/><frequencys><f freq='1'/></frequencys></outer>", {1.0f}},
    };

    for (const auto& c : cases)
    {
        store (c.text);
        EXPECT_EQ (loaded(), c.expected) << c.text;
        EXPECT_EQ (file().loadFileAsString(), juce::String (c.text)) << "a readable list is not rewritten";
    }
}

TEST_F (FrequencyListFixture, anEmptyListStaysEmptyAndIsNotRewritten)
{
    // An empty list is valid and differs from a damaged one: it must not bring the defaults back.
    store ("<frequencys/>");
    EXPECT_TRUE (loaded().isEmpty());
    EXPECT_EQ (file().loadFileAsString(), "<frequencys/>");
}

TEST_F (FrequencyListFixture, damagedOrRefusedFilesGiveTheDefaultsAndAreRewritten)
{
    // In turn: no content, a document without the list, an element that is never closed, a
    // document type declaration, and nesting far too deep to parse by plain recursion.
    const juce::String texts[] = {
        "", "<notalist><x freq='3'/></notalist>", "<frequencys><a freq='1'>",
        "<!DOCTYPE x><frequencys><a freq='5'/></frequencys>",
        nestedXmlText ("frequencys", 100000),
    };

    for (const auto& text : texts)
    {
        store (text);
        EXPECT_EQ (loaded(), defaults()) << text.substring (0, 40);
        auto rewritten = GuardedReader::parseXml (file());
        ASSERT_NE (rewritten, nullptr);
        // The file now holds the 13 defaults, so the next load finds a readable list.
        EXPECT_EQ (rewritten->getNumChildElements(), 13);
    }

    // Bytes that are not UTF-8 are refused by the reader, so they count as damaged too.
    const char notUtf8[] = "<frequencys><a freq='1'/>\xff\xfe</frequencys>";
    // Written as raw data to keep the two bad bytes as they are; the size leaves out the
    // terminating zero.
    ASSERT_TRUE (file().replaceWithData (notUtf8, sizeof (notUtf8) - 1));
    EXPECT_EQ (loaded(), defaults());
}

TEST_F (FrequencyListFixture, anUnwritableFolderShowsAnErrorAndKeepsTheDefaults)
{
    // A file where the folder should be: the folder cannot be made, whoever runs the test.
    ASSERT_TRUE (file().getParentDirectory().replaceWithText ("in the way"));

    juce::StringArray alerts;
    const auto previous = ErrorAlert::setHandler ([&] (const juce::String& message) { alerts.add (message); });
    // Loading still succeeds with the defaults. The alert comes later through the message queue,
    // so the test waits for it.
    EXPECT_EQ (loaded(), defaults());
    EXPECT_TRUE (pumpUntil ([&] { return ! alerts.isEmpty(); }, 2000));
    // The handler refers to the local list of alerts, so the previous one is put back before an
    // assertion can leave the test.
    ErrorAlert::setHandler (previous);

    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (alerts[0], "could not write:" + file().getFullPathName());
}

TEST (AnalyserSettings, defaultsAndDerivedValues)
{
    AnalyserSettings settings;
    EXPECT_EQ (settings.getReleaseParameter().getValue(), 0.5);
    EXPECT_EQ (settings.getCenter(), 45.0);
    EXPECT_EQ (settings.getRange(), 60.0);
    EXPECT_EQ (settings.getSlope(), 4.5);
    EXPECT_EQ (settings.getSmoothParameter().getValue(), 0.0);
    EXPECT_EQ (settings.getOrder(), 14);
    EXPECT_EQ (settings.getRefreshRateParameter().getValue(), 20.0);
    // The size is two to the power of the order: 2^14 = 16384.
    EXPECT_EQ (settings.getDftSize(), 16384);
    EXPECT_EQ (settings.getMaxFrequency(), -0.5);
    EXPECT_DOUBLE_EQ (settings.getReleaseCoefficient(), std::pow (0.5, 0.1));

    EXPECT_DOUBLE_EQ (settings.normToFrequency (0.0), 1.0 / 2205.0);
    EXPECT_DOUBLE_EQ (settings.normToFrequency (1.0), 1.0);
    // The two conversions have to be inverses over the whole range, both ends included.
    for (double x : {0.0, 0.25, 0.5, 0.9, 1.0})
        EXPECT_NEAR (settings.frequencyToNorm (settings.normToFrequency (x)), x, 1e-12);

    auto& order = settings.getOrderParameter();
    // The text is the transform size, while the parameter holds its exponent: "1024" becomes 10.
    order.setValue (order.textToValue (order, "1024"));
    EXPECT_EQ (settings.getOrder(), 10);
    EXPECT_EQ (settings.getDftSize(), 1024);

    // A plain drag moves center, range and slope by 1 dB a step; a modified one stays fine.
    for (DBParameter* p : {&settings.getCenterParameter(), &settings.getRangeParameter(), &settings.getSlopeParameter()})
    {
        const double span = p->getMaximum() - p->getMinimum();
        // The step is a fraction of the parameter's span, so multiplying by the span gives it in
        // dB.
        EXPECT_DOUBLE_EQ (p->getStepSize ({}, false) * span, 1.0) << p->getName();
        // With Shift the step is a fixed fraction and no longer depends on the span.
        EXPECT_DOUBLE_EQ (p->getStepSize (juce::ModifierKeys (juce::ModifierKeys::shiftModifier), false), 1.0 / 5000.0);
    }
}

TEST (AnalyserSettings, onlyRangeOrderPeakResetAndNotifyChangedSendChangeMessages)
{
    AnalyserSettings settings;
    ChangeCounter counter (settings);
    // Clears whatever was counted before the first case.
    counter.take();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool notifies;
    };
    // Every case sets a value different from the default, for example range from 60 to 80, so a
    // missing message cannot be put down to an unchanged value.
    const Case cases[] = {
        {"center", [&] { settings.getCenterParameter().setValue (10.0); }, false},
        {"slope", [&] { settings.getSlopeParameter().setValue (-3.0); }, false},
        {"smooth", [&] { settings.getSmoothParameter().setValue (0.4); }, false},
        {"release", [&] { settings.getReleaseParameter().setValue (0.9); }, false},
        {"refreshRate", [&] { settings.getRefreshRateParameter().setValue (50.0); }, false},
        {"range", [&] { settings.getRangeParameter().setValue (80.0); }, true},
        {"order", [&] { settings.getOrderParameter().setValue (12.0); }, true},
        {"peak reset", [&] { settings.requestPeakReset(); }, true},
        {"notifyChanged", [&] { settings.notifyChanged(); }, true},
    };

    for (const auto& c : cases)
    {
        c.change();
        // Checks only whether a message came, not how many.
        EXPECT_EQ (counter.take() > 0, c.notifies) << c.what;
    }
    // One request in the table above, so the generation has moved from 0 to 1. The number lets a
    // reader tell a new request from one it has handled.
    EXPECT_EQ (settings.getPeakResetGeneration(), 1);
}

TEST (AnalyserSettings, restoredValuesAreKeptButUsedLimited)
{
    AnalyserSettings stored;
    stored.getOrderParameter().setValue (12.0);
    juce::XmlElement parent ("parent");
    stored.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("analysersettings");
    ASSERT_NE (element, nullptr);

    // Changes the saved XML directly, so the out-of-range values reach the settings by loading and
    // not through the setters.
    auto setStored = [&] (const juce::String& name, const juce::String& value) {
        for (auto* p : element->getChildWithTagNameIterator ("parameter"))
            if (p->getStringAttribute ("name") == name)
                p->setAttribute ("value", value);
    };
    setStored ("order", "30");
    setStored ("release", "7");
    setStored ("smooth", "-2");
    setStored ("range", "0");

    AnalyserSettings restored;
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getId(), stored.getId());
    EXPECT_EQ (restored.getOrderParameter().getValue(), 30.0) << "kept as stored";
    // The order is limited to 16 on use, giving 2^16 = 65536 points, although the parameter still
    // says 30. Saving again would therefore keep the stored value.
    EXPECT_EQ (restored.getOrder(), 16);
    EXPECT_EQ (restored.getDftSize(), 65536);
    // A release of 7 acts as 1, smoothing of -2 as 0, and a range of 0 as 0.1, so that a range is
    // never empty.
    EXPECT_EQ (restored.getReleaseCoefficient(), 1.0);
    EXPECT_EQ (restored.getSmoothing(), 0.0);
    EXPECT_EQ (restored.getRange(), 0.1);
}

TEST (AnalyserSettings, smoothingNeverRaisesAnEntryAndZeroChangesNothing)
{
    AnalyserSettings settings;
    const std::vector<float> input {50, 10, 80, 80, 5, 100, 100, 30, 60};

    for (double smooth : {0.0, 0.001, 0.3, 0.7, 1.0})
    {
        settings.getSmoothParameter().setValue (smooth);
        // Smoothing works in place, so each round starts from a copy and the input stays available
        // for comparison.
        auto values = input;
        settings.smoothAcrossBins (values.data(), (int) values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            // The rule holds for every strength: an entry may stay or drop, never rise above its
            // input.
            EXPECT_LE (values[i], input[i]) << smooth;
            if (smooth == 0.0)
                EXPECT_EQ (values[i], input[i]);
        }
        if (smooth > 0.1)
            EXPECT_LT (values[1 + 1], input[2]) << "a loud point spreads into its quieter neighbour";
    }

    // A single entry has no neighbours and must come out unchanged, even at full strength: the
    // loop above left smoothing at 1.0.
    float single = 3.0f;
    settings.smoothAcrossBins (&single, 1);
    EXPECT_EQ (single, 3.0f);
}
