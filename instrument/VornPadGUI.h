#pragma once

#include "instrument/PadGUI.h"

#include "Orbolib/gui/BevelOverlayComp.h"

#include <array>
#include <memory>

class ParameterSlider;
class VornPad;

/**
    The tile of a product pad: the plain tile with volume, pan, tune and predelay sliders in its
    bottom row (driving the same parameter of every selected pad together), the pad menu on a
    popup click (learn the key, clear the selected pads, route them to a bus), and drops that
    always concern the whole pad. Message thread only.
*/
class VornPadGUI : public PadGUI
{
public:
    explicit VornPadGUI (VornPad& pad);
    ~VornPadGUI() override;

    enum MenuIds
    {
        learnId = 2,
        clearId = 6,
        outputBaseId = 1000
    };

    /** The pad menu: "learn pad key", "clear selected pads" and the sub-menu "output". */
    void fillPadMenu (juce::PopupMenu& menu);

    /** Acts on a result of fillPadMenu; nothing once the pad is gone or for a dismissed menu. */
    void padMenuResult (int result);

    VornPad* getVornPad() const { return vornPad.get(); }

    /** Volume, pan, tune, predelay. */
    ParameterSlider* getSlider (int index) const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The pad handles its drops itself: it takes the locks around its changes, after its menus.
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

protected:
    /** A pad preset loads into the pad rather than replacing it. */
    bool refusesDrop (TallmarkTreeItemDragAndDropComponent& payload) override;

private:
    void bindSliders();

    juce::WeakReference<VornPad> vornPad;
    std::array<std::unique_ptr<juce::Component>, 4> sliders;
    BevelOverlayComp overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPadGUI)
};
