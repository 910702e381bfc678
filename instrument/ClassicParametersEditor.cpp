/*
 * Binds four toolbar sliders to a voice parameter set and lays them out in a single row.
 */
#include "instrument/ClassicParametersEditor.h"
#include "instrument/VoiceParameterSet.h"

#include "Orbolib/gui/BriskoLook.h"

ClassicParametersEditor::ClassicParametersEditor (VoiceParameterSet& parameters)
{
    // Targets, labels and icons are matched by index, and resized and getSlider rely on the same
    // order.
    const std::array<Parameter*, 4> targets{&parameters.getVolume(), &parameters.getPan(),
                                            &parameters.getPitch(), &parameters.getPredelay()};
    const char* labels[] = {"vol", "pan", "tun", "del"};
    const char* icons[] = {"volume", "pan", "note", "clock"};

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i] = std::make_unique<ToolbarSlider> (0, targets[i], labels[i], false);
        sliders[i]->setIcon (icons[i]);
        addAndMakeVisible (*sliders[i]);
    }
}

ClassicParametersEditor::~ClassicParametersEditor() = default;

void ClassicParametersEditor::resized()
{
    const int r = BriskoLook::getInstance()->rowHeight;
    // At width 403 with four children, b is 100; the last slider takes the remaining 103, so
    // rounding leaves no gap.
    const int b = getWidth() / juce::jmax (1, getNumChildComponents());

    sliders[0]->setBounds (0, 0, b, r);
    sliders[1]->setBounds (b, 0, b, r);
    sliders[2]->setBounds (2 * b, 0, b, r);

    if (sliders[3]->isVisible())
        sliders[3]->setBounds (3 * b, 0, getWidth() - 3 * b, r);
}
