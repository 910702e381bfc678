#pragma once

#include "EQSceneWatcher.h"

#include "Orbolib/core/ColorListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EQBandGraphDotPane;
class EQScene;
class EQSceneBand;
class EQScenes;

/**
    The handle of one band on the EQ graph, at the band's frequency and gain: its shape tells the
    kind, its icon the type, a dashed drawing the dynamics. Dragging moves it and every other
    selected band, Alt or the middle button auditions it while held, the wheel changes Q, a
    double-click removes it and a popup click opens the band menu. Message thread only; every
    edit runs under the locks of the edited band's instance, around the change only.
*/
class EQBandGUIGraphic : public juce::Component,
                         public juce::ChangeListener,
                         public ColorListener,
                         public juce::SettableTooltipClient
{
public:
    EQBandGUIGraphic (EQSceneBand* band, EQBandGraphDotPane* pane, EQScenes* editorInstance);

    /** A gesture still running ends its audition as its release would. */
    ~EQBandGUIGraphic() override;

    EQSceneBand* getBand() const;

    /** Centres the handle on the band's point of the parent. */
    void updatePosition();

    /** The side: 30 px times the editor instance's "dotScale". */
    int getSide() const;

    //==============================================================================
    /** The band menu (remove, duplicate, mirror, enabled, types, kinds, channels, move to, copy to);
        remembers the instances it lists for applyBandMenu. */
    void buildBandMenu (juce::PopupMenu& menu);

    /** Acts on a result of the last built menu; 0, a gone band or a gone listed instance change nothing. */
    void applyBandMenu (int result);

    /** Where the band menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void parentSizeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void colourChanged (juce::Colour newColour) override;

private:
    EQScene* getScene() const;
    EQScenes* getBandInstance() const;
    bool isSelected() const;
    bool receivedItself (const juce::MouseEvent& e) const { return e.originalComponent == this; }
    juce::Path createShape() const;

    /** The edit under the band's instance's locks (see performInstanceEdit). */
    void edit (const std::function<void()>& change) const;

    /** The other handles of the pane, last first, whose band passes the test. */
    template <typename Test>
    void forEachOtherHandle (Test&& test, const std::function<void (EQBandGUIGraphic&)>& act);

    struct AuditionParts
    {
        EQSceneBand* band;
        EQScene* scene;
        EQScenes* owner;
        bool valid, legacy;
    };
    AuditionParts auditionParts() const;

    void auditionPress (bool keysHeld);
    void auditionDrag (bool keysHeld, double gainBefore, double frequencyBefore);
    void auditionRelease();
    /** Ends the auditions of the handles pressed along that no release reached. */
    void endAlongAuditions();

    juce::WeakReference<EQScenes> editorInstance;
    juce::WeakReference<EQSceneBand> band;
    juce::WeakReference<EQScene> scene;
    juce::Component::SafePointer<EQBandGraphDotPane> pane;
    std::unique_ptr<EQSceneWatcher> watcher;

    // Press state
    int pressCentreX = 0, pressCentreY = 0;
    int typeAtPress = 0;
    double sceneGainAtPress = 0.0;
    double qAtPress = 0.0;
    bool gestureRunning = false;
    juce::Array<juce::WeakReference<EQSceneBand>> draggedAlong;

    // The instances the last band menu listed, by registry index.
    juce::Array<juce::WeakReference<EQScenes>> listedInstances;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGUIGraphic)
};
