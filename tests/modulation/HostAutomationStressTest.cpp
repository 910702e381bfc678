#include "TestHelpers.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
constexpr int numAutomated = 4;
constexpr int numEdited = 4;

// Remembers the value its parameter had at the last change message, as an editor repaints it.
struct LastShown : juce::ChangeListener
{
    explicit LastShown (Parameter& p)
        : parameter (p)
    {
        parameter.addChangeListener (this);
    }
    ~LastShown() override { parameter.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { shown = parameter.getValue(); }

    Parameter& parameter;
    double shown = -1.0;
};

// An instrument's host side: parameters a0 .. a3 bound to host slots 0 .. 3, and b0 .. b3 that
// only the editor changes.
struct AutomationRig
{
    AutomationRig()
    {
        set.registerSourceLists();

        for (int k = 0; k < numAutomated; ++k)
        {
            automated[(size_t)k] = makeParameter ("a" + juce::String (k));
            automated[(size_t)k]->createConnection (set.getHostModulationSources().getSource (k), 0, nullptr);
        }

        for (int k = 0; k < numEdited; ++k)
            edited[(size_t)k] = makeParameter ("b" + juce::String (k));
    }

    ~AutomationRig()
    {
        for (auto& p : automated)
            p->removeAllConnections (nullptr);
    }

    std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name)
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        p->setFrom (set.getModulationInfo());
        return p;
    }

    HostParameterSlot& slot (int k) { return *frame.getHostSlot (k); }
    HostModulationSource& source (int k) { return *set.getHostModulationSources().getHostSource (k); }

    // What a host thread finds bound to a slot (the message thread reads the list instead).
    Parameter* boundForHost (int k)
    {
        return std::async (std::launch::async, [this, k] { return slot (k).getBoundParameter(); }).get();
    }

    OrboFrame frame;
    ClassicModulationSources set{&frame};
    std::array<std::unique_ptr<SimpleParameter>, numAutomated> automated;
    std::array<std::unique_ptr<SimpleParameter>, numEdited> edited;
};

float hostValue (int round, int k)
{
    return (float)((round * 7 + k * 13) % 101) / 100.0f;
}

double editorValue (int round, int k)
{
    return (double)((round * 11 + k * 5) % 97) / 96.0;
}
} // namespace

// The host writes its slots on its own thread while the editor changes parameters, one of them
// also automated, on the message thread under the processing lock.
TEST (HostAutomationStress, HostWritesAgainstEditorEdits)
{
    AutomationRig rig;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            for (int k = 0; k < numAutomated; ++k)
                if (rig.boundForHost (k) != rig.automated[(size_t)k].get())
                    return false;
            return true;
        },
        5000));

    std::vector<std::unique_ptr<LastShown>> shown;
    for (auto& p : rig.automated)
        shown.push_back (std::make_unique<LastShown> (*p));
    for (auto& p : rig.edited)
        shown.push_back (std::make_unique<LastShown> (*p));

    constexpr int hostRounds = 10000;
    std::atomic<bool> hostDone{false};
    std::array<float, numAutomated> lastHost{};
    float hostRead = 0.0f;

    std::thread host (
        [&]
        {
            for (int round = 0; round < hostRounds; ++round)
                for (int k = 0; k < numAutomated; ++k)
                {
                    rig.slot (k).setValue (lastHost[(size_t)k] = hostValue (round, k));
                    hostRead += rig.slot (k).getValue();
                }
            hostDone = true;
        });

    std::array<double, numEdited> lastEdit{};
    double lastEditOfAutomated = -1.0;
    juce::String names;
    int round = 0;
    for (; !hostDone || round < 100; ++round)
    {
        {
            const juce::ScopedLock sl (rig.frame.getCallbackLock());
            for (int k = 0; k < numEdited; ++k)
                rig.edited[(size_t)k]->setValue (lastEdit[(size_t)k] = editorValue (round, k));

            rig.automated[0]->setValue (lastEditOfAutomated = editorValue (round, 9));
        }

        // What the modulation menu and the host's parameter list show.
        names = rig.source (1).getName() + rig.slot (1).getName (100) + rig.slot (1).getText (0.0f, 100);

        if (round % 16 == 15)
            pumpMessages (1);
    }
    host.join();
    EXPECT_GT (round, 0);
    EXPECT_GE (hostRead, 0.0f);
    EXPECT_TRUE (names.contains ("a1"));

    const auto consistent = [] (const Parameter& p) { return p.getAudioValue() == (float)p.getValue(); };

    // The automated parameters the editor left alone hold the host's last value everywhere.
    for (int k = 1; k < numAutomated; ++k)
    {
        SCOPED_TRACE ("automated " + juce::String (k));
        auto& p = *rig.automated[(size_t)k];
        EXPECT_EQ (p.getValue(), (double)lastHost[(size_t)k]);
        EXPECT_TRUE (consistent (p));
        EXPECT_EQ (rig.slot (k).getValue(), lastHost[(size_t)k]);
        EXPECT_EQ (rig.source (k).getHostValue(), lastHost[(size_t)k]);
        EXPECT_EQ (rig.source (k).getName(), p.getName());
    }

    // Written from both sides: one of the two last writes wins, and every copy agrees with it.
    auto& both = *rig.automated[0];
    EXPECT_TRUE (both.getValue() == (double)lastHost[0] || both.getValue() == lastEditOfAutomated)
        << both.getValue();
    EXPECT_TRUE (consistent (both));

    for (int k = 0; k < numEdited; ++k)
    {
        EXPECT_EQ (rig.edited[(size_t)k]->getValue(), lastEdit[(size_t)k]) << "edited " << k;
        EXPECT_TRUE (consistent (*rig.edited[(size_t)k])) << "edited " << k;
    }

    // No change message is lost: every editor shows the final value.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            for (auto& s : shown)
                if (s->shown != s->parameter.getValue())
                    return false;
            return true;
        },
        5000));
}

// Host and editor write one parameter at the same moment, again and again: whichever write lands
// last, the value and the audio copy DSP reads both come from it.
TEST (HostAutomationStress, SimultaneousWritesOfOneParameterLeaveOneValue)
{
    AutomationRig rig;
    ASSERT_TRUE (pumpUntil ([&] { return rig.boundForHost (0) == rig.automated[0].get(); }, 5000));

    auto& p = *rig.automated[0];
    constexpr int episodes = 3000;
    std::atomic<int> started{0}, hostFinished{0};

    std::thread host (
        [&]
        {
            for (int e = 1; e <= episodes; ++e)
            {
                while (started.load() < e)
                    std::this_thread::yield();
                rig.slot (0).setValue (hostValue (e, 0));
                hostFinished = e;
            }
        });

    int mixed = 0, neither = 0;
    for (int e = 1; e <= episodes; ++e)
    {
        const double fromEditor = 0.005 + editorValue (e, 3) * 0.99;
        started = e;
        {
            const juce::ScopedLock sl (rig.frame.getCallbackLock());
            p.setValue (fromEditor);
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (hostFinished.load() < e && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ (hostFinished.load(), e);

        const auto v = p.getValue();
        mixed += p.getAudioValue() == (float)v ? 0 : 1;
        neither += v == fromEditor || v == (double)hostValue (e, 0) ? 0 : 1;
    }
    host.join();

    EXPECT_EQ (mixed, 0);
    EXPECT_EQ (neither, 0);
}
