#pragma once

#include "FreqPane.h"

#include "Orbolib/core/HelpRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The frequency and level grid under analyser and EQ curves, drawn from a frequency pane. It is
    buffered to an image and redrawn only when the pane broadcasts a change, the contrast changes
    or the size changes. A pane that is gone leaves it blank. Message thread only.
*/
class GritComp : public juce::Component, public juce::ChangeListener, public HelpCompSource
{
public:
    /** The live label of the hover help: the frequency under the mouse on the grid. */
    class InfoBar : public juce::Label
    {
    public:
        explicit InfoBar (GritComp& grid);
        ~InfoBar() override;

        void mouseMove (const juce::MouseEvent& e) override;

    private:
        juce::Component::SafePointer<GritComp> grid;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBar)
    };

    explicit GritComp (FreqPane* pane);
    ~GritComp() override;

    /** Alpha of the lines and labels, limited to 0 .. 1. */
    void setContrast (double contrast);
    double getContrast() const { return contrast; }

    FreqPane* getPane() const { return pane.get(); }

    /**
        f = F · r^(x / W) / r for the pane's top frequency F and ratio r; 0 while F, W or r does
        not allow it.
    */
    double frequencyAt (double x) const;

    /** A frequency as a stream writes a double by default (six significant digits) + "hz". */
    static juce::String frequencyText (double frequency);

    /** The hover help (the info bar) shows after the renderer's delay while the mouse is over the grid. */
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::Component* createHelpComponent() override;

private:
    void paintFrequencyLines (juce::Graphics& g, const FreqPane& p);
    void paintLevelLines (juce::Graphics& g, const FreqPane& p);

    juce::WeakReference<FreqPane> pane;
    double contrast = 0.2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GritComp)
};
