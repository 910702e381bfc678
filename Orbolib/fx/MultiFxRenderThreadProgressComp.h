#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MultiFxRenderThread;

/**
    The bar of a sound's render progress: filled along its longer side to the rendered fraction.
    It holds the thread weakly and repaints on the thread's change messages; once the thread is
    gone it draws nothing. Message thread only.
*/
class MultiFxRenderThreadProgressComp : public juce::Component, public juce::ChangeListener
{
public:
    explicit MultiFxRenderThreadProgressComp (MultiFxRenderThread* thread);
    ~MultiFxRenderThreadProgressComp() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;

    /** The filled area at the thread's progress now; empty without a thread. */
    juce::Rectangle<int> getFilledArea() const;

private:
    juce::WeakReference<MultiFxRenderThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxRenderThreadProgressComp)
};
