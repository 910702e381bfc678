#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class List;

/** Clears its list in the transaction "clear list" of the history found from the button. */
class ClearButtonListener : public juce::Button::Listener
{
public:
    explicit ClearButtonListener (List& list);
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<List> list;
};
