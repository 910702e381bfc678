/*
 * Draws the curve from one automation node to the next and lets the user bend it by a handle at
 * its middle. A change of the node updates the bounds of this segment and of the one before it.
 * Vertical positions are value times height, so value 0 lies at the top. A press sets active,
 * drags change the curve while it is set, and the release either records an undo step or, after a
 * plain click, passes the selection on and may open the curve menu.
 */
#include "LoopSegmentGUI.h"
#include "AutomationLoop.h"
#include "AutomationLoopGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

#include <cmath>

// Shared by all segments; when set, it answers the curve menu in place of the popup.
std::function<int (juce::PopupMenu&)> LoopSegmentGUI::menuHook;

namespace
{
// Restored positions and values may lie outside 0..1 or be non-finite; they are drawn inside.
double drawable (double v)
{
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}

int truncated (double v)
{
    // The clamp comes before the cast, since casting a double beyond the range of int is
    // undefined.
    return std::isfinite (v) ? (int)juce::jlimit (-1.0e6, 1.0e6, v) : 0;
}
} // namespace

LoopSegmentGUI::LoopSegmentGUI (AutomationNode* n)
    : node (n)
{
    if (n != nullptr)
    {
        n->addChangeListener (this);
        n->getCurveParameter().addChangeListener (this);
        n->getValueParameter().addChangeListener (this);
    }

    // Sets the cursor for the node's mode. There is no parent component yet, so the bounds wait
    // for a later call.
    changeListenerCallback (nullptr);
}

LoopSegmentGUI::~LoopSegmentGUI()
{
    if (auto* n = node.get())
    {
        n->removeChangeListener (this);
        n->getCurveParameter().removeChangeListener (this);
        n->getValueParameter().removeChangeListener (this);
    }
}

int LoopSegmentGUI::handleSize() const
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    return l != nullptr ? juce::jmax (1, l->handleSize) : 16;
}

void LoopSegmentGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* n = node.get();
    if (n == nullptr)
        return;

    setMouseCursor (n->getMode() == AutomationNode::flex ? juce::MouseCursor::UpDownResizeCursor
                                                         : juce::MouseCursor::NormalCursor);

    if (auto* editor = dynamic_cast<AutomationLoopGUI*> (getParentComponent()))
    {
        // The segment before ends at this node, so its bounds and handle move along.
        const int index = editor->indexOfSegment (this);
        if (index > 0)
            if (auto* before = dynamic_cast<LoopSegmentGUI*> (editor->getSegment (index - 1)))
                before->updateBounds();
    }

    updateBounds();
}

void LoopSegmentGUI::updateBounds()
{
    auto* n = node.get();
    auto* editor = dynamic_cast<AutomationLoopGUI*> (getParentComponent());
    if (n == nullptr || n->getLoop() == nullptr || editor == nullptr)
        return;

    const double H = editor->getHeight();
    const double W = editor->getWidth();
    const int s = handleSize();
    const double vs = drawable (n->getValue());
    const double ps = drawable (n->getPosition());

    double dv = 0.0;
    bool rising = true;
    int x1 = (int)W;
    const int x0 = truncated (W * ps - s);

    if (auto* next = n->getNextNode())
    {
        const double ve = drawable (next->getValue());
        dv = (ve - vs) * H;
        rising = vs < ve;
        x1 = truncated (W * drawable (next->getPosition()) - s);
    }

    // A margin of s on both sides makes room for the handle. With W 400, s 16 and nodes at 0.25
    // and 0.5, x0 is 84 and the width 132, so the curve itself runs from 100 to 200.
    setBounds (x0, 0, juce::jmax (0, 2 * s + (x1 - x0)), (int)H);

    // The handle's place depends on the width just set, so this must follow setBounds(). With H
    // 100 and values 0.2 and 0.6, a middle of 0.5 puts its centre at y 40.
    const double middle = n->getCurveShape (rising, 0.5);
    handleArea = {truncated (getWidth() / 2 - s / 2.0),
                  truncated ((std::isfinite (middle) ? middle : 0.5) * dv + vs * H - s / 2.0), s, s};
    repaint();
}

void LoopSegmentGUI::buildCurvePath (juce::Path& path, float xOffset) const
{
    auto* n = node.get();
    if (n == nullptr)
        return;

    const double H = getHeight();
    const double vs = drawable (n->getValue());
    auto* next = n->getNextNode();
    const double ve = next != nullptr ? drawable (next->getValue()) : vs;
    const bool rising = ve > vs;
    const double d = (ve - vs) * H;
    // Matches the margins from updateBounds(); under another kind of parent the curve fills the
    // whole width.
    const int b = dynamic_cast<AutomationLoopGUI*> (getParentComponent()) != nullptr ? handleSize() : 0;

    auto yAt = [&] (double t)
    {
        const double shape = n->getCurveShape (rising, t);
        const double y = (std::isfinite (shape) ? shape : 0.0) * d + vs * H;
        return (float)y;
    };

    const float startX = (float)(int)(xOffset + b);
    path.startNewSubPath (startX, (float)(vs * H));

    const int w = getWidth() - 2 * b;
    // One point per pixel. Two nodes at the same position give w 0: the loop and its division are
    // skipped, and the line after it draws the vertical step.
    for (int t = 0; t < w; ++t)
        path.lineTo (startX + (float)t, yAt ((double)t / w));

    path.lineTo (startX + (float)juce::jmax (0, w), yAt (1.0));
}

void LoopSegmentGUI::paint (juce::Graphics& g)
{
    auto* n = node.get();
    if (n == nullptr || n->getLoop() == nullptr)
        return;

    const auto colour = n->isSelected() ? BriskoLook::getInstance()->accentColour : juce::Colours::white;

    juce::Path curve;
    buildCurvePath (curve, 0.0f);
    if (curve.isEmpty())
        return;

    // A copy, since the curve is stroked later without the edges down to the bottom.
    juce::Path area (curve);
    const auto end = curve.getCurrentPosition();
    area.lineTo (end.x, (float)getHeight());
    area.lineTo (curve.getBounds().getX(), (float)getHeight());
    area.closeSubPath();
    g.setColour (colour.withAlpha (0.3f));
    g.fillPath (area);

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.0f));

    if (dynamic_cast<AutomationLoopGUI*> (getParentComponent()) != nullptr)
    {
        const float diameter = 0.8f * (float)handleSize();
        const juce::Rectangle<float> circle ((float)handleArea.getX(), (float)handleArea.getY(), diameter,
                                             diameter);
        if (n->getMode() == AutomationNode::flex)
            g.fillEllipse (circle);
        else
            g.drawEllipse (circle, 1.0f);
    }
}

bool LoopSegmentGUI::hitTest (int x, int y)
{
    // Clicks beside the handle fall through to what lies beneath, which matters because
    // neighbouring segments overlap by their margins.
    return handleArea.contains (x, y);
}

void LoopSegmentGUI::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so a press that returns early also disables the drag and release that follow
    // it.
    active = false;
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    auto* parent = getParentComponent();
    if (l == nullptr || getWidth() <= 0 || getHeight() <= 0 ||
        (parent != nullptr && (parent->getWidth() <= 0 || parent->getHeight() <= 0)))
        return;

    active = true;
    lastDragY = e.y;
    // The start value for the undo step that mouseUp() adds.
    n->getCurveParameter().rememberNormalisedStart();
    selectOnMouseUp = l->getNodeSelection().addToSelectionOnMouseDown (n, e.mods);
}

void LoopSegmentGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* n = node.get();
    if (!active || n == nullptr || n->getLoop() == nullptr || getHeight() <= 0)
        return;

    auto* next = n->getNextNode();
    // Moving up 10 pixels at a height of 200 adds 0.05 when the next value is lower and takes off
    // 0.05 otherwise. Steps count from the last event, so after a limit is reached the curve
    // reacts as soon as the mouse turns back.
    const double sign = (next != nullptr && next->getValue() < n->getValue()) ? 1.0 : -1.0;
    auto& curve = n->getCurveParameter();
    const double amount = n->getCurveAmount() + (lastDragY - e.y) * sign / getHeight();
    lastDragY = e.y;
    n->setCurveAmount (juce::jlimit (curve.getMinimum(), curve.getMaximum(), amount));
}

void LoopSegmentGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (!active || l == nullptr)
        return;

    active = false;

    if (juce::roundToInt (e.getDistanceFromDragStart()) > 0)
    {
        // The drags have already changed the curve; this records them together as one step.
        // Without a history the change simply stays.
        if (auto* history = findHistory (this))
        {
            beginTransactionOn (*history, "change curve");
            n->getCurveParameter().addUndoStep (history);
        }
        return;
    }

    l->getNodeSelection().addToSelectionOnMouseUp (n, e.mods, false, selectOnMouseUp);

    if (e.mods.isPopupMenu())
    {
        auto menu = createCurveMenu();
        const int result = menuHook ? menuHook (menu)
                                    : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
        applyCurveMenuResult (result);
    }
}

juce::PopupMenu LoopSegmentGUI::createCurveMenu() const
{
    // Without a node the mode counts as hold, which has no entry here, so nothing is ticked.
    const int mode = node != nullptr ? node->getMode() : AutomationNode::hold;
    juce::PopupMenu menu;
    menu.addItem (linearId, "linear", true, mode == AutomationNode::linear);
    menu.addItem (exponentialId, "exponential", true, mode == AutomationNode::exponential);
    menu.addItem (flexId, "flex", true, mode == AutomationNode::flex);
    menu.addItem (sineId, "sine", true, mode == AutomationNode::sine);
    menu.addSeparator();
    menu.addItem (mirrorId, "mirror y");
    return menu;
}

void LoopSegmentGUI::applyCurveMenuResult (int result)
{
    auto* n = node.get();
    auto* l = n != nullptr ? n->getLoop() : nullptr;
    if (l == nullptr)
        return;

    if (result >= linearId && result <= sineId)
    {
        // The ids from linearId to sineId must run in the order of the modes, with linearId
        // standing for mode 0.
        n->setMode (result - linearId);
        return;
    }

    if (result != mirrorId)
        return;

    auto* history = findHistory (this);
    if (history != nullptr)
        beginTransactionOn (*history, "mirror y");

    // Mirrors the whole loop, not just this segment's node: a normalised 0.3 becomes 0.7. The
    // start is remembered before the change, so the undo step knows the old value.
    for (int i = l->size(); --i >= 0;)
        if (auto* other = l->getNode (i))
        {
            auto& value = other->getValueParameter();
            value.rememberNormalisedStart();
            value.setNormalisedValue (nullptr, 1.0 - value.getNormalisedValue());
            value.addUndoStep (history);
        }
}
