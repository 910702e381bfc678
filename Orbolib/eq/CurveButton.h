#pragma once

#include "EQReferenceButton.h"

/**
    A reference row's curve button ("viewCurve"): switches the reference in the owner's curve
    selection; its menu holds "follow selection" and, for the own instance, the visible curve
    channels.
*/
class CurveButton : public EQReferenceButton
{
public:
    explicit CurveButton (EQScenesInstanceReference* reference);

    void buildMenu (EQComponentMenu& menu) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveButton)
};
