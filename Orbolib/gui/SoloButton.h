#pragma once

#include "MuteSoloItemButton.h"

/** Toggles an item's soloed flag and follows it; solo changes are never undo steps. */
class SoloButton : public MuteSoloItemButton
{
public:
    /** Without an item the button stays inactive. */
    explicit SoloButton (MuteSoloItem* item);

private:
    void refresh() override;
    void toggle (MuteSoloItem& item) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoloButton)
};
