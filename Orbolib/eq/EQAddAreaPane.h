#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EQScene;
class EQScenes;

/**
    The graph's add area: a double-click adds a band whose type depends on where it lands (the
    edges and strips choose shelves, passes and notches; the centre leaves it open). Buffered;
    each area lights while the mouse is over it. Message thread only.
*/
class EQAddAreaPane : public juce::Component
{
public:
    /** One of the seven areas. */
    class AreaComp : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    EQAddAreaPane (EQScene* scene, EQScenes* editorInstance);

    void resized() override;

    /** "add band": the band at the click, put in the editor's band selection by the event's
        modifiers. Left button only. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The band type the event's position and Alt ask for, or -1. */
    int classifyPosition (const juce::MouseEvent& e) const;

    /** The same for a point of the pane. */
    int classifyPoint (juce::Point<int> point, bool alt) const;

    AreaComp& getArea (int index) { return areas[index]; }

    enum Area
    {
        leftTop,
        leftBottom,
        topStrip,
        centre,
        bottomStrip,
        rightTop,
        rightBottom,
        numAreas
    };

private:
    AreaComp areas[numAreas];
    juce::WeakReference<EQScene> scene;
    juce::WeakReference<EQScenes> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQAddAreaPane)
};
