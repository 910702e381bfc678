/*
 * Checks when a named object reports a rename and how an editable label stays in step with it.
 * Changes travel both ways: a new name or lock reaches the label once messages are pumped, and a
 * finished edit renames the object. The last tests cover an edit request made before a label
 * exists and a label that outlives its object.
 */
#include "Orbolib/core/NamableObject.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct Named : SimpleNamableObject
{
    void nameChanged() override
    {
        ++renames;
        // The override replaces the base reaction, so it must be called on to keep it.
        SimpleNamableObject::nameChanged();
    }
    int renames = 0;
};

// A failed ASSERT leaves this helper but not the calling test. The text is set without a
// notification, and hiding the editor with false keeps the edit instead of discarding it.
void finishEdit (juce::Label& label, const juce::String& text)
{
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    label.hideEditor (false);
}
} // namespace

TEST (SimpleNamableObject, renamesOnlyWhenTheNameDiffersOrIsForced)
{
    Named named;
    ChangeCounter changes (named);

    named.setName ("kick");
    EXPECT_EQ (named.renames, 1);
    named.setName ("kick");
    EXPECT_EQ (named.renames, 1);
    named.setName ("kick", true);
    EXPECT_EQ (named.renames, 2);
    // Two renames were counted but one change, so change messages do not measure nameChanged
    // calls.
    EXPECT_EQ (changes.take(), 1);

    named.setNameLocked (false);
    EXPECT_EQ (changes.take(), 1) << "setting the lock always broadcasts";
}

TEST (NamableObjectLabel, followsTheNameAndItsLock)
{
    Named named;
    named.setName ("snare");
    NamableObjectLabel label (named);

    EXPECT_EQ (label.getText(), "snare");
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());

    named.setNameLocked (true);
    pumpMessages();
    EXPECT_FALSE (label.isEditableOnDoubleClick());

    named.setNameLocked (false);
    named.setName ("clap");
    pumpMessages();
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_EQ (label.getText(), "clap");
}

TEST (NamableObjectLabel, finishedEditRenamesTheObject)
{
    Named named;
    named.setName ("old");
    NamableObjectLabel label (named);
    label.setSize (100, 20);
    label.showEditor();

    finishEdit (label, "new");
    EXPECT_EQ (named.getName(), "new");
    // One rename for "old" and one for the edit.
    EXPECT_EQ (named.renames, 2);
}

TEST (NamableObjectLabel, editRequestOpensTheFirstLabelThatBecomesVisible)
{
    Named named;
    // No label exists yet, so the object has to remember the request.
    named.requestEdit();

    juce::Component parent;
    parent.setSize (200, 100);
    NamableObjectLabel first (named), second (named);
    first.setVisible (false);
    second.setVisible (false);
    parent.addChildComponent (first);
    parent.addChildComponent (second);
    first.setBounds (0, 0, 100, 20);
    second.setBounds (0, 20, 100, 20);

    // Becoming visible opens the editor and uses up the request, so the second label finds none.
    first.setVisible (true);
    EXPECT_TRUE (first.isBeingEdited());
    EXPECT_FALSE (named.isEditRequested());

    second.setVisible (true);
    EXPECT_FALSE (second.isBeingEdited());
}

TEST (NamableObjectLabel, labelWhoseObjectIsGoneNeitherRenamesNorOpens)
{
    auto named = std::make_unique<Named>();
    named->setName ("gone");
    NamableObjectLabel label (*named);
    label.setSize (100, 20);
    label.showEditor();
    // The object goes while the editor is open, so finishing the edit must change the label alone.
    named.reset();

    finishEdit (label, "renamed");
    EXPECT_EQ (label.getText(), "renamed");

    const auto click = makeMouseEvent (label, {}, {}, 2);
    label.mouseDoubleClick (click);
    EXPECT_FALSE (label.isBeingEdited());
}
