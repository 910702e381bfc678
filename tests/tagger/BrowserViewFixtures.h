#pragma once

#include "SearchFixture.h"

#include "audiodata/SampleFixtures.h"
#include "gui/DragTestWindow.h"

#include "Orbolib/core/TaggedItemHandler.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/tagger/TaggedItemType.h"

#include <memory>

/** The handler of one item type whose every preview is a new component it counts. */
struct CountingPreviewHandler : TaggedItemHandler
{
    bool canHandleTaggedItem (TaggedItemBase&) override { return true; }

    void taggedItemHandled (TaggedItemBase&) override { ++opened; }

    juce::Component* createUI() override
    {
        ++made;
        auto* preview = new juce::Component ("preview");
        last = preview;
        return preview;
    }

    int made = 0;
    int opened = 0;
    juce::Component::SafePointer<juce::Component> last;
};

/**
    A browser with the tags "drums", "kick" and "snare" (ids 1 to 3) whose "WAV file" rows are
    previewed by a counting handler, and a window on the Xvfb desktop with a history in which the
    views under test sit.
*/
class BrowserViewTest : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        BriskoLook::getInstance();
        browser->addType (std::make_unique<FixedItemTypeDescriptor> ("WAV file", "wav"), &previewHandler);
        window.setBounds (60, 60, 600, 700);
        window.addAndMakeVisible (panel);
        panel.setBounds (window.getLocalBounds());
    }

    void TearDown() override
    {
        gesture.reset();
        window.finishDrags();
        panel.deleteAllChildren();
    }

    /** Places the view in the window's panel, which owns it from then on. */
    template <class View> View& show (View* view, juce::Rectangle<int> bounds)
    {
        panel.addAndMakeVisible (view);
        view->setBounds (bounds);
        return *view;
    }

    DesktopGesture& mouse()
    {
        if (gesture == nullptr)
            gesture = std::make_unique<DesktopGesture> (window);
        return *gesture;
    }

    /** A short WAV file in the test's folder; answers it. */
    juce::File makeSample (const juce::String& name)
    {
        auto f = folders.root.getChildFile ("samples").getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (sampleFixtures::writeAudio (f, sampleFixtures::makeSignal (1, 64)));
        return f;
    }

    /** A row for a real file, so that opening it queues no missing-file record. */
    int addSampleRow (const juce::String& name, double quality = 0.5)
    {
        return addRow (makeSample (name).getFullPathName(), quality);
    }

    /** Opens the label's editor with a double click, types the text and presses Return; false
        when no editor opened. */
    bool renameThrough (juce::Label& label, const juce::String& text)
    {
        mouse().doubleClick (label, {10, label.getHeight() / 2});
        auto* editor = label.getCurrentTextEditor();
        if (editor == nullptr)
            return false;
        editor->setText (text, false);
        mouse().key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages(); // the editor tells its label with a message
        return true;
    }

    OrboHistory& history() { return panel.history; }

    /** The names of the data rows, by id. */
    juce::StringArray storedNames()
    {
        return SideConnection (defaultDb()).rows ("SELECT name FROM data WHERE deleted=0 ORDER BY id");
    }

    CountingPreviewHandler previewHandler;
    DragTestWindow window;
    HistoryPanel panel;
    std::unique_ptr<DesktopGesture> gesture;
};

/** The first child, at any depth, with the component ID, or null. */
inline juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findById (*child, id))
            return found;
    }
    return nullptr;
}

namespace juce
{
/** Lets test failures print texts and id lists readably. */
inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << "{" << texts.joinIntoString (", ") << "}";
}

inline void PrintTo (const Array<int>& ids, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < ids.size(); ++i)
        *os << (i > 0 ? ", " : "") << ids[i];
    *os << "}";
}
} // namespace juce
