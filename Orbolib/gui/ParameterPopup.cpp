/*
 * Edits one parameter in the shared popup window on behalf of the slider that opened it. show
 * either reuses the popup on screen or builds a new one, and setOwner ties it to the opening
 * slider. Lock and history requests from the inner slider arrive here and are answered by
 * searching from that owner. When the owner is deleted, the inner slider drops its parameters, and
 * a later show for the same parameter attaches them again.
 */
#include "ParameterPopup.h"

#include "BriskoLook.h"
#include "CompPopup.h"

ParameterPopup::ParameterPopup (Parameter* p, ParameterSlider* ownerSlider)
    : slider (1, p, {}, true)
    , parameter (p)
{
    setOwner (ownerSlider);
    slider.setIcon ({});
    addAndMakeVisible (slider);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (expandButton);
    expandButton.addListener (this);
    nameLabel.addMouseListener (this, false);

    if (p != nullptr)
        extraEditor.reset (p->createPopupComponent());

    expandButton.setEnabled (false);
    if (extraEditor != nullptr && expandButton.isEnabled())
        addAndMakeVisible (*extraEditor);

    nameLabel.setJustificationType (juce::Justification::centred);
    updateSize();
}

ParameterPopup::~ParameterPopup()
{
    // Unregisters from the owner, which may outlive the popup and would otherwise call a dead
    // listener.
    setOwner (nullptr);
    nameLabel.removeMouseListener (this);
    expandButton.removeListener (this);
}

void ParameterPopup::show (Parameter* p, ParameterSlider* ownerSlider, bool editText)
{
    auto& window = *CompPopup::getInstance();
    auto* popup = getShown();

    // The null test on p matters: a popup whose parameter has died also holds null and would pass
    // for a match.
    if (popup != nullptr && p != nullptr && popup->parameter.get() == p)
    {
        // Its slider let go of the parameter when its last owner went.
        if (popup->slider.getMainParameter() != p)
            popup->slider.setParameter (p);

        // The popup's own slider is no owner: its lock and history lead back to the popup.
        if (popup->isParentOf (ownerSlider))
            ownerSlider = popup->getOwner();

        // The same popup reopened from another slider edits under that slider's lock and history.
        popup->setOwner (ownerSlider);
        window.showFor (nullptr, ownerSlider);
    }
    else
    {
        // The raw pointer is taken before the move, as the unique pointer is empty afterwards and
        // the text editor below still needs the popup.
        auto created = std::make_unique<ParameterPopup> (p, ownerSlider);
        popup = created.get();
        window.showFor (std::move (created), ownerSlider);
    }

    if (editText && popup != nullptr)
    {
        // The editor belongs to the inner slider, so typed values take the same path through lock
        // and history as its drags.
        popup->slider.showEditor();
        window.stopClosing();
    }
}

void ParameterPopup::setOwner (ParameterSlider* newOwner)
{
    // The old owner is unhooked first, so there is never more than one owner whose deletion can
    // reach the popup.
    if (auto* old = owner.getComponent())
        old->removeComponentListener (this);

    owner = newOwner;

    if (newOwner != nullptr)
        newOwner->addComponentListener (this);
}

void ParameterPopup::componentBeingDeleted (juce::Component& component)
{
    // Only the owner is listened to; while it is deleted it is no ParameterSlider any more.
    component.removeComponentListener (this);
    owner = nullptr;
    slider.setParameter (nullptr);
    // Clearing the list as well is needed, because getMainParameter falls back to any live
    // parameter still in it.
    slider.clearParameters();
}

ParameterPopup* ParameterPopup::getShown()
{
    // Asking for the popup must not create the window, so a missing window gives null, as does a
    // window showing other content.
    if (auto* window = CompPopup::getInstanceWithoutCreating())
        return dynamic_cast<ParameterPopup*> (window->getContent());

    return nullptr;
}

void ParameterPopup::updateSize()
{
    auto* p = parameter.get();
    nameLabel.setText (p != nullptr ? p->getDisplayName() : juce::String(), juce::dontSendNotification);

    const juce::Font font;
    juce::GlyphArrangement name;
    // The name wraps at nameLineWidth, so a long name cannot widen the popup without limit; the
    // value stays on one line.
    name.addJustifiedText (font, nameLabel.getText(), 0.0f, 0.0f, nameLineWidth, juce::Justification::left);
    juce::GlyphArrangement value;
    value.addLineOfText (font, p != nullptr ? p->getText() : juce::String(), 0.0f, 0.0f);

    const auto& look = *BriskoLook::getInstance();
    const auto widest = juce::jmax (name.getBoundingBox (0, -1, true).getWidth(),
                                    value.getBoundingBox (0, -1, true).getWidth());

    // The wider text is rounded up and gets 10 pixels of room: 83.2 becomes 84, then 94. An
    // enabled expand button adds a square of one row height.
    auto w = juce::roundToInt (std::ceil (widest)) + 10;
    if (expandButton.isEnabled())
        w += look.rowHeight;

    // One row for the name and one for the slider; resized relies on the same split.
    auto h = 2 * look.rowHeight;
    if (expandButton.getToggleState() && extraEditor != nullptr)
        h += extraEditor->getHeight();

    setSize (w, h);
}

void ParameterPopup::resized()
{
    const auto row = BriskoLook::getInstance()->rowHeight;
    const auto a = expandButton.isEnabled() ? row : 0;
    nameLabel.setBounds (0, 0, getWidth() - a, row);
    expandButton.setBounds (nameLabel.getRight(), nameLabel.getY(), row, row);
    slider.setBounds (0, nameLabel.getHeight(), getWidth(), row);

    if (extraEditor != nullptr && expandButton.getToggleState())
        extraEditor->setBounds (0, slider.getBottom(), getWidth(), extraEditor->getHeight());
}

juce::CriticalSection& ParameterPopup::getLock()
{
    // The search starts at the owner, since the popup's own parents lead into the popup window and
    // not to the editor being changed.
    if (auto* o = owner.getComponent())
        return findLock (o);

    return getDefaultLock();
}

OrboHistory* ParameterPopup::getHistory()
{
    if (auto* o = owner.getComponent())
        return findHistory (o);

    return nullptr;
}

void ParameterPopup::buttonClicked (juce::Button* button)
{
    if (button == &expandButton)
        updateSize();
}

juce::Component* ParameterPopup::windowToDrag()
{
    return getTopLevelComponent();
}

void ParameterPopup::mouseDown (const juce::MouseEvent& e)
{
    // The popup receives its own mouse events here too; only those from the name label move the
    // window.
    if (e.eventComponent == &nameLabel)
        dragger.startDraggingComponent (windowToDrag(), e);
}

void ParameterPopup::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        dragger.dragComponent (windowToDrag(), e, nullptr);
}

void ParameterPopup::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        dragger.startDraggingComponent (windowToDrag(), e);
}
