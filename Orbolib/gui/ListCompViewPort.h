#pragma once

#include "ListComp.h"
#include "ViewPort.h"

/** A ListComp in the kit's scrolling viewport that keeps the selected rows in view. */
class ListCompViewPort : public ViewPort, public juce::ChangeListener
{
public:
    /** Requires a reader. */
    ListCompViewPort (ListReadInterface& reader, int orientation);
    ~ListCompViewPort() override;

    ListComp* getListComp() const;

    /** Scrolls just far enough to show the selection's end, or its start when it is longer
        than the view. */
    void scrollToSelection();

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Component::SafePointer<ListComp> listComp;
    juce::WeakReference<ListReadInterface> list;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListCompViewPort)
};
