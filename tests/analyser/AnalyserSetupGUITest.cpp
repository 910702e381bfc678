/*
 * Checks the analyser's setup panel against a live AnalyserSettings: how its seven sliders are
 * laid out, what they show at rest and what a mouse release on them does. One list of names fixes
 * the expected order and later finds a slider by name. The gestures go through a window, and their
 * effect is read back from the settings. The last test takes the settings away while the panel
 * lives on.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/AnalyserSetupGUI.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const juce::StringArray childOrder{"range", "center", "slope", "smooth", "release", "refreshRate", "order"};

// A slider without a main parameter adds no name, so the list comes out shorter and the comparison
// with childOrder fails.
juce::StringArray sliderNames (const AnalyserSetupGUI& panel)
{
    juce::StringArray names;
    for (auto* s : panel.getSliders())
        if (auto* p = s->getMainParameter())
            names.add (p->getName());
    return names;
}
} // namespace

TEST (AnalyserSetupGUI, slidersShareTheWidthInChildOrderAndStackWhenTall)
{
    AnalyserSettings settings;
    AnalyserSetupGUI panel (&settings);
    // Must stop the test on failure: the code below indexes the sliders and dereferences the first
    // and the last.
    ASSERT_EQ (sliderNames (panel), childOrder);
    for (int i = 0; i < childOrder.size(); ++i)
        EXPECT_EQ (panel.getChildComponent (i), panel.getSliders()[i])
            << "the child order is the layout order";

    struct Case
    {
        int width, height;
        juce::Rectangle<int> first, last;
    };
    // A slider gets a seventh of the longer side in whole pixels and the last one takes the
    // remainder: 704 / 7 = 100, so the last starts at 600 and is 104 wide. A square stacks: 40 / 7
    // = 5, so the last starts at 30 and is 10 high.
    const Case cases[] = {
        {700, 30, {0, 0, 100, 30}, {600, 0, 100, 30}},
        {704, 30, {0, 0, 100, 30}, {600, 0, 104, 30}},
        {30, 700, {0, 0, 30, 100}, {0, 600, 30, 100}},
        {40, 40, {0, 0, 40, 5}, {0, 30, 40, 10}},
    };
    for (const auto& c : cases)
    {
        panel.setSize (c.width, c.height);
        const auto sliders = panel.getSliders();
        EXPECT_EQ (sliders.getFirst()->getBounds(), c.first) << c.width << "x" << c.height;
        EXPECT_EQ (sliders.getLast()->getBounds(), c.last) << c.width << "x" << c.height;
        EXPECT_TRUE (childrenOutsideParent (panel).isEmpty()) << c.width << "x" << c.height;
        EXPECT_TRUE (overlappingChildren (panel).isEmpty()) << c.width << "x" << c.height;
    }
}

TEST (AnalyserSetupGUI, onlyTheOrderSliderShowsItsValueAtRest)
{
    AnalyserSettings settings;
    AnalyserSetupGUI panel (&settings);
    for (auto* slider : panel.getSliders())
    {
        auto* parameter = slider->getMainParameter();
        const bool isOrder = parameter == &settings.getOrderParameter();
        // The equality is itself compared with isOrder, so any other slider fails if it does show
        // its value.
        EXPECT_EQ (slider->getShownText() == parameter->getText(), isOrder) << parameter->getName();
    }
}

TEST (AnalyserSetupGUI, releasingTheMouseOnTheReleaseSliderRequestsAPeakReset)
{
    AnalyserSettings settings;
    EditorPanel window ({80, 80, 700, 30});
    AnalyserSetupGUI panel (&settings);
    window.addAndMakeVisible (panel);
    panel.setBounds (window.getLocalBounds());
    // A slider with options may offer them on release; no menu is shown.
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> noMenu (ParameterSlider::menuHook,
                                                                    [] (juce::PopupMenu&) { return 0; });

    struct Case
    {
        juce::String slider;
        int resets;
    };
    for (auto c : {Case{"range", 0}, Case{"release", 1}, Case{"order", 0}})
    {
        // The generation carries over from case to case, so the difference is what counts.
        const int before = settings.getPeakResetGeneration();
        auto* slider = panel.getSliders()[childOrder.indexOf (c.slider)];
        {
            // The gesture object ends with this scope, before the generation is read.
            DesktopGesture gesture (window);
            gesture.press (*slider, slider->getLocalBounds().getCentre());
            gesture.dragBy (0, -12);
            gesture.release();
        }
        EXPECT_EQ (settings.getPeakResetGeneration() - before, c.resets) << c.slider;
    }
    EXPECT_NE (settings.getReleaseParameter().getValue(), 0.5) << "the drag edited the release time";
}

TEST (AnalyserSetupGUI, nullOrGoneSettingsGiveAnEmptyPanel)
{
    AnalyserSetupGUI empty (nullptr);
    empty.setSize (700, 30);
    EXPECT_EQ (empty.getNumChildComponents(), 0);
    paintAndClickAfter (empty, [] {});

    auto settings = std::make_unique<AnalyserSettings>();
    AnalyserSetupGUI panel (settings.get());
    panel.setSize (700, 30);
    // Taken while the settings still exist. The release slider has index 4 and spans 400 to 500,
    // so the centre is (450, 15).
    const auto release = panel.getReleaseSlider()->getBounds().getCentre().toFloat();
    paintAndClickAfter (panel, [&] { settings.reset(); });
    // Calls the handler directly, so that it runs with the settings gone while the slider still
    // exists.
    panel.mouseUp (makeMouseEvent (*panel.getReleaseSlider(), release));
    EXPECT_EQ (panel.getSettings(), nullptr);
}
