/*
 * Opens editor windows for named owners and checks their title, size, place, result and closing.
 * Requests go either straight to QuickEditorFloatingWindow or through the QuickEditorWindow calls,
 * which reach it only while it is installed. The list of open windows and the installed calls are
 * shared by all tests, so each test has to leave both as it found them. Deletion and renaming may
 * finish only when messages run, which is why the tests wait with pumpUntil and watch windows
 * through pointers that turn null.
 */
#include "Orbolib/core/QuickEditorWindow.h"
#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/QuickEditorFloatingWindow.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct Owner : SimpleNamableObject
{
    explicit Owner (const juce::String& n) { setName (n, true); }
};

/** Notes its own deletion. */
struct Content : juce::Component
{
    // A null flag means that the test does not ask about the deletion.
    explicit Content (bool* d = nullptr, int w = 120, int h = 80)
        : deleted (d)
    {
        setSize (w, h);
    }
    ~Content() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool* deleted;
};

using Window = juce::Component::SafePointer<QuickEditorFloatingWindow>;

struct QuickEditorWindowTest : ::testing::Test
{
    // The look installs the windows behind the model's calls.
    QuickEditorWindowTest() { BriskoLook::getInstance(); }

    // This runs after the locals of the test body, the owners among them, are destroyed. The loop
    // pumps no messages itself, so it relies on closeAllFor taking the windows off the list at
    // once; the final pump lets pending work finish before the next test.
    ~QuickEditorWindowTest() override
    {
        // One owner's close takes all its windows: ask the list again each time.
        while (!QuickEditorFloatingWindow::getOpenWindows().isEmpty())
            QuickEditorFloatingWindow::closeAllFor (QuickEditorFloatingWindow::getOpenWindows()[0]->getOwner());
        pumpMessages();
    }

    // The same object fills the first two arguments, so getOwner() and the title both lead back to
    // it. The result is a SafePointer, which becomes null when the window is deleted, so a test
    // can wait for that without touching freed memory.
    static Window open (Owner& owner, juce::Component* content, juce::Component* anchor = nullptr,
                        const juce::String& prefix = {}, const juce::String& suffix = {})
    {
        return QuickEditorFloatingWindow::showFor (&owner, &owner, content, anchor, prefix, suffix);
    }

    // The owner is only compared as an address and never dereferenced, so the count also works for
    // an owner that is already deleted.
    static int windowsOf (const void* owner)
    {
        int n = 0;
        for (auto* w : QuickEditorFloatingWindow::getOpenWindows())
            n += w->getOwner() == owner ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (QuickEditorWindowTest, theTitleFollowsTheOwnersName)
{
    Owner owner ("kick");
    auto window = open (owner, new Content(), nullptr, "edit ", " now");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "edit kick now");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isAlwaysOnTop());

    owner.setName ("snare");
    // The prefix and suffix given at opening have to survive the new name.
    EXPECT_TRUE (pumpUntil ([&] { return window->getName() == "edit snare now"; }, 5000));
}

TEST_F (QuickEditorWindowTest, aContentWithoutSizeGetsOneHundredSquareAndASizedOneKeepsItsSize)
{
    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    // One side of zero is enough for the default: 300 x 0 becomes 100 x 100, not 300 x 100.
    for (auto c : {Case{0, 0, 100, 100}, Case{300, 0, 100, 100}, Case{250, 120, 250, 120}})
    {
        Owner owner ("o");
        auto* content = new Content (nullptr, c.w, c.h);
        open (owner, content);
        // The window owns the content by now, so its size has to be read before closeAllFor.
        EXPECT_EQ (content->getWidth(), c.expectedW);
        EXPECT_EQ (content->getHeight(), c.expectedH);
        QuickEditorFloatingWindow::closeAllFor (&owner);
    }
}

TEST_F (QuickEditorWindowTest, aSecondRequestThroughTheModelsCallsBringsTheWindowToTheFront)
{
    Owner owner ("pad"), other ("other");
    EXPECT_FALSE (QuickEditorWindow::bringToFrontFor (&owner));

    QuickEditorWindow::showFor (&owner, std::make_unique<Content>(), {}, {});
    ASSERT_EQ (windowsOf (&owner), 1);
    auto* window = QuickEditorFloatingWindow::getOpenWindows().getLast();
    EXPECT_EQ (window->getName(), "pad");
    // Hiding the window gives the next call an effect that can be checked. The count must stay at
    // 1, since the call reuses the window and opens no second one.
    window->setVisible (false);

    EXPECT_TRUE (QuickEditorWindow::bringToFrontFor (&owner));
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (windowsOf (&owner), 1);
    EXPECT_FALSE (QuickEditorWindow::bringToFrontFor (&other));

    QuickEditorWindow::closeAllFor (&owner);
    EXPECT_EQ (windowsOf (&owner), 0);
    EXPECT_FALSE (QuickEditorWindow::bringToFrontFor (&owner));
}

TEST_F (QuickEditorWindowTest, losingTheContentOrTheOwnerClosesEveryWindowOfThatOwner)
{
    // Each act gets the owner and its first window only, yet both windows of that owner must go.
    // ownerGoes marks the case after which the owner no longer exists.
    struct Case
    {
        const char* name;
        std::function<void (std::unique_ptr<Owner>&, Window&)> act;
        bool ownerGoes;
    };
    const Case cases[] = {
        {"content deleted", [] (std::unique_ptr<Owner>&, Window& w) { delete w->getEditedContent(); }, false},
        {"owner deleted", [] (std::unique_ptr<Owner>& o, Window&) { o.reset(); }, true},
        {"closeAllFor",
         [] (std::unique_ptr<Owner>& o, Window&) { QuickEditorFloatingWindow::closeAllFor (o.get()); },
         false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto owner = std::make_unique<Owner> ("o");
        Owner bystander ("b");
        // The address is kept because owner.get() is null once the owner has been reset.
        const void* key = owner.get();
        bool firstGone = false, secondGone = false, thirdGone = false;

        auto first = open (*owner, new Content (&firstGone));
        auto second = open (*owner, new Content (&secondGone));
        auto third = open (bystander, new Content (&thirdGone));
        ASSERT_EQ (windowsOf (key), 2);

        c.act (owner, first);
        // No message has been pumped yet, so this shows that windows on their way out are already
        // refused. The case with the deleted owner skips the check.
        if (!c.ownerGoes)
            EXPECT_FALSE (QuickEditorFloatingWindow::bringToFrontFor (key));

        EXPECT_TRUE (pumpUntil ([&] { return first == nullptr && second == nullptr; }, 5000));
        EXPECT_TRUE (firstGone);
        EXPECT_TRUE (secondGone);
        EXPECT_EQ (windowsOf (key), 0);
        // The third window shows that closing goes by owner and does not sweep the whole list.
        EXPECT_NE (third, nullptr);
        EXPECT_FALSE (thirdGone);
        EXPECT_EQ (windowsOf (&bystander), 1);
        QuickEditorFloatingWindow::closeAllFor (&bystander);
    }
}

TEST_F (QuickEditorWindowTest, aWindowInsideAnEditorClosesWithItSoTheEditorOpensAgain)
{
    LayoutStore store;
    // A host for the window: the anchor is a child of a component that also is a LayoutSlots. The
    // store is declared before the editor and so outlives it.
    struct Editor : juce::Component, LayoutSlots
    {
        explicit Editor (LayoutStore& s)
            : LayoutSlots (&s, *this)
        {
            setSize (600, 400);
            addAndMakeVisible (anchor);
        }
        juce::Component anchor;
    };

    Owner owner ("node");
    auto editor = std::make_unique<Editor> (store);
    bool contentGone = false;
    auto window = open (owner, new Content (&contentGone, 200, 100), &editor->anchor);
    ASSERT_NE (window, nullptr);
    // The window becomes a child of the editor around the anchor, not of the anchor itself, and
    // stays off the desktop.
    EXPECT_EQ (window->getParentComponent(), editor.get());
    EXPECT_FALSE (window->isOnDesktop());
    // The anchor has no size and sits at the origin, so a centre of (300, 200) can only come from
    // the 600 x 400 editor.
    EXPECT_EQ (window->getBounds().getCentre(), editor->getLocalBounds().getCentre());
    EXPECT_TRUE (childrenOutsideParent (*editor).isEmpty());

    // Deleting a JUCE component detaches its children but does not delete them, so the window
    // still has to close itself once its host is gone.
    editor.reset();
    EXPECT_FALSE (QuickEditorFloatingWindow::bringToFrontFor (&owner))
        << "a window without its host is not found";
    EXPECT_TRUE (pumpUntil ([&] { return window == nullptr; }, 5000));
    EXPECT_TRUE (contentGone);

    auto again = open (owner, new Content());
    EXPECT_TRUE (QuickEditorFloatingWindow::bringToFrontFor (&owner));
    // A count of 1 shows that the old window left the list and does not block or double the new
    // one.
    EXPECT_EQ (windowsOf (&owner), 1);
}

TEST_F (QuickEditorWindowTest, anAlertShownInAWindowRecordsTheButtonClicked)
{
    Owner owner ("alert");
    auto* alert = new juce::AlertWindow ("t", "m", juce::MessageBoxIconType::NoIcon);
    // The result is the value registered with the button, not its position: "no" yields 3, and -1
    // stands until a click arrives.
    alert->addButton ("yes", 7);
    alert->addButton ("no", 3);
    auto window = open (owner, alert);
    EXPECT_EQ (window->getResult(), -1);

    for (int i = 0; i < alert->getNumChildComponents(); ++i)
        if (auto* b = dynamic_cast<juce::TextButton*> (alert->getChildComponent (i));
            b != nullptr && b->getButtonText() == "no")
            b->triggerClick();

    // triggerClick() only posts the click, so the result changes once messages are pumped.
    EXPECT_TRUE (pumpUntil ([&] { return window->getResult() == 3; }, 5000));
}

TEST_F (QuickEditorWindowTest, withoutTheKitTheModelsCallsOpenNothing)
{
    QuickEditorWindow::install ({});
    Owner owner ("bare");
    bool gone = false;
    QuickEditorWindow::showFor (&owner, std::make_unique<Content> (&gone), {}, {});
    // Nothing was pumped, so the content must be deleted within the call itself.
    EXPECT_TRUE (gone) << "the content is discarded";
    EXPECT_FALSE (QuickEditorWindow::bringToFrontFor (&owner));
    // Puts the shared calls back for the tests that follow. The checks above are EXPECTs, which
    // carry on after a failure, so this line is still reached.
    QuickEditorFloatingWindow::install();
}
