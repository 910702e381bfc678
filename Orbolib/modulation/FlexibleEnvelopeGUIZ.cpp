/*
 * Builds the envelope editor: a preset bar on top and, in the stretcher below it, the segment list
 * and a viewport that works on the curve editor's zoom object. List and viewport are watched
 * through safe pointers, so their getters return null once the components are deleted.
 */
#include "FlexibleEnvelopeGUIZ.h"
#include "EnvelopeSegmentModulationsGUI.h"
#include "FlexibleEnvelope.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/ZoomerViewPort.h"

FlexibleEnvelopeGUIZ::FlexibleEnvelopeGUIZ (FlexibleEnvelope& env)
    : presetBar (std::make_unique<PresetListGUI> (env.getPresets()))
    , curve (env)
    , strecher (std::make_unique<SimpleStrecher> (false, false))
{
    auto* list = new EnvelopeSegmentModulationsGUI (env);
    auto* port = new ZoomerViewPort();
    segmentList = list;
    viewPort = port;
    port->setZoomed (&curve.getZoomed(), false);

    addAndMakeVisible (*presetBar);

    strecher->setComponentID ("Envelope");
    strecher->addRow (list, false, true, -0.2, -0.8, 120.0);
    strecher->addRow (port, false, true, -0.2, -0.8, -0.8);
    addAndMakeVisible (*strecher);

    // Comes last, because setSize calls resized at once and that lays out the bar and the filled
    // stretcher.
    setSize (500, 200);
}

FlexibleEnvelopeGUIZ::~FlexibleEnvelopeGUIZ()
{
    // The viewport must not hold the curve editor's zoom when either goes.
    if (auto* port = viewPort.getComponent())
        port->setZoomed (nullptr, false);
    strecher.reset();
}

EnvelopeSegmentModulationsGUI* FlexibleEnvelopeGUIZ::getSegmentList() const
{
    return segmentList.getComponent();
}

ZoomerViewPort* FlexibleEnvelopeGUIZ::getViewPort() const
{
    return viewPort.getComponent();
}

void FlexibleEnvelopeGUIZ::resized()
{
    const int bar = BriskoLook::getInstance()->rowHeight;
    presetBar->setBounds (0, 0, getWidth(), bar);
    // An editor lower than the bar gives the stretcher a height of 0, not a negative one.
    strecher->setBounds (0, bar, getWidth(), juce::jmax (0, getHeight() - bar));
}
