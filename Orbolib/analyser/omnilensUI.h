#pragma once

#include "AnalyserSetupGUI.h"
#include "AnalyzerReferencesGUI.h"
#include "AnalyzerReferencesGraph.h"
#include "GritComp.h"

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/gui/ImageComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class omnilens;
class omnilensIO;

/**
    The view of one tap: the instance's name and the settings panel along the top, the tap's
    reference rows in a column at the right, and below them the grid with the background picture
    and the referenced spectra. The grid keeps the column free once the tap has two references or
    more. Holds the tap weakly. Message thread only.
*/
class omnilensUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit omnilensUI (omnilens& tap);
    ~omnilensUI() override;

    omnilens* getTap() const;

    /** The width of a references column: four rows' heights. */
    static int getColumnWidth();

    AnalyserSetupGUI& getSetup() { return *setup; }
    AnalyzerReferencesGUI& getReferencesGUI() { return *referencesGUI; }
    AnalyzerReferencesGraph& getGraph() { return *graph; }
    GritComp& getGrid() { return *grid; }
    ImageComp& getBackground() { return *background; }
    juce::Label& getNameLabel() { return *nameLabel; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    /** The grid, the background picture and the graphs share the area. */
    virtual void placeGrid (juce::Rectangle<int> area);

    /** Whether the references of a tap need their column kept free (two or more). */
    static bool needsColumn (const AnalyzerReferencesGUI& column);

private:
    juce::WeakReference<omnilens> tap;
    juce::WeakReference<AnalyserReferences> listened;
    std::unique_ptr<juce::ResizableBorderComponent> border;
    std::unique_ptr<ImageComp> background;
    std::unique_ptr<GritComp> grid;
    std::unique_ptr<AnalyserSetupGUI> setup;
    std::unique_ptr<AnalyzerReferencesGUI> referencesGUI;
    std::unique_ptr<AnalyzerReferencesGraph> graph;
    std::unique_ptr<NamableObjectLabel> nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (omnilensUI)
};

/**
    The view of the pair of taps, built on the "post" tap: the "pre" references in a column at
    the left, the "post" ones at the right, the settings panel between them and the grid below,
    between the columns that need to be kept free.
*/
class omnilensIOUI : public omnilensUI
{
public:
    explicit omnilensIOUI (omnilensIO& pair);
    ~omnilensIOUI() override;

    omnilensIO* getPair() const;

    AnalyzerReferencesGUI& getPreReferencesGUI() { return *preReferencesGUI; }
    AnalyzerReferencesGraph& getPreGraph() { return *preGraph; }

    void resized() override;

protected:
    void placeGrid (juce::Rectangle<int> area) override;

private:
    juce::WeakReference<omnilensIO> pair;
    juce::WeakReference<AnalyserReferences> preListened;
    std::unique_ptr<AnalyzerReferencesGUI> preReferencesGUI;
    std::unique_ptr<AnalyzerReferencesGraph> preGraph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (omnilensIOUI)
};
