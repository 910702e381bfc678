/*
 * Turns the parameters of one settings object into toolbar sliders, owned by a vector and laid out
 * along the longer side of the panel. The settings are held weakly, so they may go away while the
 * panel stays up. The panel also listens to the mouse events of its nested children, which is how
 * a release on a slider reaches mouseUp and from there the settings' peak reset.
 */
#include "AnalyserSetupGUI.h"

AnalyserSetupGUI::AnalyserSetupGUI (AnalyserSettings* s)
    : settings (s)
{
    if (s != nullptr)
    {
        // Child order is the layout order; the order slider always shows its value, not its icon.
        const std::pair<Parameter*, bool> entries[] = {
            {&s->getRangeParameter(), false},   {&s->getCenterParameter(), false},
            {&s->getSlopeParameter(), false},   {&s->getSmoothParameter(), false},
            {&s->getReleaseParameter(), false}, {&s->getRefreshRateParameter(), false},
            {&s->getOrderParameter(), true}};

        for (const auto& [parameter, valueAlways] : entries)
        {
            sliders.push_back (std::make_unique<ToolbarSlider> (0, parameter, juce::String(), valueAlways));
            auto& slider = *sliders.back();
            slider.setName (parameter->getName());
            slider.setIcon (parameter->getIconName());
            addAndMakeVisible (slider);
        }

        // Index 4 is the release entry of the table above, so a reordered table needs a new index
        // here.
        releaseSlider = sliders[4].get();
    }

    addMouseListener (this, true);
}

AnalyserSetupGUI::~AnalyserSetupGUI()
{
    removeMouseListener (this);

    // The sliders in reverse order of construction, before the settings they show are let go.
    releaseSlider = nullptr;
    while (!sliders.empty())
        sliders.pop_back();
    settings = nullptr;
}

juce::Array<ToolbarSlider*> AnalyserSetupGUI::getSliders() const
{
    juce::Array<ToolbarSlider*> result;
    for (auto& s : sliders)
        result.add (s.get());
    return result;
}

void AnalyserSetupGUI::resized()
{
    const int count = (int)sliders.size();
    if (count == 0)
        return;

    const int width = getWidth();
    const int height = getHeight();

    if (width > height)
    {
        // Integer division leaves a remainder that the last slider takes: 705 wide with seven
        // sliders gives 100 each and 105 for the last.
        const int w = width / count;
        for (int i = 0; i < count; ++i)
            sliders[(size_t)i]->setBounds (i * w, 0, i == count - 1 ? width - i * w : w, height);
        return;
    }

    const int h = height / count;
    for (int i = 0; i < count; ++i)
        sliders[(size_t)i]->setBounds (0, i * h, width, i == count - 1 ? height - i * h : h);
}

void AnalyserSetupGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* under = e.eventComponent;
    // The event may come from a component inside the slider, hence the isParentOf test.
    if (releaseSlider == nullptr || under == nullptr ||
        (under != releaseSlider && !releaseSlider->isParentOf (under)))
        return;

    if (auto* s = settings.get())
        s->requestPeakReset();
}
