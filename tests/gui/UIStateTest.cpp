/*
 * Checks how a component's visibility is stored in, and restored from, an XML record kept by a
 * holder among its parents. findUIStateSource looks for the holder, getUIStateElement finds or
 * adds the record by its ID, and UIStateComponentManager restores the visibility when its
 * component joins a holder and stores later changes. The tests that join a component to a holder
 * make the manager first, because the joining itself sets off the restore.
 */
#include "Orbolib/gui/UIStateComponentManager.h"
#include "Orbolib/gui/UIStateSource.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
/** A holder whose UI-state element can be taken away. */
struct Holder : juce::Component, UIStateSource
{
    // Both arguments are ignored, so records of different IDs lie side by side under one root. The
    // holder keeps the element; null means it has nowhere to store.
    juce::XmlElement* getUIState (const juce::String&, int) override { return hasElement ? &root : nullptr; }

    juce::XmlElement root{"uistate"};
    bool hasElement = true;
};
} // namespace

TEST (UIState, theFirstLookupAddsAnEmptyRecordAndLaterOnesFindIt)
{
    Holder holder;
    auto* record = getUIStateElement (holder, "panel", 0);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getTagName(), "state");
    // A new record carries its ID alone, so a visibility never stored can be told from a stored 0.
    EXPECT_EQ (attributeNames (*record), juce::StringArray ("id"));
    EXPECT_EQ (record->getStringAttribute ("id"), "panel");

    EXPECT_EQ (getUIStateElement (holder, "panel", 0), record);
    getUIStateElement (holder, "other", 0);
    EXPECT_EQ (childTags (holder.root), juce::StringArray ("state", "state"));

    holder.hasElement = false;
    // The record is still in the root, yet the lookup gives null, because the holder is asked
    // again for its element.
    EXPECT_EQ (getUIStateElement (holder, "panel", 0), nullptr);
}

TEST (UIState, theHolderIsFoundAmongTheParentsOnly)
{
    Holder outer, inner;
    juce::Component child;
    outer.addChildComponent (inner);
    inner.addChildComponent (child);

    EXPECT_EQ (findUIStateSource (&child), &inner);
    // The search starts at the parent: inner is a source itself, but is not its own holder.
    EXPECT_EQ (findUIStateSource (&inner), &outer);
    EXPECT_EQ (findUIStateSource (&outer), nullptr);
    EXPECT_EQ (findUIStateSource (nullptr), nullptr);
}

TEST (UIState, onlyAComponentWithAnIdAndASizeSavesItsVisibility)
{
    struct Case
    {
        const char* id;
        int w, h;
        const char* expected; // the stored "visible", or null for none
    };
    // The first row meets the conditions; each later row breaks just one of them.
    const Case cases[] = {
        {"panel", 50, 20, "0"},
        {"", 50, 20, nullptr},
        {"panel", 0, 20, nullptr},
        {"panel", 50, 0, nullptr},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.w) + "x" + juce::String (c.h));
        Holder holder;
        juce::Component panel;
        panel.setComponentID (c.id);
        panel.setSize (c.w, c.h);
        panel.setVisible (true);
        UIStateComponentManager manager (panel);
        holder.addChildComponent (panel);

        panel.setVisible (false);

        auto* record = holder.root.getChildByAttribute ("id", c.id);
        // A component without a size may have a record, as long as no visibility is in it. The
        // check below is stricter for an empty ID.
        if (c.expected == nullptr)
            EXPECT_TRUE (record == nullptr || !record->hasAttribute ("visible"));
        else
            ASSERT_TRUE (record != nullptr && record->getStringAttribute ("visible") == c.expected);

        if (juce::String (c.id).isEmpty())
            EXPECT_EQ (holder.root.getNumChildElements(), 0) << "no record for a component without an ID";
    }
}

TEST (UIState, aStoredVisibilityIsRestoredOnceAtTheFirstHolder)
{
    Holder holder, later;
    holder.root.createNewChildElement ("state")->setAttribute ("id", "panel");
    holder.root.getChildElement (0)->setAttribute ("visible", 0);

    juce::Component panel;
    panel.setComponentID ("panel");
    panel.setSize (50, 20);
    panel.setVisible (true);
    UIStateComponentManager manager (panel);

    holder.addChildComponent (panel);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (manager.isRestored());

    // A later holder restores nothing, but hears of changes.
    later.root.createNewChildElement ("state")->setAttribute ("id", "panel");
    // The stored 1 contradicts the hidden panel, so a second restore would show it.
    later.root.getChildElement (0)->setAttribute ("visible", 1);
    later.addChildComponent (panel);
    EXPECT_FALSE (panel.isVisible());

    panel.setVisible (true);
    // Adding the panel to the later holder took it away from the first, so the change goes to the
    // new record and the old one keeps its 0.
    EXPECT_EQ (later.root.getChildElement (0)->getStringAttribute ("visible"), "1");
    EXPECT_EQ (holder.root.getChildElement (0)->getStringAttribute ("visible"), "0");
}

TEST (UIState, aHolderWithoutAnElementLeavesTheComponentAsItIs)
{
    Holder holder;
    holder.hasElement = false;
    juce::Component panel;
    panel.setComponentID ("panel");
    panel.setSize (50, 20);
    panel.setVisible (true);
    UIStateComponentManager manager (panel);

    holder.addChildComponent (panel);
    panel.setVisible (false);
    // A holder that gives no element does not count as a restore.
    EXPECT_FALSE (manager.isRestored());
    EXPECT_EQ (holder.root.getNumChildElements(), 0);
}

TEST (UIState, theManagerOutlivingItsComponentIsHarmless)
{
    auto panel = std::make_unique<juce::Component>();
    UIStateComponentManager manager (*panel);
    // The component goes first, so the manager's destructor runs at the end of the test with
    // nothing left to manage.
    panel.reset();
}
