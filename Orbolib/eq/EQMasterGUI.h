#pragma once

#include "Orbolib/analyser/FreqPane.h"
#include "Orbolib/gui/UIStateComponentManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EQBandFills;
class EQBandGraph;
class EQBandGraphDotPane;
class EQScene;
class EQScenes;
class GritComp;

/** The curves of the curve-selected instances, the edited bands' fills and the selection pane
    ("EQGraph"). Rebuilt only when the shown references change. Message thread only. */
class EQGraphicEditors : public juce::Component,
                         public juce::ChangeListener,
                         public juce::SettableTooltipClient
{
public:
    explicit EQGraphicEditors (EQScenes* instance);
    ~EQGraphicEditors() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    int getNumCurves() const { return curves.size(); }
    EQBandGraph* getCurve (int index) const { return curves[index]; }
    EQBandFills* getFills() const { return fills.get(); }
    EQBandGraphDotPane* getSelectionPane() const { return selectionPane.get(); }

private:
    juce::WeakReference<EQScenes> instance;
    UIStateComponentManager stateManager{*this};
    juce::OwnedArray<EQBandGraph> curves;
    std::unique_ptr<EQBandFills> fills;
    std::unique_ptr<EQBandGraphDotPane> selectionPane;
    juce::Array<void*> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphicEditors)
};

/** The analyser graphs of the analyser-selected references ("Analyser"); a release anywhere over
    them asks for a peak reset. Message thread only. */
class EQAnalysers : public juce::Component, public juce::ChangeListener
{
public:
    explicit EQAnalysers (EQScenes* instance);
    ~EQAnalysers() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<EQScenes> instance;
    UIStateComponentManager stateManager{*this};
    juce::OwnedArray<juce::Component> graphs;
    juce::Array<void*> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQAnalysers)
};

/** The graph row: the grid in the scene's mapping, the analysers and the graphic editors over
    one rectangle, framed in the edited instance's colour while a reference is selected. */
class EQMasterGUI : public juce::Component, public juce::ChangeListener, public juce::SettableTooltipClient
{
public:
    explicit EQMasterGUI (EQScenes* instance);
    ~EQMasterGUI() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    GritComp* getGrid() const { return grid.get(); }
    EQAnalysers* getAnalysers() const { return analysers.get(); }
    EQGraphicEditors* getEditors() const { return editors.get(); }

private:
    /** The scene's mapping as the grid reads it. */
    struct ScenePane : public FreqPane, public juce::ChangeListener
    {
        explicit ScenePane (EQScene* scene);
        ~ScenePane() override;
        double getMaxFrequency() const override;
        double getGainRange() const override;
        double getFrequencyRatio() const override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { sendChangeMessage(); }
        juce::WeakReference<EQScene> scene;
    };

    juce::WeakReference<EQScenes> instance;
    std::unique_ptr<ScenePane> pane;
    std::unique_ptr<GritComp> grid;
    std::unique_ptr<EQAnalysers> analysers;
    std::unique_ptr<EQGraphicEditors> editors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQMasterGUI)
};
