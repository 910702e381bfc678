/*
 * Builds and lays out the controls around the result list and turns their use into calls on the
 * browser model. The sliders are given the model's parameters; the add button leads through
 * chooseFiles to the model's addPaths, and a release on the rating slider asks the tag grid for a
 * new count. The model is referenced weakly, so the handlers check that it still exists before
 * using it.
 */
#include "ResultArea.h"
#include "FileList.h"
#include "Results.h"
#include "Sortelle.h"
#include "TagGrit.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/UIControllButton.h"

// Empty by default, which selects the JUCE dialog; being static, a replacement applies to all
// panels at once.
ResultArea::AddFilesChooser ResultArea::addFilesChooser;

ResultArea::ResultArea (Sortelle& model)
    : sortelle (&model)
{
    addButton = std::make_unique<IconButton> ("add");
    addButton->setComponentID ("AddItems");

    autoListen = std::make_unique<ToolbarSlider> (0, &model.getListenParameter(), juce::String(), false);
    autoListen->setIcon ("listen");
    autoListen->setComponentID ("AutoListen");

    rating = std::make_unique<ToolbarSlider> (0, &model.getQualityParameter(), juce::String(), false);
    rating->setIcon ("star");
    rating->setComponentID ("Quality");
    rating->setClickSetsValue (true);
    // A click that rates the results leaves the focus where it was (the list, for its keys).
    rating->setWantsKeyboardFocus (false);
    rating->setMouseClickGrabsKeyboardFocus (false);

    fileList = std::make_unique<FileList> (model.getResults());
    fileList->setComponentID ("Results");

    previewToggle = std::make_unique<UIControllButton> ("SortellePreview", true, "eye");

    addAndMakeVisible (*addButton);
    addAndMakeVisible (*autoListen);
    addAndMakeVisible (*rating);
    addAndMakeVisible (*fileList);
    addAndMakeVisible (*previewToggle);

    addButton->addListener (this);
    rating->addMouseListener (this, true);
}

ResultArea::~ResultArea()
{
    rating->removeMouseListener (this);
    addButton->removeListener (this);
}

void ResultArea::mouseUp (const juce::MouseEvent& e)
{
    // Releases on the panel's own background arrive here too, as do those on the slider's
    // children, because the listener was added for nested components.
    if (e.originalComponent != rating.get())
        return;

    if (auto* model = sortelle.get())
        model->getTagGrid().triggerCountUpdate (0);
}

// Each control is placed from the bounds of the one before, so the order of the calls matters. At
// 300 wide with a row height of 20, the toggle spans 0 to 20, the rating 20 to 260, add 260 to 280
// and auto-listen 280 to 300.
void ResultArea::resized()
{
    const int h = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();

    previewToggle->setBounds (0, 0, h, h);
    rating->setBounds (previewToggle->getWidth(), 0, w - previewToggle->getWidth() - 2 * h, h);
    addButton->setBounds (rating->getRight(), 0, h, h);
    autoListen->setBounds (addButton->getRight(), 0, h, h);
    fileList->setBounds (0, rating->getHeight(), w, getHeight() - rating->getHeight());
}

void ResultArea::buttonClicked (juce::Button* button)
{
    if (button != addButton.get() || sortelle == nullptr)
        return;

    // The chooser may run a modal loop, in which this row or the model may go: only a copy of the
    // reference is read after it.
    const juce::WeakReference<Sortelle> target (sortelle);
    const auto chosen = chooseFiles (AudioFormatManagerEx::getInstance()->getWildcardForAllFormats());

    auto* model = target.get();
    if (model == nullptr || chosen.isEmpty())
        return;

    juce::StringArray paths;
    for (auto& f : chosen)
        paths.add (f.getFullPathName());

    model->addPaths (paths, {});
}

juce::Array<juce::File> ResultArea::chooseFiles (const juce::String& wildcard)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (addFilesChooser)
        return addFilesChooser ("add files", home, wildcard);

    juce::FileChooser chooser ("add files", home, wildcard, true);
    // Cancelling gives an empty array, on which buttonClicked adds nothing.
    if (!chooser.browseForMultipleFilesOrDirectories())
        return {};

    return chooser.getResults();
}
