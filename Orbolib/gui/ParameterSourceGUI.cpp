/*
 * Turns a weakly held source's parameters into stacked sliders, at construction and on each
 * rebuild.
 */
#include "ParameterSourceGUI.h"

ParameterSourceGUI::ParameterSourceGUI (ParameterSource& s)
    : source (&s)
{
    rebuild();
}

ParameterSourceGUI::~ParameterSourceGUI() = default;

void ParameterSourceGUI::rebuild()
{
    rows.clear();

    if (auto* s = source.get())
        for (int i = s->getNumParameters(); --i >= 0;)
            if (auto* p = s->getParameter (i))
                addAndMakeVisible (rows.add (new ToolbarSlider (0, p, {}, false)));

    // A rebuild leaves the component's size alone, so new rows get bounds only here.
    resized();
}

void ParameterSourceGUI::resized()
{
    if (rows.isEmpty())
        return;

    // Rounds down: 100 pixels over 3 rows gives 33 each, leaving 1 at the bottom.
    const auto rowHeight = getHeight() / rows.size();
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}
