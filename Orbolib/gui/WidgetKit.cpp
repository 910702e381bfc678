/*
 * Hands the model classes plain functions that build their widgets, so the model can create a
 * widget through a stored function without naming its class. Each function returns a newly
 * allocated component and keeps no pointer to it, so deleting it falls to the receiving side.
 */
#include "WidgetKit.h"

#include "ModulationConnectionGUI.h"
#include "ModulationSourceGUI.h"
#include "AudioItemComp.h"
#include "ParameterSlider.h"
#include "QuickEditorFloatingWindow.h"

#include "Orbolib/core/ModulationSource.h"

static juce::Component* createParameterSlider (Parameter& p)
{
    return new ParameterSlider (1, &p, {}, false);
}

static juce::Component* createItemRow (AudioItem& item)
{
    return new AudioItemComp (item);
}

static juce::Component* createSourceRow (ModulationSource& source)
{
    return new ModulationSourceGUI (source);
}

static juce::Component* createConnectionRow (ModulationConnection& connection)
{
    return new ModulationConnectionGUI (&connection);
}

void WidgetKit::install()
{
    QuickEditorFloatingWindow::install();
    Parameter::setComponentFactory (createParameterSlider);
    AudioItem::setComponentFactory (createItemRow);
    ModulationSource::setGUIFactory (createSourceRow);
    ModulationConnection::setGUIFactory (createConnectionRow);
}
