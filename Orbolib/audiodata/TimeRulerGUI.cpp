/*
 * Draws the ruler from the sequence's length in beats and seconds, and toggles its snapping from a
 * popup menu. The sequence is held weakly, so painting and clicks do nothing once it is gone. Its
 * change messages trigger a repaint, which also refreshes the buffered image.
 */
#include "TimeRulerGUI.h"

#include <cmath>

std::function<int (juce::PopupMenu&)> TimeRulerGUI::menuHook;

TimeRulerGUI::TimeRulerGUI (Sequence* sequenceToShow)
    : sequence (sequenceToShow)
{
    if (sequenceToShow != nullptr)
        sequenceToShow->addChangeListener (this);

    setBufferedToImage (true);
}

TimeRulerGUI::~TimeRulerGUI()
{
    if (auto* s = sequence.get())
        s->removeChangeListener (this);
}

void TimeRulerGUI::paint (juce::Graphics& g)
{
    auto* s = sequence.get();

    if (s == nullptr)
        return;

    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().getHeight() * 0.7f);

    const auto beats = (float) s->getLength();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto maxLines = w * 0.1f;

    // A length that is not above 0 would never let the finer levels reach their limit.
    if (! std::isfinite (beats) || beats <= 0.0f || beats >= maxLines)
        return;

    const auto totalSeconds = (float) s->getLengthInSeconds();
    const auto labelHeight = (int) (0.8f * h);

    int level = 1;

    for (auto lines = beats; lines < maxLines; lines *= 4.0f, ++level)
    {
        const auto spacing = w / lines;
        const auto top = (1.0f - 1.0f / (float) level) * h;

        for (int i = 0; (float) i < lines; ++i)
        {
            const auto x = (float) i * spacing;
            g.drawVerticalLine ((int) x, top, h);

            // The time is proportional to x: if those 800 pixels last 4 seconds, the line at 200
            // is labelled 1.0.
            if (level == 1 && std::isfinite (totalSeconds))
                g.drawText (juce::String (x / w * totalSeconds, 1), (int) x + 2, 1, 20, labelHeight,
                            juce::Justification::left, true);
        }
    }
}

juce::PopupMenu TimeRulerGUI::createMenu() const
{
    juce::PopupMenu menu;
    auto* s = sequence.get();
    menu.addItem (snapId, "snap", true, s != nullptr && s->isSnapping());
    return menu;
}

void TimeRulerGUI::menuItemChosen (int id)
{
    if (auto* s = sequence.get(); s != nullptr && id == snapId)
        s->setSnapping (! s->isSnapping());
}

void TimeRulerGUI::mouseUp (const juce::MouseEvent& e)
{
    // In mouseUp the modifiers still include the button being released, so this test recognises a
    // left click.
    if (! e.mods.isLeftButtonDown() || sequence == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto menu = createMenu();
    const auto id = menuHook ? menuHook (menu) : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));

    // The sequence may have gone while the menu was open.
    menuItemChosen (id);
}
