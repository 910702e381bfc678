/*
 * Exercises small interfaces that components and data objects mix in: finding a lock through
 * parent components, delayed help display, property panel sections and file change broadcasts. The
 * fakes record the calls they receive, and the help tests pump the message loop so that the delay
 * can run out before the records are checked.
 */
#include "Orbolib/core/HelpRenderer.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/ManagedFile.h"
#include "Orbolib/core/ParameterGroup.h"
#include "Orbolib/core/PropertySource.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct LockingComponent : juce::Component, LockSource
{
    juce::CriticalSection& getLock() override { return lock; }
    juce::CriticalSection lock;
};

struct Renderer : juce::Component, HelpRenderer
{
    void showHelp (HelpCompSource* s) override { shownSources.add (s); }
    void showHelpForComponent (juce::Component* c) override { shownComponents.add (c); }
    void activateHelp() override { ++activations; }
    // Kept well below the 60 the tests pass to pumpMessages, so a pending request comes due within
    // one pump.
    int getHelpDelay() override { return 10; }

    juce::Array<HelpCompSource*> shownSources;
    juce::Array<juce::Component*> shownComponents;
    int activations = 0;
};

struct Control : juce::Component, HelpCompSource
{
    juce::Component* createHelpComponent() override { return new juce::Component(); }
};

struct Rows : PropertySource
{
    explicit Rows (int n) : count (n) {}
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override
    {
        juce::Array<juce::PropertyComponent*> comps;
        // The raw pointers find their owner in juce::PropertyPanel, which deletes the components
        // added to it as a section.
        for (int i = 0; i < count; ++i)
            comps.add (new juce::TextPropertyComponent (juce::Value(), "row", 10, false));
        return comps;
    }
    juce::String getPropertySectionName() override { return title; }
    int count;
    juce::String title = "properties";
};
} // namespace

TEST (findLock, startsAboveTheComponentAndFallsBackToTheDefault)
{
    LockingComponent outer, inner;
    juce::Component leaf;
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (leaf);

    EXPECT_EQ (&findLock (&leaf), &inner.lock);
    // The search begins at the parent, so inner does not find its own lock but that of outer.
    // Without a parent, outer ends at the default.
    EXPECT_EQ (&findLock (&inner), &outer.lock);
    EXPECT_EQ (&findLock (&outer), &getDefaultLock()) << "the component itself is not asked";
    EXPECT_EQ (&findLock (nullptr), &getDefaultLock());
}

TEST (findParameterGroup, answersTheDefaultGroupWithoutOne)
{
    juce::Component c;
    EXPECT_FALSE (findParameterGroup (&c).isGrouped());
    // Comparing addresses shows that both calls return one shared default object, not equal
    // copies.
    EXPECT_EQ (&findParameterGroup (&c), &findParameterGroup (nullptr));
}

TEST (HelpRenderer, laterRequestReplacesAPendingOneAndExitCancels)
{
    Renderer renderer;
    Control a, b;
    renderer.addAndMakeVisible (a);
    renderer.addAndMakeVisible (b);

    showHelpFor (&a, &a, true);
    // This request takes the place of the one for a before the delay ends, so one pump yields a
    // single entry.
    showHelpFor (&b, &b, true);
    pumpMessages (60);
    ASSERT_EQ (renderer.shownSources.size(), 1);
    EXPECT_EQ (renderer.shownSources[0], &b);

    showHelpFor (&a, &a, true);
    // A null source drops the request made one line above, so the count stays at the 1 left by the
    // first half.
    showHelpFor (nullptr, &a, true);
    pumpMessages (60);
    EXPECT_EQ (renderer.shownSources.size(), 1);
}

TEST (HelpRenderer, mouseDownShowsAtOnceAndKeepsThePendingRequest)
{
    Renderer renderer;
    Control a, b;
    renderer.addAndMakeVisible (a);
    renderer.addAndMakeVisible (b);

    showHelpFor (&a, &a, true);
    // With false as the last argument the call reaches the renderer without waiting, so b is
    // recorded before any messages are pumped. The pending request for a survives and comes
    // second.
    showHelpFor (&b, &b, false);
    ASSERT_EQ (renderer.shownSources.size(), 1);
    EXPECT_EQ (renderer.shownSources[0], &b);

    pumpMessages (60);
    ASSERT_EQ (renderer.shownSources.size(), 2);
    EXPECT_EQ (renderer.shownSources[1], &a);

    activateHelpFor (&a);
    EXPECT_EQ (renderer.activations, 1);
}

TEST (HelpRenderer, deletedTargetsShowNothing)
{
    Renderer renderer;
    auto control = std::make_unique<Control>();
    renderer.addAndMakeVisible (*control);
    showHelpFor (control.get(), control.get(), true);
    // The target dies while its request is pending. When the delay ends, the renderer must notice
    // this instead of using the dangling pointer.
    control.reset();

    auto plain = std::make_unique<juce::Component>();
    renderer.setHelpComponent (plain.get());
    plain.reset();

    pumpMessages (60);
    EXPECT_TRUE (renderer.shownSources.isEmpty());
    EXPECT_TRUE (renderer.shownComponents.isEmpty());
    EXPECT_FALSE (renderer.isTimerRunning());
}

TEST (PropertySource, addsOneSectionOnlyWhenThereAreRows)
{
    juce::PropertyPanel panel;
    Rows none (0);
    none.addPropertiesTo (panel);
    EXPECT_TRUE (panel.isEmpty());

    Rows two (2);
    two.addPropertiesTo (panel);
    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ("properties"));
    EXPECT_EQ (panel.getTotalContentHeight() > 0, true);

    Rows untitled (1);
    untitled.title = {};
    untitled.addPropertiesTo (panel);
    // JUCE leaves nameless sections out of getSectionNames, so the second entry shows that
    // addPropertiesTo supplied a name for the source whose title was cleared.
    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ("properties", "properties"));
}

TEST (ManagedFile, broadcastsEveryNewFile)
{
    ManagedFile managed;
    ChangeCounter changes (managed);
    FileReciever& receiver = managed;

    EXPECT_TRUE (receiver.acceptsFile (juce::File ("/tmp/x.wav")));
    receiver.receiveFile (juce::File ("/tmp/x.wav"));
    EXPECT_EQ (receiver.getFile(), juce::File ("/tmp/x.wav"));
    EXPECT_EQ (changes.take(), 1);
}
