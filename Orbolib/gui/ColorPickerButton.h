#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class ColorListener;
class ColoredObject;
class ColorableObject;

/** A colour swatch of a coloured object; a right click opens a colour selector whose picks reach
    every live target. The swatch follows the object's changes. Message thread only. */
class ColorPickerButton : public juce::Component,
                          public juce::ChangeListener,
                          public juce::SettableTooltipClient
{
public:
    explicit ColorPickerButton (ColorableObject& colouredObject);
    ~ColorPickerButton() override;

    /** Adds a target of the picked colours once; it may go away at any time. */
    void addColoredObject (ColorListener* target);

    /** The selector popup: one custom item, id 1, holding the selector at 300 x 300. */
    juce::PopupMenu createMenu();

    /** Shows the menu at the button and answers the chosen id; tests override it. */
    virtual int showMenu (juce::PopupMenu& menu);

    juce::ColourSelector& getSelector() { return selector; }

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::ChangeBroadcaster* liveObjectBroadcaster() const;

    juce::ColourSelector selector;
    juce::Array<juce::WeakReference<ColorListener>> targets;
    juce::WeakReference<ColoredObject> colouredObject;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPickerButton)
};
