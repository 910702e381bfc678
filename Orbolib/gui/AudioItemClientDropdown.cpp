#include "AudioItemClientDropdown.h"

#include "Orbolib/core/AudioItemClient.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

std::function<int (juce::PopupMenu&)> AudioItemClientDropdown::menuHook;

AudioItemClientDropdown::AudioItemClientDropdown (AudioItemClient* c)
    : IconButton ("link")
    , client (c)
{
    setTooltip ({});
}

AudioItemClientDropdown::~AudioItemClientDropdown() = default;

AudioItemClient* AudioItemClientDropdown::getClient() const
{
    return client.get();
}

void AudioItemClientDropdown::mouseUp (const juce::MouseEvent&)
{
    if (client.get() == nullptr)
        return;

    // No click of its own: the button only lets go of its pressed look.
    setState (juce::Button::buttonNormal);

    auto* history = beginTransaction ("change item", this);

    juce::PopupMenu menu;
    client->fillMenu (menu, 0);

    juce::Component::SafePointer<AudioItemClientDropdown> self (this);
    const int chosen =
        menuHook ? menuHook (menu) : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));

    // The menu may have outlived the button or the reference.
    if (self == nullptr || client.get() == nullptr)
        return;

    const juce::ScopedLock sl (findLock (this));
    client->applyMenuChoice (chosen, history);
}
