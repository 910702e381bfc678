/*
 * Presses, drags, clicks, wheels and types on a ParameterSlider, then checks the parameter values,
 * the undo history and the painted pixels that result. Fixture tests call place() to put one
 * slider into the shared EditorPanel, whose history and lock the checks read, and send gestures
 * through DesktopGesture, or straight to the handlers where the peer would pass none on. Menus are
 * answered by a hook on ParameterSlider::menuHook instead of by a user. Changes that reach the
 * slider from its parameter arrive as messages, so such checks pump the message loop before they
 * look. Loops that build a slider per case reset it before that case's parameters go out of scope.
 */
#include "SliderTestPanel.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// Only the current value differs between callers. The range stays 0 to 1 and a reset goes back to
// 0.0 whatever value is passed, which the command-click test relies on.
std::unique_ptr<SimpleParameter> makeGain (double value)
{
    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.0);
    p->setValue (value);
    return p;
}

// Option i carries the value i, so the range ends at numOptions - 1. The menu numbers its entries
// from 1, so with three options the answer 3 picks "option 2" and sets 2.0.
std::unique_ptr<SimpleParameter> makeChoice (int numOptions, double value = 0.0)
{
    auto p = std::make_unique<SimpleParameter> ("mode", 0.0, (double)(numOptions - 1), 0.0);
    for (int i = 0; i < numOptions; ++i)
        p->addOption (new ParameterOption ("option " + juce::String (i), {}, (double)i));
    p->setValue (value);
    return p;
}

/** Accent pixels of one row or column of a snapshot, with their first and last position. */
struct Run
{
    // When nothing matches, first and last stay -1. The count can be smaller than last - first +
    // 1, since other pixels may interrupt the run.
    int count = 0, first = -1, last = -1;
};

// Walks one whole row (alongX, with at as y) or one whole column (at as x). A bar over pixels 0 to
// 49 gives count 50, first 0 and last 49, so last + 1 is the end a rectangle would have.
Run accentRun (const juce::Image& image, bool alongX, int at)
{
    Run run;
    const auto n = alongX ? image.getWidth() : image.getHeight();
    for (int i = 0; i < n; ++i)
    {
        const auto c = alongX ? image.getPixelAt (i, at) : image.getPixelAt (at, i);
        if (isNear (c, look().accentColour, 12))
        {
            ++run.count;
            // A negative first means no match so far; later matches leave it alone and move only
            // last.
            run.first = run.first < 0 ? i : run.first;
            run.last = i;
        }
    }
    return run;
}
} // namespace

// One slider in an editor panel on the desktop; gestures go through the window's peer.
class SliderOnDesktop : public ::testing::Test
{
protected:
    // A second call replaces the earlier slider. The panel shows the slider but does not own it:
    // the fixture's pointer does. Parameters stay with the caller.
    void place (Parameter* p, const juce::String& caption = "gain",
                juce::Rectangle<int> bounds = {20, 20, 200, 24}, bool showValueAlways = false)
    {
        slider = std::make_unique<ParameterSlider> (1, p, caption, showValueAlways);
        panel.addAndMakeVisible (*slider);
        slider->setBounds (bounds);
    }

    // In the slider's own coordinates, so (100, 12) for the default bounds. It dereferences the
    // slider, so place() must have run first.
    juce::Point<int> middle() const { return slider->getLocalBounds().getCentre(); }

    // Declared before the slider so that it is destroyed after it: the slider's parent, lock and
    // history are still there when the slider goes.
    EditorPanel panel;
    std::unique_ptr<ParameterSlider> slider;
};

TEST_F (SliderOnDesktop, dragMovesEveryParameterFromItsValueAtThePressInOneNamedStep)
{
    struct Case
    {
        juce::String caption;
        juce::String transaction;
    };

    // The transaction takes the caption when there is one and falls back to the main parameter's
    // name when the caption is empty.
    for (auto c : {Case{"level", "level"}, Case{"", "gain"}})
    {
        SCOPED_TRACE (c.transaction);
        panel.history.clearUndoHistory();
        auto main = makeGain (0.2);
        auto other = makeGain (0.6);
        place (main.get(), c.caption);
        slider->addParameter (other.get());
        // Each witness counts the changes of its parameter that happen while the panel's
        // processing lock is not held.
        LockWitness mainLock (panel, *main), otherLock (panel, *other);

        DesktopGesture gesture (panel);
        gesture.press (*slider, middle());
        gesture.dragBy (0, -5);
        // Someone else moves a controlled parameter during the drag: the drag still counts from the press.
        other->setValue (0.9);
        // Both moves add up to 10 pixels, and 500 pixels cover the whole range, so each parameter
        // ends 0.02 above its value at the press: 0.2 becomes 0.22 and 0.6 becomes 0.62. Counting
        // from the outside value instead would leave the second one at 0.91.
        gesture.dragBy (0, -5);

        EXPECT_EQ (slider->getShownText(), c.transaction) << "values differ: the name shows";
        gesture.release();

        EXPECT_NEAR (main->getValue(), 0.2 + 10.0 / 500.0, 1e-9);
        EXPECT_NEAR (other->getValue(), 0.6 + 10.0 / 500.0, 1e-9);
        EXPECT_EQ (panel.history.getUndoDescription(), c.transaction);
        EXPECT_EQ (mainLock.unlockedChanges, 0);
        EXPECT_EQ (otherLock.unlockedChanges, 1) << "only the outside change ran without the lock";

        // One undo takes back both parameters, and the second returns to its 0.6 at the press, not
        // to the 0.9 set in between.
        EXPECT_TRUE (panel.history.undo());
        EXPECT_NEAR (main->getValue(), 0.2, 1e-9);
        EXPECT_NEAR (other->getValue(), 0.6, 1e-9);
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, commandClickResetsOnlyTheMainParameterInOneStep)
{
    auto main = makeGain (0.7);
    main->rememberNormalisedStart();
    auto other = makeGain (0.4);
    place (main.get());
    slider->addParameter (other.get());

    DesktopGesture gesture (panel);
    // Outside macOS, JUCE's command modifier is the ctrl key, so this is a command click there.
    gesture.click (*slider, middle(),
                   juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    EXPECT_EQ (main->getValue(), 0.0);
    EXPECT_EQ (other->getValue(), 0.4);
    // undoAll returns how many steps it took back. One step shows that the untouched second
    // parameter left nothing of its own in the history.
    EXPECT_EQ (panel.undoAll(), 1);
    EXPECT_EQ (main->getValue(), 0.7);
}

TEST_F (SliderOnDesktop, twoOptionChoiceTogglesOnMouseUpAndDrawsAccentTextWhenOn)
{
    OnOffParameter power ("power", false);
    place (&power, {});
    DesktopGesture gesture (panel);

    // Leaves out a 4 pixel border, so 192 by 16 pixels are searched. The tolerance of 40 is much
    // wider than the 12 used for bars, because the smoothed edges of text blend into the
    // background.
    const auto accentIn = [&]
    {
        return countPixelsNear (snapshot (*slider), look().accentColour, slider->getLocalBounds().reduced (4),
                                40);
    };
    EXPECT_EQ (accentIn(), 0) << "off: no bar and plain text";

    gesture.click (*slider, middle());
    EXPECT_EQ (power.getValue(), 1.0);
    // The slider learns of the new value through a message; without this the snapshot could still
    // show the off state.
    pumpMessages();
    EXPECT_GT (accentIn(), 0) << "on: the text is drawn in the accent colour";

    gesture.click (*slider, middle());
    EXPECT_EQ (power.getValue(), 0.0);
    // Each click is a step of its own, even though the two together leave the value unchanged.
    EXPECT_EQ (panel.undoAll(), 2);
    EXPECT_EQ (power.getValue(), 0.0) << "back where it started";
}

TEST_F (SliderOnDesktop, stillClickOnAChoiceBuildsItsMenuAndAChosenOptionIsOneStep)
{
    struct Case
    {
        int numParameters;
        bool hasHeader;
    };

    for (auto c : {Case{1, false}, Case{2, true}})
    {
        SCOPED_TRACE (c.numParameters);
        panel.history.clearUndoHistory();
        auto main = makeChoice (3);
        auto other = makeChoice (3);
        place (main.get());
        if (c.numParameters == 2)
            slider->addParameter (other.get());

        std::vector<MenuEntry> shown;
        // Stands in for the user: it records the entries while the menu would be open, then
        // returns the id of the third option. The answer applies only while this object lives, so
        // each case installs its own.
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
            ParameterSlider::menuHook,
            [&] (juce::PopupMenu& menu)
            {
                shown = menuEntries (menu);
                EXPECT_FALSE (panel.isLockHeldElsewhere()) << "no lock while the menu is open";
                return 3;
            });

        DesktopGesture gesture (panel);
        gesture.click (*slider, middle());

        // An assertion rather than an expectation, because the lines below index up to shown[3].
        ASSERT_GE (shown.size(), 4u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (shown[(size_t)i].id, i + 1);
            EXPECT_EQ (shown[(size_t)i].text, "option " + juce::String (i));
        }
        EXPECT_TRUE (shown[3].isSeparator);
        // The fifth entry is read only once the size is known to be 5. It must be the "mode:" line
        // when two parameters are controlled, and must not be there for one.
        EXPECT_EQ (shown.size() == 5u && shown[4].text == "mode:", c.hasHeader);

        EXPECT_EQ (main->getValue(), 2.0);
        // The choice goes to every controlled parameter. In the first case this one was never
        // added to the slider, so it keeps 0.0.
        EXPECT_EQ (other->getValue(), c.numParameters == 2 ? 2.0 : 0.0);
        EXPECT_EQ (panel.undoAll(), 1);
        EXPECT_EQ (main->getValue(), 0.0);
        EXPECT_EQ (other->getValue(), 0.0);
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, stillRightClickOpensTheMenuUnlessItTogglesASwitch)
{
    struct Case
    {
        const char* name;
        bool isSwitch;
        int expectedMenus;
        double expectedValue;
    };

    // The plain parameter opens one menu and keeps 0.5, as nothing is chosen; the switch opens
    // none and goes from 0.0 to 1.0.
    for (auto c : {Case{"plain", false, 1, 0.5}, Case{"switch", true, 0, 1.0}})
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<SimpleParameter> p;
        if (c.isSwitch)
            p = std::make_unique<OnOffParameter> ("power", false);
        else
            p = makeGain (0.5);
        place (p.get());

        int menus = 0;
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ParameterSlider::menuHook,
                                                                        [&] (juce::PopupMenu&)
                                                                        {
                                                                            ++menus;
                                                                            // JUCE menus return 0 when they are dismissed
                                                                            // without a choice, so the menu opens but must not
                                                                            // change the value.
                                                                            return 0;
                                                                        });
        DesktopGesture gesture (panel);
        gesture.click (*slider, middle(), juce::ModifierKeys::rightButtonModifier);

        EXPECT_EQ (menus, c.expectedMenus);
        EXPECT_EQ (p->getValue(), c.expectedValue);
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, slidersOrParametersDeletedWhileTheMenuIsOpenAreLeftAlone)
{
    for (bool deleteSlider : {true, false})
    {
        SCOPED_TRACE (deleteSlider ? "slider" : "parameter");
        auto main = makeChoice (3);
        place (main.get());
        // Deletes one side in the middle of the menu call and still returns a valid choice. Id 2
        // would set 1.0, so a value that stays 0.0 shows that the choice was dropped after the
        // deletion.
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ParameterSlider::menuHook,
                                                                        [&] (juce::PopupMenu&)
                                                                        {
                                                                            if (deleteSlider)
                                                                                slider.reset();
                                                                            else
                                                                                main.reset();
                                                                            return 2;
                                                                        });

        // Kept as a plain pointer because the hook may empty the fixture's. It may dangle once the
        // gesture is over, so it is used for the press only.
        auto* target = slider.get();
        DesktopGesture gesture (panel);
        gesture.press (*target, middle());
        gesture.release();

        // In the parameter case the hook has already destroyed it and there is no value left to
        // check.
        if (main != nullptr)
            EXPECT_EQ (main->getValue(), 0.0);
        EXPECT_FALSE (panel.history.canUndo());
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, anOptionsListenerThatHandlesTheChoiceLeavesTheValuesAlone)
{
    struct Handler : ParameterOption::Listener
    {
        // Counts the call and returns true in one expression; true tells the caller that the
        // listener has dealt with the choice itself.
        bool optionSelected (Parameter&, ParameterOption&) override { return ++calls > 0; }
        int calls = 0;
    } handler;

    int key = 0;
    auto main = makeChoice (2);
    // Becomes the third entry, which the answer 3 below picks. Its value 7.0 lies outside the
    // range of 0 to 1, and its key is just the address of a local variable, compared as a pointer.
    main->addOption (new ParameterOption ("custom", &handler, &key, 7.0));
    place (main.get());

    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ParameterSlider::menuHook,
                                                                    [] (juce::PopupMenu&) { return 3; });
    DesktopGesture gesture (panel);
    gesture.click (*slider, middle());

    EXPECT_EQ (handler.calls, 1);
    EXPECT_EQ (main->getValue(), 0.0);
    // The chosen option becomes the current one by its key, although the value stays 0.0 and no
    // undo step is made.
    EXPECT_EQ (main->getCurrentOptionKey(), &key);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (SliderOnDesktop, readOnlyParameterIgnoresClicksDragsAndTheWheel)
{
    OnOffParameter power ("power", false);
    auto gain = makeGain (0.5);
    int menus = 0;
    // The counter doubles as the answer: a menu that did open would be counted and would also
    // choose an entry, so it would show up twice.
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
        ParameterSlider::menuHook, [&] (juce::PopupMenu&) { return ++menus; });

    // The casts give both entries the same type, without which the braced list would not compile.
    for (Parameter* p : {(Parameter*)&power, (Parameter*)gain.get()})
    {
        const auto before = p->getValue();
        p->setReadOnly (true);
        place (p);
        pumpMessages();

        // Straight to the handlers as well: a read-only slider takes no clicks from the peer either.
        HandlerGesture handler (*slider);
        handler.click (middle().toFloat());
        handler.click (middle().toFloat(),
                       juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        handler.press (middle().toFloat());
        // On a writable gain, these 20 pixels would add 0.04 and the notch below another 0.01, so
        // any handler that ignored the read-only state would move the value away from 0.5.
        handler.dragBy (0, -20);
        handler.release();
        handler.wheel (middle().toFloat(), 1.0f);

        EXPECT_EQ (p->getValue(), before);
        slider.reset();
    }
    EXPECT_EQ (menus, 0);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (SliderOnDesktop, deletedParameterLeavesASliderThatDrawsNothingAndIgnoresClicks)
{
    auto gain = makeGain (0.5);
    place (gain.get());
    paintAndClickAfter (*slider, [&] { gain.reset(); });
    // The slider reports null once its parameter is gone, not the old address, and the paint and
    // gesture checks below depend on that.
    EXPECT_EQ (slider->getMainParameter(), nullptr);
    EXPECT_EQ (countPixelsNear (snapshot (*slider), look().accentColour, slider->getLocalBounds(), 12), 0);
    EXPECT_EQ (slider->getShownText(), "");

    DesktopGesture gesture (panel);
    gesture.click (*slider, middle(),
                   juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    gesture.wheel (*slider, middle(), 1.0f);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (SliderOnDesktop, wheelNotchesWithinTheirTimeMakeOneNamedTransaction)
{
    auto gain = makeGain (0.5);
    place (gain.get());
    LockWitness witness (panel, *gain);

    DesktopGesture gesture (panel);
    for (int i = 0; i < 3; ++i)
        gesture.wheel (*slider, middle(), 1.0f);

    // One notch moves the value by 0.01 of the range, so three take 0.5 to 0.53.
    EXPECT_NEAR (gain->getValue(), 0.53, 1e-9);
    EXPECT_EQ (panel.history.getUndoDescription(), "change \"gain\"");
    EXPECT_EQ (witness.unlockedChanges, 0);
    // A single undo takes back all three notches and leaves the history empty, which shows that
    // they shared one transaction.
    EXPECT_TRUE (panel.history.undo());
    EXPECT_NEAR (gain->getValue(), 0.5, 1e-9);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (SliderOnDesktop, aNotchAtTheRangesEndStillEndsItsGestureSoTheNextStartsANewOne)
{
    auto gain = makeGain (1.0);
    auto elsewhere = makeGain (0.0);
    place (gain.get());

    DesktopGesture gesture (panel);
    // The value is already at the top, so this notch changes nothing, yet it opens a wheel gesture
    // that has to time out like any other.
    gesture.wheel (*slider, middle(), 1.0f);
    EXPECT_EQ (gain->getValue(), 1.0);
    EXPECT_TRUE (slider->isWheelGestureOpen());
    EXPECT_TRUE (pumpUntil ([&] { return !slider->isWheelGestureOpen(); }, 2000));

    // Another gesture's transaction is current when the next notch comes, 600 ms later.
    beginTransactionOn (panel.history, "other");
    // The start has to be remembered before the value changes, since the undo step added
    // afterwards goes back to it.
    elsewhere->rememberNormalisedStart();
    elsewhere->setValue (0.3);
    elsewhere->addUndoStep (&panel.history);
    pumpMessages (100);

    gesture.wheel (*slider, middle(), -1.0f);
    EXPECT_NEAR (gain->getValue(), 0.99, 1e-9);
    EXPECT_EQ (panel.history.getUndoDescription(), "change \"gain\"");

    // Had the notch joined the "other" transaction, this undo would also have taken the second
    // parameter back from 0.3 to 0.0.
    EXPECT_TRUE (panel.history.undo());
    EXPECT_EQ (gain->getValue(), 1.0);
    EXPECT_EQ (elsewhere->getValue(), 0.3) << "the other gesture is untouched by the notch's undo";
}

TEST_F (SliderOnDesktop, aDragBetweenNotchesKeepsTheNextNotchOutOfItsTransaction)
{
    // Within the 500 ms a drag, on this slider or another, begins its own transaction.
    for (const bool dragThisSlider : {false, true})
    {
        SCOPED_TRACE (dragThisSlider ? "drag on the same slider" : "drag on another slider");
        panel.history.clearHistory();
        auto gain = makeGain (0.5);
        auto width = makeGain (0.2);
        place (gain.get());
        // Declared after its parameter and after the panel's slider, so it leaves the panel at the
        // end of each pass, before its parameter is destroyed.
        ParameterSlider other (1, width.get(), "width", false);
        panel.addAndMakeVisible (other);
        other.setBounds (20, 60, 200, 24);
        auto& dragged = dragThisSlider ? *slider : other;
        auto* draggedParameter = dragThisSlider ? gain.get() : width.get();

        DesktopGesture gesture (panel);
        gesture.wheel (*slider, middle(), 1.0f);
        gesture.press (dragged, dragged.getLocalBounds().getCentre());
        gesture.dragBy (0, -10);
        gesture.release();
        const auto afterDrag = draggedParameter->getValue();
        gesture.wheel (*slider, middle(), 1.0f);
        // If the time had run out, the second notch would start a new transaction anyway and the
        // checks below would prove nothing.
        ASSERT_TRUE (slider->isWheelGestureOpen()) << "all within the gesture's time";

        EXPECT_EQ (panel.history.getUndoDescription(), "change \"gain\"");
        // The value before the last notch. With the drag on this slider, 0.5 goes to 0.51, 0.53
        // and 0.54, so this is 0.53; with the drag elsewhere the two notches give 0.52, so it is
        // 0.51.
        const auto beforeNotch = gain->getValue() - 0.01;
        EXPECT_TRUE (panel.history.undo());
        EXPECT_NEAR (gain->getValue(), beforeNotch, 1e-9) << "the undo takes back the notch only";
        EXPECT_NEAR (draggedParameter->getValue(), dragThisSlider ? beforeNotch : afterDrag, 1e-9);
        EXPECT_NEAR (afterDrag, dragThisSlider ? 0.53 : 0.22, 1e-9) << "the drag took effect";
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, typedValueSetsADecibelSliderInOneStep)
{
    DBParameter gain ("gain", -60.0, 6.0, 0.0);
    place (&gain);
    LockWitness witness (panel, gain);

    DesktopGesture gesture (panel);
    gesture.doubleClick (*slider, middle());
    auto* editor = slider->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (gain.getValue(), 0.0) << "a double click never resets";

    editor->setText ("-6");
    // Straight to the editor: the test window never has the keyboard focus of a real desktop.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The editor closes through the message loop, so the value is checked only after it has gone.
    EXPECT_TRUE (pumpUntil ([&] { return slider->getCurrentTextEditor() == nullptr; }, 2000));
    EXPECT_NEAR (gain.getValue(), -6.0, 1e-9);
    EXPECT_EQ (witness.unlockedChanges, 0);
    EXPECT_EQ (panel.undoAll(), 1);
    EXPECT_EQ (gain.getValue(), 0.0);
}

TEST_F (SliderOnDesktop, doubleClickOnATallSliderAsksTheHelpPanelInstead)
{
    auto gain = makeGain (0.5);
    // Taller than wide, which is what turns a double click into a request for help instead of
    // opening a text editor.
    place (gain.get(), "gain", {20, 20, 24, 120});

    DesktopGesture gesture (panel);
    gesture.doubleClick (*slider, middle());

    EXPECT_EQ (panel.helpActivations, 1);
    EXPECT_EQ (slider->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (gain->getValue(), 0.5);
}

TEST_F (SliderOnDesktop, barExtentFollowsTheValueTheCentreAndTheOrientation)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool centred;
        double normalised;
        // The last position is exclusive, which is why the check compares it with run.last + 1. A
        // quarter of 200 pixels is 50; a vertical bar grows from the bottom, so its quarter covers
        // 150 to 200. A centred bar at 0.75 starts in the middle and covers 100 to 150.
        int expectedFirst, expectedLast; // along the bar's axis
        bool undefinedCentre = false;
    };

    const Case cases[] = {
        {"quarter, horizontal", {20, 20, 200, 24}, false, 0.25, 0, 50},
        {"centred, horizontal", {20, 20, 200, 24}, true, 0.75, 100, 150},
        {"quarter, vertical", {20, 20, 24, 200}, false, 0.25, 150, 200},
        {"undefined centre draws from 0", {20, 20, 200, 24}, true, 0.25, 0, 50, true},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<SimpleParameter> p;
        if (c.centred)
            p = std::make_unique<PanParameter> ("pan");
        else
            p = makeGain (0.0);
        p->setNormalisedValue (nullptr, c.normalised);
        // NaN leaves the slider without a usable centre. The bar then starts at 0 and covers 0 to
        // 50, where a centred one would cover 50 to 100.
        if (c.undefinedCentre)
            p->setDisplayValue (std::numeric_limits<double>::quiet_NaN());
        place (p.get(), "", c.bounds, true);

        const auto image = snapshot (*slider);
        const bool vertical = c.bounds.getHeight() > c.bounds.getWidth();
        // Scans along the longer side, through the middle of the shorter one. Only the two ends
        // are compared, so a gap inside the bar, such as text drawn over it, does no harm.
        const auto run =
            accentRun (image, !vertical, vertical ? c.bounds.getWidth() / 2 : c.bounds.getHeight() / 2);

        // The raised bevel shades a few pixels along the slider's border.
        const auto atBorder = [&] (int edge)
        { return edge == 0 || edge == (vertical ? c.bounds.getHeight() : c.bounds.getWidth()); };
        EXPECT_NEAR (run.first, c.expectedFirst, atBorder (c.expectedFirst) ? 8 : 2);
        EXPECT_NEAR (run.last + 1, c.expectedLast, atBorder (c.expectedLast) ? 8 : 2);
        slider.reset();
    }
}

TEST_F (SliderOnDesktop, highlightedConnectionAndDisabledParameterVeilTheSlider)
{
    auto gain = makeGain (0.0);
    place (gain.get(), "", {20, 20, 200, 24}, true);
    // The value is 0.0, so no bar reaches this point and a change of colour here comes from the
    // disabled state.
    const auto corner = juce::Point<int> (150, 12);
    const auto plain = colourAt (snapshot (*slider), corner);

    gain->setEnabled (false);
    pumpMessages();
    EXPECT_FALSE (slider->isEnabled());
    const auto veiled = colourAt (snapshot (*slider), corner);
    EXPECT_FALSE (isNear (plain, veiled, 3)) << "the shadow veil darkens a disabled slider";
}

TEST_F (SliderOnDesktop, hostAutomationReachesTheSliderThroughTheNotifier)
{
    auto gain = makeGain (0.0);
    place (gain.get(), "", {20, 20, 200, 24}, true);
    EXPECT_EQ (accentRun (snapshot (*slider), true, 17).count, 0);

    // The thread is joined before any message is pumped, so the value is already set while the
    // slider has yet to hear of it; pumpUntil then delivers the news.
    std::thread host ([&] { gain->setValue (0.5); });
    host.join();

    EXPECT_TRUE (pumpUntil ([&] { return slider->isRecentlyChanged(); }, 2000));
    // Half of 200 pixels. Here the number of accent pixels counts, not the ends, so the row must
    // cross the bar without interruption.
    EXPECT_NEAR (accentRun (snapshot (*slider), true, 17).count, 100, 2);
}

TEST (ParameterSliderKit, parametersCreateASliderOnceTheKitIsInstalled)
{
    // Has to come before createComponent, as the kit is what gives parameters their slider.
    WidgetKit::install();
    auto gain = makeGain (0.5);
    // Takes ownership of the returned component and, being declared after the parameter, destroys
    // it first.
    std::unique_ptr<juce::Component> editor (gain->createComponent());
    auto* slider = dynamic_cast<ParameterSlider*> (editor.get());
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getMainParameter(), gain.get());
    EXPECT_EQ (slider->getUndoName(), "gain") << "empty caption: the converter's name";
}
