/*
 * Draws a map's steps and edits them with the mouse. Each gesture runs from mouseDown, which keeps
 * a snapshot of the steps, through mouseDrag or a shape chosen from the menu, to mouseUp, which
 * compares the result with the snapshot and records one undo step if they differ. The steps are
 * read and written under the map's lock, and change messages go out after it is released. Repaints
 * come from those messages, not from the mouse code.
 */
#include "VeloMapGraph.h"
#include "AutomationLoopGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

#include <cmath>
#include <cstring>

template <typename ValueType> std::function<int (juce::PopupMenu&)> VeloMapGraph<ValueType>::menuHook;

namespace
{
// Steps from a file may be NaN or huge: drawn limited to 0..1, non-finite as 0.
double drawableStep (double v)
{
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}

// Bitwise, so a NaN step that stayed NaN is no change.
template <typename ValueType>
bool sameSteps (const juce::Array<ValueType>& a, const juce::Array<ValueType>& b)
{
    // Two empty arrays count as equal without reaching memcmp, which must not be given null
    // pointers.
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp (a.begin(), b.begin(), sizeof (ValueType) * (size_t)a.size()) == 0);
}
} // namespace

template <typename ValueType> VeloMapGraph<ValueType>::~VeloMapGraph()
{
    if (auto* map = drawableMap.get())
        map->removeChangeListener (this);
}

template <typename ValueType> void VeloMapGraph<ValueType>::setDrawableMap (DrawableMap* map)
{
    if (auto* old = drawableMap.get())
        old->removeChangeListener (this);

    drawableMap = map;
    if (map != nullptr)
        map->addChangeListener (this);

    repaint();
}

template <typename ValueType> void VeloMapGraph<ValueType>::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

template <typename ValueType> void VeloMapGraph<ValueType>::paint (juce::Graphics& g)
{
    auto* map = drawableMap.get();
    if (map == nullptr)
        return;

    const juce::ScopedLock sl (map->lock);
    g.fillAll (AutomationLoopGUI::backgroundColour());

    const auto& steps = map->steps;
    const int n = steps.size();
    const int w = getWidth();
    const float h = (float)getHeight();
    if (n == 0 || w <= 0)
        return;

    juce::Path path;
    // The y axis points down, so a step of 1 lies at the top edge and 0 at the bottom.
    path.startNewSubPath (0.0f, (float)(1.0 - drawableStep (steps.getUnchecked (0))) * h);
    for (int x = 1; x < w; ++x)
    {
        // At 200 pixels and 5 steps, pixel 100 reads step 2, and pixels 50 to 99 all read step 1,
        // so steps appear as plateaus.
        const int index = juce::jlimit (0, n - 1, (int)((double)x / w * (n - 1)));
        path.lineTo ((float)x, (float)(1.0 - drawableStep (steps.getUnchecked (index))) * h);
    }

    // The fill needs a closed shape down to the bottom edge; the outline is stroked from the open
    // path, so the sides and base get no line.
    juce::Path area (path);
    area.lineTo ((float)w, h);
    area.lineTo (0.0f, h);
    area.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (area);

    g.setColour (juce::Colours::white);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

template <typename ValueType> void VeloMapGraph<ValueType>::mouseDown (const juce::MouseEvent& e)
{
    // Without a map or an area the gesture stays inactive, and the drag and release that follow
    // are ignored.
    active = false;
    auto* map = drawableMap.get();
    if (map == nullptr || !hasArea())
        return;

    active = true;
    lastX = e.x;
    lastY = e.y;
    {
        const juce::ScopedLock sl (map->lock);
        snapshot = map->steps;
    }
    // Start and end are the same point here, so nothing is painted yet; steps change only once the
    // mouse moves sideways.
    mouseDrag (e);
}

template <typename ValueType> void VeloMapGraph<ValueType>::mouseDrag (const juce::MouseEvent& e)
{
    auto* map = drawableMap.get();
    if (!active || map == nullptr || !hasArea() || !e.mods.isLeftButtonDown())
        return;

    bool written = false;
    {
        const juce::ScopedLock sl (map->lock);
        auto& steps = map->steps;
        const int n = steps.size();
        const double w = getWidth();
        const double h = getHeight();
        const double d = n / w;
        // The distance moved, counted in steps. With 100 steps on 200 pixels, d is 0.5 and a move
        // from x 20 to 40 covers 10 steps.
        const double covered = std::abs (e.x - lastX) * d;

        if (n > 0 && covered > 0.0)
        {
            // Both directions are turned into a line from left to right, so a drag backwards
            // writes the same steps.
            const bool currentIsLeft = e.x < lastX;
            const int leftX = currentIsLeft ? e.x : lastX;
            const double yL = currentIsLeft ? e.y : lastY;
            const double yR = currentIsLeft ? lastY : e.y;
            const int h0 = (int)(leftX * d);

            // In that example, with h 100 and y going from 100 to 50, steps 10 to 19 get 0 to
            // 0.45. Step 20 is left to the next piece of the drag. A slow move covering only 0.5
            // still writes one step.
            for (int r = 0; r < covered; ++r)
                steps.set (juce::jlimit (0, n - 1, h0 + r),
                           (ValueType)juce::jlimit (0.0, 1.0, 1.0 - yL / h - (r / covered) * (yR - yL) / h));
            written = true;
        }
    }

    // Also kept after a purely vertical move, so the next line starts at the latest height.
    lastX = e.x;
    lastY = e.y;
    if (written)
        map->sendChangeMessage();
}

template <typename ValueType> juce::PopupMenu VeloMapGraph<ValueType>::createShapeMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (sineId, "sine");
    menu.addItem (rectId, "rect");
    menu.addItem (rampId, "ramp");
    menu.addSeparator();
    menu.addItem (flipId, "flip y");
    return menu;
}

template <typename ValueType> void VeloMapGraph<ValueType>::applyShape (int result)
{
    auto* map = drawableMap.get();
    // A dismissed menu gives 0, which leaves here along with any unknown id.
    if (map == nullptr || (result != sineId && result != rectId && result != rampId && result != flipId))
        return;

    {
        const juce::ScopedLock sl (map->lock);
        auto& steps = map->steps;
        const int n = steps.size();
        if (n == 0)
            return;

        // One step has no slope to ramp over: it is the ramp's start, 0.
        const float rampFactor = n > 1 ? 1.0f / (float)(n - 1) : 0.0f;

        for (int i = 0; i < n; ++i)
        {
            // With 4 steps the sine gives 0.5, 1, 0.5, 0. With 5 steps the rect gives two zeros
            // and three ones, and the ramp goes up by 0.25. Only the flip uses the stored value.
            double v = steps.getUnchecked (i);
            if (result == sineId)
                v = 0.5 +
                    0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (double)((float)i / (float)n));
            else if (result == rectId)
                v = i < n / 2 ? 0.0 : 1.0;
            else if (result == rampId)
                v = (double)i * (double)rampFactor;
            else
                v = 1.0 - v;
            steps.set (i, (ValueType)v);
        }
    }

    map->sendChangeMessage();
}

template <typename ValueType> void VeloMapGraph<ValueType>::mouseUp (const juce::MouseEvent& e)
{
    auto* map = drawableMap.get();
    if (!active || map == nullptr)
        return;

    // Cleared before the menu opens, so drag events arriving meanwhile paint nothing.
    active = false;

    if (e.mods.isPopupMenu())
    {
        auto menu = createShapeMenu();
        const int result = menuHook ? menuHook (menu)
                                    : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
        // The map may have been deleted while the menu was open, so the weak reference is read
        // again.
        map = drawableMap.get();
        if (map == nullptr)
            return;
        applyShape (result);
    }

    juce::Array<ValueType> now;
    {
        const juce::ScopedLock sl (map->lock);
        now = map->steps;
    }

    if (sameSteps (now, snapshot))
        return;

    // Without a history above this component the edit stays, but cannot be undone.
    if (auto* history = findHistory (this))
    {
        beginTransactionOn (*history, "change map");
        history->perform (new DrawableMap::UndoableChange (*map, snapshot, now));
    }
}

// The member functions are defined in this file only, and the header declares this instance
// extern; another value type needs its own line here.
template class VeloMapGraph<double>;
