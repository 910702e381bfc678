/*
 * Builds the editor of one EQ instance as a stack of rows and turns changes in that instance into
 * rebuilt content or a fresh layout. The two band holders show the band reader of the instance's
 * reference list and rebuild when that list or its selection changes; the references pane shows
 * the sibling references, the group slider and the presets. The instance is held weakly and tested
 * before use, because it may go before the editor does. Clearing the mix and purging references
 * first open a transaction, then pass its history to the calls that change data.
 */
#include "EQScenesGUI.h"

#include "EQMasterGUI.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"
#include "ReferenceGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SearchBox.h"
#include "Orbolib/gui/ToolbarSlider.h"

namespace
{
int rowHeight()
{
    return BriskoLook::getInstance()->rowHeight;
}
} // namespace

//==============================================================================
BandListHolder::BandListHolder (EQScenes* i)
    : instance (i)
{
    if (i != nullptr)
    {
        i->getReferences().addChangeListener (this);
        // The list and its selection broadcast separately, and either can change which instance is
        // edited, so both lead to the same rebuild.
        i->getReferences().getSelection().addChangeListener (this);
    }
    changeListenerCallback (nullptr);
}

BandListHolder::~BandListHolder()
{
    if (auto* i = instance.get())
    {
        i->getReferences().removeChangeListener (this);
        i->getReferences().getSelection().removeChangeListener (this);
    }
}

juce::Component* BandListHolder::createContent (EQScenes& i)
{
    return new ListCompViewPort (i.getReferences().getBandReader(), 1);
}

void BandListHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The old content is destroyed before its successor is made, and stays absent while no
    // instance is edited. Since every message rebuilds from scratch, state kept only inside the
    // content component is lost on a change.
    content.reset();

    if (auto* i = instance.get(); i != nullptr && i->getReferences().getEditedScenes() != nullptr)
    {
        content.reset (createContent (*i));
        addAndMakeVisible (*content);
    }

    resized();
}

void BandListHolder::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

EditorHolder::EditorHolder (EQScenes* i)
    : BandListHolder (i)
{
    // While the base constructor runs, the virtual createContent still resolves to the base
    // version, so the holder has just been filled with a band list. This second call replaces it
    // with the editor.
    changeListenerCallback (nullptr);
}

juce::Component* EditorHolder::createContent (EQScenes& i)
{
    return new AudioItemListEditorComp (&i.getReferences().getBandReader(), false, false);
}

//==============================================================================
ReferencesPane::ReferencesPane (EQScenes* i)
    : instance (i)
{
    setComponentID ("ReferencesPane");
    clearButton.setTooltip ({});
    clearButton.setComponentID ("ReferencesClearButton");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    searchBox = std::make_unique<SearchBox>();
    searchBox->setComponentID ("ReferencesFilterBox");

    if (i != nullptr)
    {
        auto& references = i->getReferences();
        groupSlider = std::make_unique<ToolbarSlider> (0, &i->getReferenceGroup(), juce::String(), false);
        groupSlider->setComponentID ("ReferenceGroup");
        addAndMakeVisible (*groupSlider);

        viewport = std::make_unique<ListCompViewPort> (references.getSiblingReferences(), 0);
        if (auto* list = viewport->getListComp())
            list->addFilter (&references.getFilter());
        addAndMakeVisible (*viewport);

        presetBar = std::make_unique<PresetListGUI> (references.getPresetList());
        addAndMakeVisible (*presetBar);

        // The box's text reaches the filter through the pane, which checks the instance first.
        searchBox->addListener (this);
    }

    addAndMakeVisible (*searchBox);
}

ReferencesPane::~ReferencesPane()
{
    searchBox->removeListener (this);
    clearButton.removeListener (this);
}

void ReferencesPane::resized()
{
    // With a row height of 20 and a width of 400, a is 24: the clear button takes 0 to 24, the
    // search box 24 to 124, the group slider 124 to 148 and the presets the remaining 252. Without
    // an instance there is no slider, preset bar or viewport, hence the null tests.
    const int a = (int)(1.2 * rowHeight());
    const int w = getWidth();
    clearButton.setBounds (0, 0, a, a);
    searchBox->setBounds (a, 0, w / 4, a);
    int x = searchBox->getRight();
    if (groupSlider != nullptr)
    {
        groupSlider->setBounds (x, 0, a, a);
        x += a;
    }
    if (presetBar != nullptr)
        presetBar->setBounds (x, 0, juce::jmax (0, w - x), a);
    if (viewport != nullptr)
        viewport->setBounds (0, a, w, juce::jmax (0, getHeight() - a));
}

void ReferencesPane::buttonClicked (juce::Button* button)
{
    auto* i = instance.get();
    if (button != &clearButton || i == nullptr)
        return;

    // Opened once, ahead of the loop, so that the clears of all instances receive the same
    // history.
    auto* history = beginTransaction ("clear mix", this);

    // Each instance may be another plug-in's, with its own audio thread: its own locks only.
    const auto references = i->getReferences().getTypedItems();
    // Goes through all references, including rows the filter hides and ones that are not selected.
    // A reference that resolves to no target is skipped.
    for (int n = references.size(); --n >= 0;)
        if (auto* target = references.getUnchecked (n)->getTarget())
            target->performLocked ([target, history] { target->getScene().clearBands (history); });
}

void ReferencesPane::textEditorTextChanged (juce::TextEditor& editor)
{
    // The filter belongs to the instance's reference list, so it may only be touched while the
    // instance exists.
    if (auto* i = instance.get())
        i->getReferences().getFilter().textEditorTextChanged (editor);
}

//==============================================================================
std::function<int (juce::PopupMenu&)> EQScenesGUI::menuHook;

EQScenesGUI::EQScenesGUI (EQScenes* i)
    : SimpleStrecher (true, false)
    , instance (i)
{
    setComponentID ("EQMainLayout");
    const int u = rowHeight();

    auto* editorHolder = new EditorHolder (i);
    editorHolder->setComponentID ("SelectedBand");
    auto* bandListHolder = new BandListHolder (i);
    bandListHolder->setComponentID ("BandList");
    auto* masterGraph = new EQMasterGUI (i);
    auto* own = i != nullptr ? i->getReferences().getOwnReference() : nullptr;
    // Without an own reference a plain component fills the row, which keeps the row order the
    // same; getMasterRow then returns null because its cast fails.
    auto* master = own != nullptr ? static_cast<juce::Component*> (new ReferenceGUI (*own)) : new juce::Component();
    // The row itself lets clicks through, while its child controls still receive them.
    master->setInterceptsMouseClicks (false, true);
    master->setComponentID ("EQMasterUI");
    auto* pane = new ReferencesPane (i);
    pane->setComponentID ("ReferencesList");

    masterRow = master;
    selectedBand = editorHolder;
    graph = masterGraph;
    references = pane;
    bandList = bandListHolder;

    // Counted once, here, for the last size given to the references row: with a row height of 20
    // and three references that is 20 + 3 * 40 = 140.
    const int n = i != nullptr ? i->getReferences().size() : 0;
    addRow (master, false, true, 2 * u, 2 * u, 2 * u);
    addRow (editorHolder, false, true, 2 * u, 2 * u, 2 * u);
    addRow (masterGraph, true, true, -0.1, -1.0, -0.9);
    addRow (pane, false, true, -0.1, -1.0, u + n * 2 * u);
    pane->setVisible (false);
    addRow (bandListHolder, false, true, 7 * u, 7 * u, 7 * u);
    bandListHolder->setVisible (false);

    // Passing false leaves out events from the pane's nested children. mouseUp still has to test
    // the event's component, because releases on this editor itself arrive in the same method.
    pane->addMouseListener (this, false);

    if (i != nullptr)
        i->addChangeListener (this);

    border = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    // Added hidden and after the rows, so it lies in front of them once setBorderVisible shows it;
    // resized keeps it over the whole editor.
    addChildComponent (*border);

    changeListenerCallback (nullptr);
}

EQScenesGUI::~EQScenesGUI()
{
    if (auto* i = instance.get())
        i->removeChangeListener (this);

    // The pane is tracked by a SafePointer, so one that has already been deleted is passed over
    // here.
    if (auto* pane = references.getComponent())
        pane->removeMouseListener (this);

    border.reset();
}

ReferenceGUI* EQScenesGUI::getMasterRow() const
{
    return dynamic_cast<ReferenceGUI*> (masterRow.getComponent());
}

EditorHolder* EQScenesGUI::getSelectedBandHolder() const
{
    return dynamic_cast<EditorHolder*> (selectedBand.getComponent());
}

EQMasterGUI* EQScenesGUI::getGraph() const
{
    return dynamic_cast<EQMasterGUI*> (graph.getComponent());
}

ReferencesPane* EQScenesGUI::getReferencesPane() const
{
    return dynamic_cast<ReferencesPane*> (references.getComponent());
}

BandListHolder* EQScenesGUI::getBandListHolder() const
{
    return dynamic_cast<BandListHolder*> (bandList.getComponent());
}

void EQScenesGUI::setBorderVisible (bool visible)
{
    if (border != nullptr)
        border->setVisible (visible);
}

void EQScenesGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    relayout();
}

void EQScenesGUI::resized()
{
    SimpleStrecher::resized();
    if (border != nullptr)
        border->setBounds (getLocalBounds());
}

void EQScenesGUI::mouseUp (const juce::MouseEvent& e)
{
    // Only releases on the pane itself: its children handle their own.
    if (e.eventComponent != references.getComponent() || !e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    buildReferencesMenu (menu);
    juce::Component::SafePointer<EQScenesGUI> self (this);
    const int result = menuHook ? menuHook (menu) : menu.show();

    // The modal menu may outlive the editor.
    if (self != nullptr)
        self->applyReferencesMenu (result);
}

void EQScenesGUI::buildReferencesMenu (juce::PopupMenu& menu)
{
    // Item ids start at 1 because a JUCE menu returns 0 when it is dismissed without a choice.
    menu.addItem (1, "purge stored references");
}

void EQScenesGUI::applyReferencesMenu (int result)
{
    auto* i = instance.get();
    if (result != 1 || i == nullptr)
        return;

    // Reached only for a chosen purge on a living instance, so a dismissed menu opens no
    // transaction.
    auto* history = beginTransaction ("purge items", this);
    i->getReferences().purgeUnresolved (history);
}
