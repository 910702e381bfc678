#pragma once

#include "DrawableMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The draw editor of a map's step table: a left drag paints the steps on straight lines, a popup
    click offers stock shapes. Each gesture that changes the steps is one undo step "change map".
    Holds the drawable map weakly; steps are drawn limited to 0..1, the stored ones stay.
*/
template <typename ValueType> class VeloMapGraph : public juce::Component, public juce::ChangeListener
{
public:
    VeloMapGraph() = default;
    ~VeloMapGraph() override;

    void setDrawableMap (DrawableMap* map);
    DrawableMap* getDrawableMap() const { return drawableMap.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    enum MenuIds
    {
        sineId = 1,
        rectId = 2,
        rampId = 3,
        flipId = 100
    };

    juce::PopupMenu createShapeMenu() const;

    /** Rewrites every step with the chosen shape and tells the map; 0 and no steps do nothing. */
    void applyShape (int result);

    /** Shows a menu and answers the chosen id; tests set it to choose without a modal loop. */
    static std::function<int (juce::PopupMenu&)> menuHook;

private:
    bool hasArea() const { return getWidth() > 0 && getHeight() > 0; }

    juce::Array<ValueType> snapshot;
    int lastY = 0;
    int lastX = 0;
    bool active = false;
    juce::WeakReference<DrawableMap> drawableMap;

    JUCE_DECLARE_NON_COPYABLE (VeloMapGraph)
};

extern template class VeloMapGraph<double>;
