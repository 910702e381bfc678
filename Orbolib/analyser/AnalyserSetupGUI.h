#pragma once

#include "AnalyserSettings.h"

#include "Orbolib/gui/ToolbarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The sliders that edit one analyser settings object, side by side in the order range, center,
    slope, smooth, release, refreshRate, order (stacked in that order when the panel is at least
    as tall as wide). Releasing the mouse on the release slider asks every display to refill its
    held peaks. Null or gone settings give an empty panel. Message thread only.
*/
class AnalyserSetupGUI : public juce::Component
{
public:
    explicit AnalyserSetupGUI (AnalyserSettings* settings);
    ~AnalyserSetupGUI() override;

    AnalyserSettings* getSettings() const { return settings.get(); }

    /** The sliders in child order; empty for a panel made without settings. */
    juce::Array<ToolbarSlider*> getSliders() const;
    ToolbarSlider* getReleaseSlider() const { return releaseSlider; }

    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<AnalyserSettings> settings;
    std::vector<std::unique_ptr<ToolbarSlider>> sliders;
    ToolbarSlider* releaseSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserSetupGUI)
};
