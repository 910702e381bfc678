#pragma once

#include "Receives.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/UIControllButton.h"

class Bus;
class MultiFxChainUI;

/**
    The editor of the selected bus: its name and an eye button that shows and hides the strip of
    the sends reaching the bus, above the bus's chain row ("busFX"), the two in stretchable rows.
    Holds the bus weakly. Message thread only.
*/
class BusEditor : public AudioItemComp
{
public:
    explicit BusEditor (Bus& bus);
    ~BusEditor() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    Bus* getBus() const { return bus.get(); }
    Receives* getReceives() const { return receives.getComponent(); }
    MultiFxChainUI* getChainRow() const;
    UIControllButton& getEyeButton() { return eyeButton; }
    SimpleStrecher& getStrecher() { return strecher; }

private:
    juce::WeakReference<Bus> bus;
    juce::Component::SafePointer<Receives> receives;
    juce::Component::SafePointer<MultiFxChainUI> chainRow;
    UIControllButton eyeButton;
    SimpleStrecher strecher{true, false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusEditor)
};
