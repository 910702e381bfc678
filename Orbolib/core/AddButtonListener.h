#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class List;

/** Adds a new item to its list in the transaction "add item" of the history found from the button. */
class AddButtonListener : public juce::Button::Listener
{
public:
    explicit AddButtonListener (List& list);
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<List> list;
};
