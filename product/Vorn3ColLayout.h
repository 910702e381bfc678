#pragma once

#include "Orbolib/gui/SimpleStrecher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ListAndEditor;
class VornStandalone;

/**
    The product's main component: the browser panel, a middle column with the context editor over
    the pad grid, and a right column with the selected pad's editor over the mixer busses. The
    browser column and the busses follow the product's visibility flags through its change
    messages; row sizes are kept in the product's UI state. The product is held weakly. Message
    thread only.
*/
class Vorn3ColLayout : public SimpleStrecher, public juce::ChangeListener
{
public:
    explicit Vorn3ColLayout (VornStandalone& product);
    ~Vorn3ColLayout() override;

    /** Shows or hides the browser column and the busses as the product says. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void resized() override;

    /** After the saved layout is restored, the product's flags hold over the visibility it restored. */
    void parentHierarchyChanged() override;

    juce::Component* getBrowserPanel() const { return browser.getComponent(); }
    SimpleStrecher* getMiddleColumn() const { return middle.getComponent(); }
    SimpleStrecher* getRightColumn() const { return right.getComponent(); }
    ListAndEditor* getBusses() const;
    juce::Component* getContextEditor() const { return contextEditor.getComponent(); }
    juce::Component* getPadGridView() const { return padGridView.getComponent(); }
    juce::Component* getPadEditor() const { return padEditor.getComponent(); }
    juce::ResizableBorderComponent& getBorder() { return *border; }
    VornStandalone* getProduct() const;

    /** The browser column's width: the panel's minimum width, taken once at construction. */
    int getBrowserWidth() const { return browserWidth; }

private:
    juce::WeakReference<VornStandalone> product;
    juce::Component::SafePointer<juce::Component> browser;
    juce::Component::SafePointer<SimpleStrecher> middle;
    juce::Component::SafePointer<SimpleStrecher> right;
    juce::Component::SafePointer<ListAndEditor> busses;
    juce::Component::SafePointer<juce::Component> contextEditor;
    juce::Component::SafePointer<juce::Component> padGridView;
    juce::Component::SafePointer<juce::Component> padEditor;
    std::unique_ptr<juce::ResizableBorderComponent> border;
    int browserWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vorn3ColLayout)
};
