#pragma once

#include "MeterGUI.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

class Bus;

/**
    The narrow tile of one mixer bus: name, meter with the volume slider in front of it, pan, the
    chain's fx switch, mute, solo and the output pair. Unselected tiles are dimmed, a highlighted
    bus (a send to it under the pointer) is lit. A popup click
    offers "delete" while the bus may be removed; a popup click that starts on a slider or a
    button is left to that child. The fx switch and "delete" take the processing lock found from
    the tile, around the change only. Holds the bus weakly. Message thread only.
*/
class BusGUI : public AudioItemComp
{
public:
    explicit BusGUI (Bus& bus);
    ~BusGUI() override;

    enum MenuIds
    {
        deleteId = 1
    };

    /** "delete", only while the bus may be removed (not locked, the list above its minimum). */
    juce::PopupMenu createBusMenu();

    /** Acts on a chosen id in the history above the tile; 0 and unknown ids do nothing. */
    void busMenuResult (int id);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Bus* getBus() const { return bus.get(); }
    ToolbarSlider& getOutSlider() { return outSlider; }
    IconButton& getFxButton() { return fxButton; }
    MeterGUI& getMeterView() { return meterView; }
    ToolbarSlider& getVolumeSlider() { return volumeSlider; }
    ToolbarSlider& getPanSlider() { return panSlider; }

private:
    bool mayDelete() const;

    juce::WeakReference<Bus> bus;
    ToolbarSlider outSlider;
    IconButton fxButton{"power", "fx"};
    BevelOverlayComp overlay;
    MeterGUI meterView;
    ToolbarSlider volumeSlider;
    ToolbarSlider panSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusGUI)
};
