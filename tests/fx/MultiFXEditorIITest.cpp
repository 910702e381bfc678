/*
 * Checks the layout and the rebuilding of three views of an effect's parameters: a slider grid, a
 * one-line strip, and a frame with a header and a settings overlay. ParamsElement serves as the
 * effect, because its parameter list can grow, shrink or swap a member during a test. Views learn
 * of a change through an asynchronous change message, so the tests pump messages between the
 * change and the check. Whether a view was rebuilt is read from the identity of its sliders or
 * rows. The closing tests delete the element under living views and check which views an element
 * creates.
 */
#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/MultiFXEditor.h"
#include "Orbolib/fx/MultiFXEditorII.h"
#include "Orbolib/fx/MultiFXGUI.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

namespace
{
// An effect with exactly as many parameters as asked, that can gain or lose some.
class ParamsElement : public MultiFXChainElement
{
public:
    explicit ParamsElement (int count = 5)
        : MultiFXChainElement (0)
    {
        setCount (count);
    }

    // Grows and shrinks at the end, so the parameters that stay keep their addresses: going from 3
    // to 4 leaves the first three objects untouched. The change message goes out even when the
    // count was already right.
    void setCount (int count)
    {
        // The size is read before the add, so the names continue the index: from 3 to 5 this adds
        // "p3" and "p4".
        while (own.size() < count)
            own.add (new SimpleParameter ("p" + juce::String (own.size()), 0.0, 1.0, 0.5));
        while (own.size() > count)
            own.removeLast();
        sendChangeMessage();
    }

    // Builds a new array of borrowed pointers on each call. The objects belong to own, so a
    // pointer is dead once setCount() or own.set() drops its parameter.
    juce::Array<Parameter*> getParameters() override
    {
        juce::Array<Parameter*> all;
        for (auto* p : own)
            all.add (p);
        return all;
    }

    juce::OwnedArray<SimpleParameter> own;
};

// Ignores the XML and makes the default element with five parameters; makeParamsElement() sets the
// wanted count afterwards.
class ParamsFactory : public MultiFXChainElementFactory
{
public:
    ParamsFactory()
        : MultiFXChainElementFactory ("TestParams")
    {
    }
    XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override { return new ParamsElement(); }
    juce::String getDisplayName() const override { return getName(); }
};

// Goes through the registry instead of calling new, so that the element has a factory, which the
// frame test requires. Gives null if the registry returns nothing or an element of another type.
std::unique_ptr<ParamsElement> makeParamsElement (int count)
{
    auto* registry = MultiFXChainElemtentManager::getInstance();
    registry->registerOnce<ParamsFactory> ("util");
    juce::XmlElement xml ("multifxchainelement");
    // Must equal the name ParamsFactory passes to its base, or the registry has no match for it.
    xml.setAttribute ("typename", "TestParams");
    std::unique_ptr<ParamsElement> e (dynamic_cast<ParamsElement*> (registry->createElementFromXml (&xml)));
    if (e != nullptr)
        e->setCount (count);
    return e;
}

// Copies the pointers so that two moments can be compared: equal arrays mean the same slider
// objects in the same order. Use an older array for comparing, as a rebuild may have deleted what
// it points to.
juce::Array<juce::Component*> slidersOf (const ElementSliderSet& set)
{
    juce::Array<juce::Component*> all;
    for (auto* s : set.getSliders())
        all.add (s);
    return all;
}

// Visits a child before that child's own children and leaves out the parent itself. The visitor
// must not delete the component it is handed, because the recursion then goes into it.
void forEachDescendant (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

/** The first property row inside the component, or null. */
juce::Component* firstPropertyRow (juce::Component& parent)
{
    // Depth first: a child's whole subtree is searched before the next sibling.
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<juce::PropertyComponent*> (child) != nullptr)
            return child;
        if (auto* found = firstPropertyRow (*child))
            return found;
    }
    return nullptr;
}
} // namespace

TEST (MultiFXEditor, theGridIsCentredWithASideOfAThirdOfTheShorterSideAtMost72)
{
    struct Case
    {
        int parameters, width, height;
        int side;
        juce::Point<int> first, last;
    };

    // In the first case the side is 200 / 3 = 66, and 300 / 66 gives four columns. They take 264,
    // which leaves (300 - 264) / 2 = 18 on the left; two rows take 132, which leaves (200 - 132) /
    // 2 = 34 on top. The fifth slider lands at y = 34 + 66 = 100. In the second case the count
    // limits the columns: two of 30 start at (1000 - 60) / 2 = 470.
    const Case cases[] = {
        {5, 300, 200, 66, {18, 34}, {18, 100}},          // four columns, the fifth starts row two
        {2, 1000, 90, 30, {470, 30}, {500, 30}},         // one row, centred
        {3, 5000, 4000, 72, {2392, 1964}, {2536, 1964}}, // never beyond 72
        {7, 100, 400, 33, {0, 150}, {0, 216}},           // three columns, three rows
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameters) + " in " + juce::String (c.width) + " x " +
                      juce::String (c.height));
        ParamsElement e (c.parameters);
        MultiFXEditor grid (e);
        grid.setSize (c.width, c.height);

        const auto sliders = slidersOf (grid.getSliders());
        // Stops on a wrong count, since getFirst() and getLast() give null for an empty array.
        ASSERT_EQ (sliders.size(), c.parameters);
        EXPECT_EQ (sliders.getFirst()->getBounds(),
                   juce::Rectangle<int> (c.first.x, c.first.y, c.side, c.side));
        EXPECT_EQ (sliders.getLast()->getBounds(), juce::Rectangle<int> (c.last.x, c.last.y, c.side, c.side));
        EXPECT_TRUE (childrenOutsideParent (grid).isEmpty());
        EXPECT_TRUE (overlappingChildren (grid).isEmpty());

        for (int i = 0; i < c.parameters; ++i)
            EXPECT_EQ (grid.getSliders()[i]->getMainParameter(), e.own[i]) << "parameter order";
    }
}

// In integers 2 / 3 is 0, so a shorter side of 2 leaves no slider side to lay out with. The
// sliders keep empty bounds.
TEST (MultiFXEditor, aGridBelowThreePixelsLaysOutNothing)
{
    for (const auto size : {juce::Point<int> (300, 2), juce::Point<int> (2, 300), juce::Point<int> (0, 0)})
    {
        ParamsElement e (2);
        MultiFXEditor grid (e);
        grid.setSize (size.x, size.y);
        for (auto* s : slidersOf (grid.getSliders()))
            EXPECT_TRUE (s->getBounds().isEmpty());
    }
}

TEST (MultiFXEditor, theSlidersAreMadeAgainOnlyWhenTheParameterListDiffers)
{
    ParamsElement e (3);
    MultiFXEditor grid (e);
    grid.setSize (300, 200);
    const auto before = slidersOf (grid.getSliders());

    // A hover highlight, a selection, a mute: change messages that leave the parameters.
    e.sendChangeMessage();
    e.setMuted (true);
    // The messages have to be delivered before the comparison, or unchanged sliders would prove
    // nothing.
    pumpMessages();
    EXPECT_EQ (slidersOf (grid.getSliders()), before);

    e.setCount (4);
    pumpMessages();
    ASSERT_EQ (grid.getSliders().size(), 4);
    // Parameter 0 is still the same object, yet its slider is new: a differing list replaces the
    // whole set instead of adding one slider.
    EXPECT_NE (grid.getSliders()[0], before[0]) << "another list rebuilds";
    EXPECT_FALSE (grid.getSliders()[3]->getBounds().isEmpty()) << "and lays out again";

    // The same count with one parameter replaced.
    const auto four = slidersOf (grid.getSliders());
    // The last argument deletes the old parameter at once, before the grid hears of it. The size
    // stays 4, so comparing counts would miss this change; the parameters themselves have to be
    // compared.
    e.own.set (1, new SimpleParameter ("other", 0.0, 1.0, 0.5), true);
    e.sendChangeMessage();
    pumpMessages();
    EXPECT_NE (slidersOf (grid.getSliders()), four);
    EXPECT_EQ (grid.getSliders()[1]->getMainParameter(), e.own[1]);
}

TEST (MultiFXGUI, theLineShowsTheFirstFiveParametersInSquaresOf28)
{
    struct Case
    {
        int parameters;
        int shown;
    };

    for (const auto& c : {Case{7, 5}, Case{2, 2}, Case{0, 0}})
    {
        ParamsElement e (c.parameters);
        MultiFXGUI line (e);

        // Seven parameters show five, so the line is 5 * 28 = 140 wide. With none the width is 0,
        // while the height stays 28.
        EXPECT_EQ (line.getWidth(), c.shown * 28);
        EXPECT_EQ (line.getHeight(), 28);
        ASSERT_EQ (line.getSliders().size(), c.shown);
        for (int i = 0; i < c.shown; ++i)
        {
            EXPECT_EQ (line.getSliders()[i]->getBounds(), juce::Rectangle<int> (28 * i, 0, 28, 28));
            EXPECT_EQ (line.getSliders()[i]->getMainParameter(), e.own[i]);
        }

        const auto before = slidersOf (line.getSliders());
        e.sendChangeMessage();
        pumpMessages();
        EXPECT_EQ (slidersOf (line.getSliders()), before);
    }
}

namespace
{
// Two frames of one element in an editor panel, 300 x 224.
struct Frames : ::testing::Test
{
    // Members are built before this body runs, so both frames already exist when the widget kit is
    // installed. The height of 224 is 24 for the header plus 200 for the editor area.
    Frames()
    {
        WidgetKit::install();
        panel.addAndMakeVisible (first);
        panel.addAndMakeVisible (second);
        first.setBounds (0, 0, 300, 224);
        second.setBounds (0, 0, 300, 224);
    }

    // Declared before the frames, so it is destroyed after them. Both frames show this one
    // element.
    std::unique_ptr<ParamsElement> element = makeParamsElement (5);
    EditorPanel panel{{80, 80, 300, 224}};
    // With null as the custom editor, the frame shows the parameter grid.
    MultiFXEditorII first{*element, nullptr};
    MultiFXEditorII second{*element, nullptr};
};
} // namespace

namespace
{
/** Counts the moves of the keyboard focus to a component while it lives. */
struct FocusMoves : juce::FocusChangeListener
{
    // Listening lasts as long as the object, so a test sets the start of the count by where it
    // declares one.
    FocusMoves() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusMoves() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    // Null means that the focus went to nothing, which is not counted.
    void globalFocusChanged (juce::Component* focused) override
    {
        if (focused != nullptr)
            ++toComponents;
    }

    int toComponents = 0;
};
} // namespace

TEST_F (Frames, theFrameHasAHeaderWithGearAndPresetsAndTheGridBelow)
{
    ASSERT_NE (element->getElementFactory(), nullptr);
    EXPECT_EQ (first.getGearButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (first.getGearButton().getIcon(), "gear");
    ASSERT_NE (first.getPresetBar(), nullptr);
    EXPECT_EQ (first.getPresetBar()->getBounds(), juce::Rectangle<int> (24, 0, 276, 24));
    EXPECT_EQ (first.getPresetBar()->getList(), element->getPresetList());

    auto* grid = dynamic_cast<MultiFXEditor*> (first.getEditor());
    ASSERT_NE (grid, nullptr) << "no custom editor: the grid";
    EXPECT_EQ (grid->getBounds(), juce::Rectangle<int> (0, 24, 300, 200));
    EXPECT_EQ (grid->getSliders().size(), 5);

    EXPECT_FALSE (first.getBackDrop().isVisible());
    EXPECT_FALSE (first.getPropertyPanel().isVisible());
    EXPECT_FLOAT_EQ (first.getBackDrop().getAlpha(), 0.8f);

    auto* custom = new juce::Component ("custom");
    MultiFXEditorII withCustom (*element, custom);
    EXPECT_EQ (withCustom.getEditor(), custom);
}

// The shown flag lives in the element and both frames follow it, so a click in the first frame
// opens both overlays and a click in the second closes both.
TEST_F (Frames, theGearShowsTheOverlayOverTheEditorAreaInEveryFrameAndHidesItAgain)
{
    DesktopGesture gesture (panel);
    gesture.click (first.getGearButton(), {12, 12});
    pumpMessages();

    EXPECT_TRUE (element->isSettingsShown());
    for (auto* frame : {&first, &second})
    {
        EXPECT_TRUE (frame->getGearButton().getToggleState());
        EXPECT_TRUE (frame->getBackDrop().isVisible());
        EXPECT_TRUE (frame->getPropertyPanel().isVisible());
        EXPECT_EQ (frame->getBackDrop().getBounds(), juce::Rectangle<int> (0, 24, 300, 200));
        EXPECT_EQ (frame->getPropertyPanel().getBounds(), juce::Rectangle<int> (0, 24, 300, 200));
        EXPECT_GT (frame->getPropertyPanel().getTotalContentHeight(), 0) << "the element's settings";
    }

    // The backdrop is the dark base (drawn at the alpha above); the header stays uncovered.
    EXPECT_FALSE (second.getBackDrop().getBounds().intersects (second.getGearButton().getBounds()));
    EXPECT_FALSE (second.getPropertyPanel().getBounds().intersects (second.getPresetBar()->getBounds()));
    // The point is the middle of the 300 x 200 backdrop.
    const auto drop = colourAt (paintComponent (second.getBackDrop()), {150, 100});
    EXPECT_EQ (drop, look().darkColour);

    gesture.click (second.getGearButton(), {12, 12});
    pumpMessages();
    EXPECT_FALSE (element->isSettingsShown());
    for (auto* frame : {&first, &second})
    {
        EXPECT_FALSE (frame->getBackDrop().isVisible());
        EXPECT_FALSE (frame->getPropertyPanel().isVisible());
        EXPECT_FALSE (frame->getGearButton().getToggleState());
    }
}

TEST_F (Frames, anOpenPanelIsFilledOnOpeningAndAgainOnlyForAnotherParameterList)
{
    // Toggled on the element itself, so the frames learn of it from the element and not from a
    // click on their gear.
    element->toggleSettingsShown();
    pumpMessages();

    auto& panelOfFirst = first.getPropertyPanel();
    // A SafePointer turns null when its component is deleted, so a refill is noticed even if a new
    // row were created at the old address.
    juce::Component::SafePointer<juce::Component> row (firstPropertyRow (panelOfFirst));
    ASSERT_NE (row.getComponent(), nullptr);
    const auto sliders = slidersOf (dynamic_cast<MultiFXEditor*> (first.getEditor())->getSliders());

    // The focus moves on; change messages that leave the parameters neither refill nor take it.
    // Focus moves are counted, not the focus asked for: tests sharing the display can take the
    // window's focus at any time (which moves it to nothing).
    first.getGearButton().setWantsKeyboardFocus (true);
    first.getGearButton().grabKeyboardFocus();
    // Delivers the focus change of the grab itself before FocusMoves starts to listen; otherwise
    // it could be counted below.
    pumpMessages();
    FocusMoves moves;
    element->sendChangeMessage();
    element->setMuted (true);
    pumpMessages();

    EXPECT_NE (row.getComponent(), nullptr) << "the row being edited stays";
    EXPECT_EQ (moves.toComponents, 0);
    EXPECT_EQ (slidersOf (dynamic_cast<MultiFXEditor*> (first.getEditor())->getSliders()), sliders);

    element->setCount (6);
    pumpMessages();
    EXPECT_EQ (row.getComponent(), nullptr) << "another parameter list fills it again";
    EXPECT_NE (firstPropertyRow (panelOfFirst), nullptr);
    EXPECT_EQ (moves.toComponents, 0) << "only opening takes the focus";
}

TEST (ElementEditors, eachEditorWhoseElementIsDeletedDrawsNothingAndIgnoresClicks)
{
    WidgetKit::install();

    const std::function<juce::Component*(MultiFXChainElement&)> makers[] = {
        [] (MultiFXChainElement& e) -> juce::Component* { return new MultiFXEditorII (e, nullptr); },
        [] (MultiFXChainElement& e) -> juce::Component*
        {
            // With the settings open: the panel's rows show the element's and its oversamplers' settings.
            e.toggleSettingsShown();
            return new MultiFXEditorII (e, nullptr);
        },
        [] (MultiFXChainElement& e) -> juce::Component* { return new MultiFXEditor (e); },
        [] (MultiFXChainElement& e) -> juce::Component* { return new MultiFXGUI (e); },
    };

    for (const auto& make : makers)
    {
        SCOPED_TRACE (&make - makers);
        auto element = makeParamsElement (5);
        EditorPanel panel{{80, 80, 300, 224}};
        std::unique_ptr<juce::Component> view (make (*element));
        panel.addAndMakeVisible (*view);
        // The line has already given itself a width of 5 * 28 = 140 and keeps it. A view that has
        // no width yet gets the panel's size.
        if (view->getWidth() == 0)
            view->setBounds (0, 0, 300, 224);

        // Every part of an open settings panel as well: its rows show the element's settings.
        juce::Array<juce::Component::SafePointer<juce::Component>> panelParts;
        if (auto* frame = dynamic_cast<MultiFXEditorII*> (view.get()))
        {
            EXPECT_EQ (firstPropertyRow (frame->getPropertyPanel()) != nullptr, element->isSettingsShown());
            // Held as SafePointers, because parts of the panel may be deleted together with the
            // element.
            forEachDescendant (frame->getPropertyPanel(), [&] (juce::Component& c) { panelParts.add (&c); });
        }

        paintAndClickAfter (*view, [&] { element.reset(); });
        EXPECT_TRUE (paintedBounds (snapshot (*view)).isEmpty());

        // The element is already gone here, so the callback has nothing left to do; parts that
        // were deleted are skipped.
        for (auto& part : panelParts)
            if (auto* c = part.getComponent())
                paintAndClickAfter (*c, [] {});

        if (auto* frame = dynamic_cast<MultiFXEditorII*> (view.get()))
        {
            // The handlers are called directly, as a late click or change message could do after
            // the element is gone. The panel has to stay hidden.
            frame->buttonClicked (&frame->getGearButton());
            frame->changeListenerCallback (nullptr);
            EXPECT_FALSE (frame->getPropertyPanel().isVisible());
        }
    }
}

TEST (ElementEditors, theElementMakesTheFrameTheTileAndTheLine)
{
    WidgetKit::install();
    auto element = makeParamsElement (7);

    std::unique_ptr<juce::Component> editor (element->createEditor());
    EXPECT_NE (dynamic_cast<MultiFXEditorII*> (editor.get()), nullptr);

    std::unique_ptr<juce::Component> line (element->createGenericEditor (nullptr));
    auto* generic = dynamic_cast<MultiFXGUI*> (line.get());
    ASSERT_NE (generic, nullptr);
    EXPECT_EQ (generic->getBounds().getWidth(), 140);
    EXPECT_EQ (generic->getHeight(), 28);
}
