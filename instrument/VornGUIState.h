#pragma once

#include "Orbolib/core/XmlAble.h"

/**
    The layout of the product's main window: whether the browser column and the bus panel are
    shown, and the sizes of the browser column, the right column, the bus panel and the waveform
    view. Only host state (flags 0) carries it; it computes nothing.
*/
class VornGUIState : public XmlAble
{
    ORBO_XMLABLE (VornGUIState)

public:
    VornGUIState() = default;

    /** With flags 0: the two flags as 1 or 0, then the four sizes; nothing for other flags. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** Every attribute with the current value as its default; a non-finite size is ignored. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    bool browserVisible = true;
    double browserWidth = 350.0;
    bool bussesVisible = true;
    double bussesHeight = 200.0;
    double rightColWidth = 350.0;
    double waveViewHeight = 180.0;
};
