#include "WidgetKit.h"

#include "ParameterSlider.h"
#include "QuickEditorFloatingWindow.h"

static juce::Component* createParameterSlider (Parameter& p)
{
    return new ParameterSlider (1, &p, {}, false);
}

void WidgetKit::install()
{
    QuickEditorFloatingWindow::install();
    Parameter::setComponentFactory (createParameterSlider);
}
