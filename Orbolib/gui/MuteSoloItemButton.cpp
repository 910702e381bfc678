#include "MuteSoloItemButton.h"

#include "Orbolib/core/EditLocker.h"

MuteSoloItemButton::MuteSoloItemButton (const juce::String& iconName, MuteSoloItem* i)
    : IconButton (iconName)
    , item (i)
{
    setTooltip ({});
    setActive (i != nullptr);
}

MuteSoloItemButton::~MuteSoloItemButton()
{
    if (auto* i = item.get())
        i->removeChangeListener (this);
}

void MuteSoloItemButton::startFollowing()
{
    if (auto* i = item.get())
    {
        i->addChangeListener (this);
        refresh();
    }
}

void MuteSoloItemButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* i = item.get(); i != nullptr && source == static_cast<juce::ChangeBroadcaster*> (i))
        refresh();
}

void MuteSoloItemButton::mouseUp (const juce::MouseEvent& e)
{
    auto* i = item.get();
    if (i == nullptr)
        return;

    // A press dragged off the button and let go elsewhere changes nothing, as for any button.
    if (!getLocalBounds().contains (e.getPosition()))
    {
        juce::Button::mouseUp (e);
        return;
    }

    // The model change and the click delivery land between audio blocks, never inside one.
    runEditLocked (editLocker, this,
                   [&]
                   {
                       toggle (*i);
                       juce::Button::mouseUp (e);
                   });
}
