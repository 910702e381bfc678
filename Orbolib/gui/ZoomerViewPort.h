#pragma once

#include "Zoomed.h"
#include "Zoomer.h"
#include "ZoomerNavigator.h"

#include <array>
#include <memory>

/** A zoomer with navigator strips on the chosen sides (the top one at first). */
class ZoomerViewPort : public juce::Component, private juce::ChangeListener
{
public:
    static constexpr int top = 4, left = 1, right = 2, bottom = 8;

    ZoomerViewPort();
    ~ZoomerViewPort() override;

    /** Shows the zoomed (null none); owned ones are deleted when replaced. */
    void setZoomed (Zoomed* zoomed, bool owns);
    Zoomed* getZoomed() const { return zoomer.getZoomed(); }

    std::unique_ptr<juce::XmlElement> getStateXml() const { return zoomer.getStateXml(); }
    void setStateXml (const juce::XmlElement* state);

    /** Flags of the sides that get a navigator strip. */
    void setNavigators (int flags);

    Zoomer& getZoomer() { return zoomer; }
    /** The strip of one side flag, or null. */
    ZoomerNavigator* getNavigator (int sideFlag) const;

    void refresh();
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    static int slotOf (int sideFlag);

    std::array<std::unique_ptr<ZoomerNavigator>, 4> navigators;
    juce::WeakReference<Zoomed> listenedZoomed;
    Zoomer zoomer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerViewPort)
};
