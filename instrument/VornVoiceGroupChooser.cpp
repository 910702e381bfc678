/*
 * Shows a link button with the linked group's own component beside it, and lets a menu change that
 * link. A click fills the menu, shows it and hands the chosen number to the reference inside a
 * history transaction. The row is not touched there: the reference's change message arrives in
 * changeListenerCallback, which builds the row anew, as the constructor does once by calling it
 * directly.
 */
#include "instrument/VornVoiceGroupChooser.h"
#include "instrument/VoiceGroup.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

std::function<int (juce::PopupMenu&)> VornVoiceGroupChooser::menuHook;

VornVoiceGroupChooser::VornVoiceGroupChooser (AudioItemClientTyped<VoiceGroup>& r,
                                              const juce::String& chooserId)
    : id (chooserId)
    , reference (&r)
{
    linkButton.setTooltip ({});
    r.addChangeListener (this);
    changeListenerCallback (&r);
    addAndMakeVisible (linkButton);
    linkButton.addListener (this);
}

VornVoiceGroupChooser::~VornVoiceGroupChooser()
{
    linkButton.removeListener (this);
    // The reference may be gone before the chooser; the weak pointer then reads null and there is
    // nothing to unregister from.
    if (auto* r = reference.get())
        r->removeChangeListener (this);
    row.reset();
}

AudioItemClientTyped<VoiceGroup>* VornVoiceGroupChooser::getReference() const
{
    return dynamic_cast<AudioItemClientTyped<VoiceGroup>*> (reference.get());
}

void VornVoiceGroupChooser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* r = getReference();
    auto* group = r != nullptr ? r->getTypedItem() : nullptr;

    // The new component is created before reset deletes the old one, so both exist for a moment.
    // Without a group the row becomes null.
    row.reset (group != nullptr ? group->createComponent() : nullptr);
    if (row != nullptr)
        addAndMakeVisible (*row);

    // A fresh row has no bounds, and the chooser's own size did not change, so the layout must be
    // run by hand.
    resized();
    repaint();
}

void VornVoiceGroupChooser::fillLinkMenu (juce::PopupMenu& menu)
{
    if (auto* r = getReference())
        r->fillMenu (menu, 0);
}

void VornVoiceGroupChooser::linkMenuResult (int result)
{
    auto* r = getReference();
    // A dismissed menu gives 0 and leaves here, before a transaction is opened.
    if (r == nullptr || result <= 0)
        return;

    auto* history = beginTransaction ("change voicegroup", this);
    const juce::ScopedLock sl (findLock (this));
    r->applyMenuChoice (result, history);
}

void VornVoiceGroupChooser::buttonClicked (juce::Button* button)
{
    if (button != &linkButton || getReference() == nullptr)
        return;

    juce::PopupMenu menu;
    fillLinkMenu (menu);

    // The link's change rebuilds the row; the chooser itself may go with its editor meanwhile.
    juce::Component::SafePointer<VornVoiceGroupChooser> self (this);
    const int result =
        menuHook ? menuHook (menu) : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
    if (self != nullptr)
        linkMenuResult (result);
}

void VornVoiceGroupChooser::paint (juce::Graphics& g)
{
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight(), 5.0f);

    auto* r = getReference();
    if (r != nullptr && r->getTypedItem() != nullptr)
        return;

    const int h = getHeight();
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (BriskoLook::getLabelFont ((float)(getWidth() - h), (float)h));
    g.drawText (id, juce::Rectangle<int> (h, 0, juce::jmax (0, getWidth() - h), h),
                juce::Justification::centred, true);
}

void VornVoiceGroupChooser::resized()
{
    // The button is a square as high as the chooser: at 120 x 24 it takes 24 x 24 and the row gets
    // 96 x 24 from x = 24. A chooser narrower than its height gives the row width 0, not a
    // negative one.
    const int h = getHeight();
    linkButton.setBounds (0, 0, h, h);
    if (row != nullptr)
        row->setBounds (h, 0, juce::jmax (0, getWidth() - h), h);
}
