#pragma once

#include <juce_core/juce_core.h>

/** The product version as text; written as "version" into states and presets. */
juce::String getVersionText();

/** The product version as a number (1.8). */
double getVersionNumber();

/** The build's commit id (seven hex digits), " built ", and the build time in local time. */
juce::String getBuildText();
