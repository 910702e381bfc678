/*
 * Stacks a loop view over a waveform and drives both from one zoom range. The constructor wires
 * mouse and change listeners; a change from the part runs the layout again, which also renews the
 * zoom limit from the part's length and the parent's width.
 */
#include "instrument/BriskoLoopGUI.h"
#include "instrument/Sound.h"

#include "Orbolib/audiodata/AudioPart.h"
#include "Orbolib/audiodata/Loop.h"

BriskoLoopGUI::BriskoLoopGUI (AudioPart* p, Loop* l)
    : part (p)
    , loop (l)
    , waveform (p)
    , loopView (l)
{
    // A span the loop view reports is recorded in the history found from the view itself.
    if (BriskoSound::viewComponentOf == nullptr)
        BriskoSound::viewComponentOf = [] (LoopGUI* view) -> const juce::Component* { return view; };

    addAndMakeVisible (waveform);
    loopView.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (loopView);
    // The loop view lets clicks on its bare area fall through, so it hears them as a listener on
    // the waveform.
    waveform.addMouseListener (&loopView, true);

    if (p != nullptr)
        p->addChangeListener (this);

    zoomed.setMaxXZoom (horizontalExtent());
    zoomed.setMaxYZoom (1.0f);
}

BriskoLoopGUI::~BriskoLoopGUI()
{
    // Members die in reverse order, the loop view before the waveform, so the waveform must drop
    // this pointer first.
    waveform.removeMouseListener (&loopView);
    if (auto* p = part.get())
        p->removeChangeListener (this);
}

float BriskoLoopGUI::horizontalExtent() const
{
    auto* p = part.get();
    auto* parent = getParentComponent();

    // Without a frame to measure against, no zoom beyond the whole part.
    if (p == nullptr || parent == nullptr || parent->getWidth() <= 0)
        return 1.0f;

    // 48000 samples in a parent 1000 wide give 5 * 48000 / 1000 = 240.
    return (float)juce::jmax (1.0, 5.0 * p->getNumSamples() / (double)parent->getWidth());
}

void BriskoLoopGUI::resized()
{
    zoomed.setMaxXZoom (horizontalExtent());
    waveform.setBounds (getLocalBounds());
    loopView.setBounds (getLocalBounds());
}

void BriskoLoopGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
}

void BriskoLoopGUI::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void BriskoLoopGUI::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
