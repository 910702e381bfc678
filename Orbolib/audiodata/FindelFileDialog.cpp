/*
 * Shows the missing files above the search folders and a row of buttons, and turns clicks into
 * calls on the list. The folders are edited in pathComponent and copied to the list's search path
 * before a search and when the dialog goes. The ok and cancel buttons let the list deal with its
 * records first and close the slot last.
 */
#include "FindelFileDialog.h"

#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/BriskoLook.h"

FindelFileDialog::FindelFileDialog (FindelFileList& l, juce::FileSearchPath& path)
    : list (&l)
    , searchPath (&path)
    , listBox ({}, &l)
{
    listBox.setRowHeight (BriskoLook::getInstance()->rowHeight);
    pathComponent.setPath (path);
    subfoldersButton.setClickingTogglesState (true);

    addAndMakeVisible (listBox);
    addAndMakeVisible (pathComponent);

    for (auto* b : {&searchButton, &subfoldersButton, &okButton, &cancelButton})
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
}

FindelFileDialog::~FindelFileDialog()
{
    // The list may already be gone at shutdown, and its search path with it.
    if (list != nullptr)
        *searchPath = pathComponent.getPath();

    // The list box is a member and is destroyed after this body, so it lets go of its model here.
    listBox.setModel (nullptr);
}

void FindelFileDialog::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
}

void FindelFileDialog::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto r = BriskoLook::getInstance()->rowHeight;
    // At a height of 600 the list gets 360 pixels, and the folders get the other 240 less one
    // button row.
    const auto listHeight = (int)(h * 0.6);

    listBox.setBounds (0, 0, w, listHeight);
    searchButton.setBounds (0, h - r, w / 4, r);
    subfoldersButton.setBounds (w / 4, h - r, w / 4, r);
    okButton.setBounds (2 * (w / 4), h - r, w / 4, r);
    // Takes what the integer division leaves over: at width 402 the other buttons are 100 wide and
    // this one 102.
    cancelButton.setBounds (3 * (w / 4), h - r, w - 3 * (w / 4), r);
    pathComponent.setBounds (0, listHeight, w, h - r - listHeight);
}

juce::Button* FindelFileDialog::getButton (const juce::String& text)
{
    for (auto* b : {&searchButton, &subfoldersButton, &okButton, &cancelButton})
        if (b->getButtonText() == text)
            return b;

    return nullptr;
}

void FindelFileDialog::buttonClicked (juce::Button* button)
{
    // The search path belongs to the list, so without the list a click must not touch searchPath
    // either.
    auto* l = list.get();

    if (l == nullptr)
        return;

    if (button == &searchButton)
    {
        *searchPath = pathComponent.getPath();
        l->search (subfoldersButton.getToggleState());
        listBox.updateContent();
        return;
    }

    if (button == &okButton)
        l->applyAll();
    else if (button == &cancelButton)
        l->clear();
    else
        return;

    listBox.updateContent();
    close();
}

void FindelFileDialog::close()
{
    // Emptying the slot deletes this dialog: nothing may touch it afterwards.
    auto* provider = LayoutSlotProvider::findProvider (this);
    // Hides the dialog even when no provider is found to empty the slot.
    setVisible (false);

    if (provider != nullptr)
        provider->hideSlot();
}
