#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class omnilens;
class omnilensIO;

// Stand-ins until the widget kit brings the tap views: they hold their model weakly.

/** The view of one tap. */
class omnilensUI : public juce::Component
{
public:
    explicit omnilensUI (omnilens& tap);
    omnilens* getTap() const;

private:
    juce::WeakReference<omnilens> tap;
};

/** The view of the pair of taps, built on the "post" tap. */
class omnilensIOUI : public omnilensUI
{
public:
    explicit omnilensIOUI (omnilensIO& pair);
    omnilensIO* getPair() const;

private:
    juce::WeakReference<omnilensIO> pair;
};
