#pragma once

#include "Orbolib/core/EditLocker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EQSceneBand;

/**
    Runs an edit of a band as performInstanceEdit does for the band's instance: a band of the
    editor's own instance (the EQ editor above the view, or any band outside an EQ editor) under
    the lock found from the view and then its instance's locks, another instance's band only under
    that instance's locks. Message thread.
*/
void performBandEdit (EQSceneBand* band, const juce::Component* view, const std::function<void()>& edit);

/** A locker for the band's controls: performBandEdit while the band lives; once it is gone its
    edits change nothing. */
EditLocker bandEditLocker (EQSceneBand& band, const juce::Component* view);
