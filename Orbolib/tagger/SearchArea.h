#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class IconButton;
class Sortelle;
class TagGritGUI;
class ToolbarSlider;
class TypeFilterListGUI;

/**
    The browser panel's top row block: refresh, search box, clear, rating filter, unrated and
    random switches in one line, the type filter below them and the tag grid at the bottom.
    Message thread only.
*/
class SearchArea : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    explicit SearchArea (Sortelle& sortelle);
    ~SearchArea() override;

    void resized() override;

    /** Every edit sets the browser's search text to the whole text of the box. */
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    /** Clear empties the box (and so the search text); refresh restarts the search. */
    void buttonClicked (juce::Button* button) override;

    TypeFilterListGUI& getTypeFilter() { return *typeFilter; }
    TagGritGUI& getTagGrid() { return *tagGrid; }
    juce::TextEditor& getSearchBox() { return searchBox; }
    IconButton& getClearButton() { return *clearButton; }
    IconButton& getRefreshButton() { return *refreshButton; }
    ToolbarSlider& getRatingFilter() { return *ratingFilter; }
    ToolbarSlider& getUnratedToggle() { return *unratedToggle; }
    ToolbarSlider& getRandomToggle() { return *randomToggle; }

private:
    void setSearchText (const juce::TextEditor& editor);

    juce::WeakReference<Sortelle> sortelle;
    std::unique_ptr<TagGritGUI> tagGrid;
    std::unique_ptr<TypeFilterListGUI> typeFilter;
    std::unique_ptr<ToolbarSlider> unratedToggle;
    std::unique_ptr<ToolbarSlider> ratingFilter;
    std::unique_ptr<ToolbarSlider> randomToggle;
    juce::TextEditor searchBox{"search"};
    std::unique_ptr<IconButton> clearButton;
    std::unique_ptr<IconButton> refreshButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchArea)
};
