#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioItem;
class ListReadInterface;

/** A viewport showing the list editor of one item, which it owns; it can follow the editor's
    width or height. */
class AudioItemEditor : public juce::Viewport, public juce::ChangeListener
{
public:
    AudioItemEditor (ListReadInterface* list, bool followWidth, bool followHeight);
    ~AudioItemEditor() override;

    /** The item whose editor to show, or null. */
    virtual AudioItem* getItemToEdit() = 0;

    /** Shows the editor of the item to edit, making it only when the item changed. */
    void update();

    ListReadInterface* getList() const;
    AudioItem* getShownItem() const;
    juce::Component* getEditorComponent() const { return editorComponent.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

protected:
    juce::WeakReference<ListReadInterface> list;

private:
    class SizeWatcher;

    void editorResized();
    void layout();

    bool followWidth;
    bool followHeight;
    juce::WeakReference<AudioItem> shownItem;
    std::unique_ptr<juce::Component> editorComponent;
    std::unique_ptr<SizeWatcher> sizeWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemEditor)
};
