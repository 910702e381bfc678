/*
 * Builds the rows that show reference entries and turns their button clicks into changes of the
 * owning list. The base row holds the name label; the stereo row adds channel toggles and one
 * button, chosen by whether the entry stands for the list's own analyser. A click on "add" builds
 * a menu, waits for the answer and then applies it through static code that needs no row. Entry,
 * list and analysers are held weakly, so a click after one of them has gone changes nothing.
 */
#include "AnalyserReferenceGUI.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

/** The entry's name label; the entry's changes must not turn single-click editing back off. */
class AnalyserReferenceGUI::NameLabel : public NamableObjectLabel
{
public:
    NameLabel (AnalyserReference& e, bool isMatched)
        : NamableObjectLabel (e)
        , entry (&e)
        , matched (isMatched)
    {
        apply();
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        // The base class reacts first and may reset the editing flags, so apply() has to run after
        // it.
        NamableObjectLabel::changeListenerCallback (source);
        apply();
    }

private:
    void apply()
    {
        auto* e = entry.get();
        // The match is a snapshot from when the row was built; the name lock is read afresh on
        // every change.
        const bool editable = matched && e != nullptr && !e->isNameLocked();
        setEnabled (matched);
        // The last argument keeps typed text when the label loses focus instead of discarding it.
        setEditable (editable, editable, false);
        setAlpha (matched ? 1.0f : 0.5f);
    }

    juce::WeakReference<AnalyserReference> entry;
    bool matched;
};

AnalyserReferenceGUI::AnalyserReferenceGUI (AnalyserReference& entry)
    : reference (&entry)
    , label (std::make_unique<NameLabel> (entry, entry.getAnalyser() != nullptr))
{
    addAndMakeVisible (*label);
}

AnalyserReferenceGUI::~AnalyserReferenceGUI() = default;

juce::Label& AnalyserReferenceGUI::getNameLabel()
{
    return *label;
}

void AnalyserReferenceGUI::resized()
{
    label->setBounds (0, 0, getWidth(), BriskoLook::getInstance()->rowHeight);
}

//==============================================================================
std::function<int (juce::PopupMenu&)> StereoAnalyzerReference::UI::menuHook;

StereoAnalyzerReference::UI::UI (StereoAnalyzerReference& entry)
    : AnalyserReferenceGUI (entry)
    , ownRow (entry.isOwnReference())
    , switcher (std::make_unique<StereoAnalyzerChannelSwitcherGUI> (entry.getSwitches()))
{
    addAndMakeVisible (*switcher);

    // The own row has no name of its own to show: the tap view shows the instance's name.
    getNameLabel().setVisible (!ownRow);

    // Just one of the two buttons is shown and listened to; ownRow does not change later, so the
    // layout can rely on it.
    auto& button = ownRow ? addButton : deleteButton;
    addAndMakeVisible (button);
    button.addListener (this);
}

StereoAnalyzerReference::UI::~UI()
{
    // One of these was never registered; removing an unknown listener has no effect.
    addButton.removeListener (this);
    deleteButton.removeListener (this);
}

void StereoAnalyzerReference::UI::resized()
{
    const int h = BriskoLook::getInstance()->rowHeight;
    const int width = getWidth();
    const int height = getHeight();
    // A square of one row height is kept free at the right: width 200 and row height 20 give 180.
    // The limit stops a narrower row from producing a negative width.
    const int left = juce::jmax (0, width - h);

    if (ownRow)
    {
        addButton.setBounds (left, 0, h, h);
        switcher->setBounds (0, 0, left, height);
        return;
    }

    // The name takes the first line at full width, so button and toggles start one row height
    // lower. With height 60 and row height 20 the toggles get the remaining 40.
    getNameLabel().setBounds (0, 0, width, h);
    deleteButton.setBounds (left, h, h, h);
    switcher->setBounds (0, h, left, juce::jmax (0, height - h));
}

void StereoAnalyzerReference::UI::buttonClicked (juce::Button* button)
{
    if (button == &deleteButton)
        deleteEntry();
    else if (button == &addButton)
        showAddMenu();
}

void StereoAnalyzerReference::UI::deleteEntry()
{
    if (auto* entry = reference.get())
        if (auto* list = entry->getOwner())
            list->deleteReference (entry, findHistory (this));
}

StereoAnalyzerReference::UI::AddMenu StereoAnalyzerReference::UI::buildAddMenu() const
{
    AddMenu built;
    if (auto* entry = reference.get())
        if (auto* list = entry->getOwner())
        {
            built.references = list;
            built.listed = list->fillAddMenu (built.menu);
        }
    return built;
}

void StereoAnalyzerReference::UI::applyAddMenu (const AddMenu& built, int chosenId, OrboHistory* history)
{
    // A dismissed menu answers 0, which is never listed because item ids start at 1, so it ends
    // here like an unknown id.
    const auto found = built.listed.find (chosenId);
    auto* list = built.references.get();
    if (found == built.listed.end() || list == nullptr)
        return;

    // The listed analyser may have died while the menu was open; the weak reference then gives
    // null, which toggleReference() ignores.
    list->toggleReference (found->second.get(), history);
}

void StereoAnalyzerReference::UI::showAddMenu()
{
    // The menu runs a modal loop in which this row can be rebuilt away: what acting needs is
    // kept here, weakly, and nothing of the row is touched afterwards.
    auto built = buildAddMenu();
    const juce::WeakReference<OrboHistory> history (findHistory (this));
    const int chosen =
        menuHook ? menuHook (built.menu)
                 : built.menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&addButton));
    applyAddMenu (built, chosen, history.get());
}
