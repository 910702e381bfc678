#pragma once

#include "AnalyserReferences.h"
#include "ChannelSwitcherGUI.h"
#include "StereoAnalyzerReference.h"

#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrboHistory;

/**
    The row of a reference entry: the entry's name, editable on a single click while the entry is
    matched to an analyser, greyed and fixed while it is not. Holds the entry weakly.
*/
class AnalyserReferenceGUI : public juce::Component
{
public:
    explicit AnalyserReferenceGUI (AnalyserReference& entry);
    ~AnalyserReferenceGUI() override;

    AnalyserReference* getReference() const { return reference.get(); }
    juce::Label& getNameLabel();

    void resized() override;

protected:
    juce::WeakReference<AnalyserReference> reference;

private:
    class NameLabel;
    std::unique_ptr<NameLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserReferenceGUI)
};

/**
    The row of a stereo reference entry: its channel toggles, and on the own row an "add" button
    whose menu adds or removes references to the group's other analysers, on every other row a
    "delete" button. Message thread only.
*/
class StereoAnalyzerReference::UI : public AnalyserReferenceGUI, public juce::Button::Listener
{
public:
    /** What the "add" menu showed: the menu, and the analysers it listed by item id, held weakly. */
    struct AddMenu
    {
        juce::PopupMenu menu;
        AnalyserReferences::ListedAnalysers listed;
        juce::WeakReference<AnalyserReferences> references;
    };

    explicit UI (StereoAnalyzerReference& entry);
    ~UI() override;

    /** The "add" menu of the entry's list; empty when the entry or its list is gone. */
    AddMenu buildAddMenu() const;

    /** Acts on a chosen id of a built menu: on the analyser it listed, never on what now sits at
        that position of the group; a gone analyser or list changes nothing. */
    static void applyAddMenu (const AddMenu& built, int chosenId, OrboHistory* history);

    /** Moves the entry to the history's trash in "remove reference". */
    void deleteEntry();

    /** Where the "add" menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    bool isOwnRow() const { return ownRow; }
    IconButton& getAddButton() { return addButton; }
    IconButton& getDeleteButton() { return deleteButton; }
    StereoAnalyzerChannelSwitcherGUI* getSwitcher() const { return switcher.get(); }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void showAddMenu();

    bool ownRow = false;
    IconButton deleteButton{"delete"};
    IconButton addButton{"add"};
    std::unique_ptr<StereoAnalyzerChannelSwitcherGUI> switcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UI)
};
