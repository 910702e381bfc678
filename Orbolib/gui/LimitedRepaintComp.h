#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A meter-like component repainted by the one shared, slow timer: at most every
    repaintInterval ticks of 41 ms, and only when it needs or asked for it. */
class LimitedRepaintComp : public juce::Component
{
public:
    LimitedRepaintComp();
    ~LimitedRepaintComp() override;

    /** Called right before the timer repaints the component. */
    virtual void prepareRepaint() {}

    /** Looked at on every n-th tick; values below 1 count as 1. */
    void setRepaintInterval (int ticks) { repaintInterval = juce::jmax (1, ticks); }
    int getRepaintInterval() const { return repaintInterval; }

    /** Asks for the next suitable tick's repaint. */
    void requestRepaint() { repaintRequested = true; }

protected:
    friend class LimitedRepaintTimer;

    int repaintInterval = 1;
    bool needsRepaint = true;
    bool repaintRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimitedRepaintComp)
};

/** The process-wide 41 ms timer of the limited-repaint components. */
class LimitedRepaintTimer : public juce::Timer,
                            public juce::Array<LimitedRepaintComp*>,
                            public juce::DeletedAtShutdown
{
public:
    static constexpr int periodMs = 41;

    ~LimitedRepaintTimer() override;

    /** One tick: repaints the registered components whose turn it is and that want it. */
    void timerCallback() override;

    /** The instance when it exists, never creating it (components going after shutdown). */
    static LimitedRepaintTimer* getIfExists();

    juce::CriticalSection lock;
    int tick = 0;

private:
    friend LimitedRepaintTimer& getLimitedRepaintTimer();
    LimitedRepaintTimer() = default;
};

/** The shared timer, created and started on the first call. */
LimitedRepaintTimer& getLimitedRepaintTimer();
