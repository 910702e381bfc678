/*
 * Builds the search controls on the browser model, lays them out and passes edits on to it. The
 * sliders are given their parameters directly, so only the text box and the two buttons are
 * handled here. An edit changes the model's search text, and the model, listening to that text,
 * restarts the search. The model is held weakly, so input after its end does nothing.
 */
#include "SearchArea.h"
#include "Results.h"
#include "Sortelle.h"
#include "TagGrit.h"
#include "TagGritGUI.h"
#include "TypeFilterListGUI.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

namespace
{
std::unique_ptr<ToolbarSlider> makeSlider (Parameter& parameter, const juce::String& icon,
                                           const juce::String& id)
{
    auto slider = std::make_unique<ToolbarSlider> (0, &parameter, juce::String(), false);
    slider->setIcon (icon);
    slider->setComponentID (id);
    return slider;
}

std::unique_ptr<IconButton> makeButton (const juce::String& icon, const juce::String& id)
{
    auto button = std::make_unique<IconButton> (icon);
    button->setComponentID (id);
    return button;
}
} // namespace

SearchArea::SearchArea (Sortelle& model)
    : sortelle (&model)
{
    const auto* look = BriskoLook::getInstance();
    const int h = look->rowHeight;
    auto& grid = model.getTagGrid();

    tagGrid = std::make_unique<TagGritGUI> (grid);
    typeFilter = std::make_unique<TypeFilterListGUI> (model);
    unratedToggle = makeSlider (grid.getUnratedParameter(), "zero", "Unrated");
    ratingFilter = makeSlider (grid.getQualityParameter(), "starFilter", "QualityFilter");
    ratingFilter->setClickSetsValue (true);
    randomToggle = makeSlider (model.getRandomParameter(), "random", "Random");
    clearButton = makeButton ("delete", "ClearSearch");
    refreshButton = makeButton ("refresh", "Refresh");

    searchBox.setComponentID ("SearchBox");
    searchBox.setTextToShowWhenEmpty ("<search term>", look->dimTextColour);
    searchBox.setColour (juce::TextEditor::textColourId, look->textColour);
    const juce::Font defaultFont;
    // Relative to the default font: a height of 14 becomes 11.2.
    searchBox.setFont (defaultFont.withHeight (defaultFont.getHeight() * 0.8f));

    addAndMakeVisible (*tagGrid);
    addAndMakeVisible (*typeFilter);
    addAndMakeVisible (*unratedToggle);
    addAndMakeVisible (*ratingFilter);
    addAndMakeVisible (*randomToggle);
    addAndMakeVisible (searchBox);
    addAndMakeVisible (*clearButton);
    addAndMakeVisible (*refreshButton);

    searchBox.addListener (this);
    clearButton->addListener (this);
    refreshButton->addListener (this);

    setBufferedToImage (true);

    // The filter's width follows its height: given now, the panel knows its width before any
    // layout, as the main layout asks for it right after building the panel.
    typeFilter->setSize (0, 2 * h);
    // Three row heights are one for the toolbar line and two for the type filter, with the grid's
    // own height below. The size change calls resized, which touches every child, so they must all
    // exist by now.
    setSize (typeFilter->getPreferredWidth(), 3 * h + tagGrid->getHeight());
}

SearchArea::~SearchArea()
{
    searchBox.removeListener (this);
    clearButton->removeListener (this);
    refreshButton->removeListener (this);
}

// With a width of 300 and a row height of 20, refresh takes 0 to 20, the search box (300 - 40) / 2
// - 40 = 90 up to 110, clear runs to 130, the rating filter fills 130 to 260, and the two switches
// end at 300. Later bounds read the edges of earlier ones, so the order matters.
void SearchArea::resized()
{
    const int h = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();

    refreshButton->setBounds (0, 0, h, h);
    // The halving truncates toward zero, as for a negative width in a very narrow panel.
    searchBox.setBounds (refreshButton->getRight(), 0, (w - 2 * h) / 2 - 2 * h, h);
    clearButton->setBounds (searchBox.getRight(), 0, h, h);
    unratedToggle->setBounds (w - 2 * h, 0, h, h);
    randomToggle->setBounds (unratedToggle->getRight(), 0, h, h);
    ratingFilter->setBounds (clearButton->getRight(), 0, unratedToggle->getX() - clearButton->getRight(), h);
    typeFilter->setBounds (0, h, w, 2 * h);
    // The grid keeps its own height: a lower panel cuts it off at the bottom instead of shrinking
    // it.
    tagGrid->setBounds (0, h + typeFilter->getHeight(), w, tagGrid->getHeight());
}

void SearchArea::setSearchText (const juce::TextEditor& editor)
{
    if (auto* model = sortelle.get())
        model->getSearchText().setName (editor.getText());
}

void SearchArea::textEditorTextChanged (juce::TextEditor& editor)
{
    setSearchText (editor);
}

void SearchArea::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    setSearchText (editor);
}

void SearchArea::buttonClicked (juce::Button* button)
{
    auto* model = sortelle.get();
    if (model == nullptr)
        return;

    // Passing true makes the box notify its listeners, so clearing reaches the model through
    // textEditorTextChanged, just as typing does.
    if (button == clearButton.get())
        searchBox.setText ({}, true);
    else if (button == refreshButton.get())
        model->getResults().restartSearch();
}
