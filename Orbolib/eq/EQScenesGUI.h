#pragma once

#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/SimpleStrecher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EQMasterGUI;
class EQScenes;
class ListCompViewPort;
class PresetListGUI;
class ReferenceGUI;
class SearchBox;
class ToolbarSlider;

/** Shows the band list of the edited instance; nothing while there is none. Message thread. */
class BandListHolder : public juce::Component, public juce::ChangeListener
{
public:
    explicit BandListHolder (EQScenes* instance);
    ~BandListHolder() override;

    /** Rebuilds the content for the edited instance. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    juce::Component* getContent() const { return content.get(); }

protected:
    /** The content shown for the edited bands. */
    virtual juce::Component* createContent (EQScenes& instance);

    juce::WeakReference<EQScenes> instance;
    std::unique_ptr<juce::Component> content;
};

/** Shows the editor of the selected edited band, or the "nothing selected" placeholder. */
class EditorHolder : public BandListHolder
{
public:
    explicit EditorHolder (EQScenes* instance);

protected:
    juce::Component* createContent (EQScenes& instance) override;
};

/** The references row: clear, filter box, reference group, mix presets and the reference rows. */
class ReferencesPane : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener
{
public:
    explicit ReferencesPane (EQScenes* instance);
    ~ReferencesPane() override;

    void resized() override;

    /** "clear mix": every resolving instance's bands go, each instance under its own locks. */
    void buttonClicked (juce::Button* button) override;

    /** Typing drives the reference list's filter while the instance lives. */
    void textEditorTextChanged (juce::TextEditor& editor) override;

    IconButton& getClearButton() { return clearButton; }
    ToolbarSlider* getGroupSlider() const { return groupSlider.get(); }
    ListCompViewPort* getViewport() const { return viewport.get(); }
    PresetListGUI* getPresetBar() const { return presetBar.get(); }
    SearchBox& getSearchBox() { return *searchBox; }

private:
    IconButton clearButton{"clear"};
    std::unique_ptr<ToolbarSlider> groupSlider;
    std::unique_ptr<ListCompViewPort> viewport;
    std::unique_ptr<PresetListGUI> presetBar;
    std::unique_ptr<SearchBox> searchBox;
    juce::WeakReference<EQScenes> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencesPane)
};

/**
    The editor of one EQ instance: its own reference row, the selected band's editor, the graph,
    the references and the band list, stacked; sizes and visibility kept in the UI state under
    "EQMainLayout". Everything is reached through the instance, held weakly. Message thread.
*/
class EQScenesGUI : public juce::ChangeListener, public SimpleStrecher
{
public:
    explicit EQScenesGUI (EQScenes* instance);
    ~EQScenesGUI() override;

    void setBorderVisible (bool visible);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** A popup click released on the references pane's background offers the purge. */
    void mouseUp (const juce::MouseEvent& e) override;

    /** The references menu: "purge stored references" (1). */
    void buildReferencesMenu (juce::PopupMenu& menu);

    /** Acts on the menu's result; 0 and a gone instance change nothing. */
    void applyReferencesMenu (int result);

    /** Where the references menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    ReferenceGUI* getMasterRow() const;
    EditorHolder* getSelectedBandHolder() const;
    EQMasterGUI* getGraph() const;
    ReferencesPane* getReferencesPane() const;
    BandListHolder* getBandListHolder() const;
    juce::ResizableBorderComponent* getBorder() const { return border.get(); }

    /** The instance this editor edits, or null once it is gone. */
    EQScenes* getInstance() const { return instance.get(); }

private:
    juce::WeakReference<EQScenes> instance;
    juce::Component::SafePointer<juce::Component> masterRow, selectedBand, graph, references, bandList;
    std::unique_ptr<juce::ResizableBorderComponent> border;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenesGUI)
};
