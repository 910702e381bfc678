#pragma once

#include "Orbolib/core/EditLocker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EQSceneBand;

/**
    Runs an edit of a band under the locks of the instance that owns it (another plug-in's
    instance has its own audio thread, which the lock found from the view does not guard); a band
    without an instance changes under the lock found from the view. Message thread.
*/
void performBandEdit (EQSceneBand* band, const juce::Component* view, const std::function<void()>& edit);

/** A locker for the band's controls: performBandEdit while the band lives; once it is gone its
    edits change nothing. */
EditLocker bandEditLocker (EQSceneBand& band, const juce::Component* view);
