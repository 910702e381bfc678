#pragma once

#include "SimpleStrecher.h"

class AudioItemListEditorComp;
class ListCompViewPort;
class ListReadInterface;

/** A list view and the editor of its selected item in two stretchable rows. Side by side, the
    editor hides while nothing is selected. */
class ListAndEditor : public juce::ChangeListener, public SimpleStrecher
{
public:
    /** Requires a list. */
    ListAndEditor (ListReadInterface& list, bool vertical);
    ~ListAndEditor() override;

    /** Sets the ids that key the saved row sizes: id, id + ".Editor" and id + ".List". */
    void setLayoutId (const juce::String& id);

    ListCompViewPort* getListView() const { return listView.getComponent(); }
    AudioItemListEditorComp* getEditor() const { return editor.getComponent(); }
    bool hidesEmptyEditor() const { return hideEmptyEditor; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::WeakReference<ListReadInterface> list;
    juce::Component::SafePointer<ListCompViewPort> listView;
    juce::Component::SafePointer<AudioItemListEditorComp> editor;
    bool hideEmptyEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListAndEditor)
};
