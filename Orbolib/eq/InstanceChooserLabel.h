#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A label that shows a choice among the registered EQ instances and opens its menu on any
    release: the menu is built in one call and, once it returned and the label still lives, acted
    on in another. Message thread only.
*/
class InstanceChooserLabel : public juce::Label, public juce::ChangeListener
{
public:
    InstanceChooserLabel();

    /** Fills the menu; empty while the model is gone. */
    virtual void buildMenu (juce::PopupMenu& menu) = 0;

    /** Acts on a result of the menu last built; 0 changes nothing. */
    virtual void applyMenu (int result) = 0;

    /** Where the menus go instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    /** Whether the model the label shows still exists. */
    virtual bool hasModel() const = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (InstanceChooserLabel)
};
