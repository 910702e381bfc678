/*
 * Shows one modulation connection as a row and turns clicks into changes of it. State flows back
 * through refresh, which runs on the connection's change messages and copies names, toggles and
 * enablement into the controls. The connection is held weakly, so the handlers fetch it and check
 * for null before use. Edits made in buttonClicked take the processing lock in their own branch,
 * while showing the source runs without it.
 */
#include "ModulationConnectionGUI.h"
#include "BriskoLook.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/ModulationTarget.h"
#include "Orbolib/core/OrboHistory.h"

namespace
{
juce::String iconOf (const IconSource* node)
{
    return node != nullptr ? node->getIconName() : juce::String();
}
} // namespace

// A null connection is accepted: the sliders get no parameter, the icons an empty name, and the
// first paint hides the children.
ModulationConnectionGUI::ModulationConnectionGUI (ModulationConnection* c)
    : lagSlider (1, c != nullptr ? &c->getLag().getSpeed() : nullptr, "lag", false)
    , sourceIconButton (iconOf (c != nullptr ? c->getSource() : nullptr), "source")
    , targetIconButton (iconOf (c != nullptr ? c->getTarget() : nullptr), "target")
    , muteButton (c)
    , depthSlider (1, c != nullptr ? &c->getDepth() : nullptr, "depth", false)
    , connection (c)
    , hover (*this,
             [this] (bool on)
             {
                 if (auto* lit = connection.get())
                     lit->setHighlighted (on);
             })
{
    if (c != nullptr)
        c->addChangeListener (this);

    // Clicks on the bare holder pass through it, while the slider inside still gets its own.
    lagHolder.setInterceptsMouseClicks (false, true);
    lagHolder.addAndMakeVisible (lagSlider);

    for (auto* child : std::initializer_list<juce::Component*>{
             &targetIconButton, &lagHolder, &deleteButton, &sourceIconButton, &polyButton,
             &voiceConstantButton, &depthSlider, &muteButton, &sourceNameButton, &targetNameButton})
        addAndMakeVisible (child);

    for (auto* b : std::initializer_list<juce::Button*>{&deleteButton, &sourceIconButton, &polyButton,
                                                        &voiceConstantButton, &muteButton, &sourceNameButton,
                                                        &targetNameButton})
        b->addListener (this);

    setSize (getWidth(), BriskoLook::getInstance()->rowHeight);
    // Fills names and toggles now, without waiting for a first change message.
    refresh();
}

ModulationConnectionGUI::~ModulationConnectionGUI()
{
    if (auto* c = connection.get())
        c->removeChangeListener (this);
}

void ModulationConnectionGUI::resized()
{
    const int b = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    // Six square cells of side b and three equal wide ones share the width. At w = 400 and b = 20,
    // a is 280 / 3 = 93; the cells placed in line end at 379 and delete starts at 380. When w is
    // below 6 * b the wide cells shrink to 0.
    const int a = juce::jmax (0, (w - 6 * b) / 3);

    int x = 0;
    const auto place = [&] (juce::Component& child, int width)
    {
        child.setBounds (x, 0, width, b);
        x += width;
    };

    place (targetIconButton, b);
    place (sourceIconButton, b);
    place (sourceNameButton, a);
    place (muteButton, b);
    place (polyButton, b);
    place (depthSlider, a);
    place (lagHolder, a);
    place (voiceConstantButton, b);
    lagSlider.setBounds (lagHolder.getLocalBounds());
    deleteButton.setBounds (w - b, 0, b, b);
}

void ModulationConnectionGUI::paint (juce::Graphics& g)
{
    // Nothing tells the row when its connection is deleted; the first paint after finds out,
    // and the children, painted next, are gone with it.
    if (connection == nullptr)
    {
        for (auto* child : getChildren())
            child->setVisible (false);
        return;
    }

    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight());
}

void ModulationConnectionGUI::paintOverChildren (juce::Graphics& g)
{
    auto* c = connection.get();
    if (c == nullptr || !c->isHighlighted())
        return;

    // Drawn over the children, so it has to stay translucent for them to show through.
    BriskoLook::fillRoundedBox (g, BriskoLook::getInstance()->accentColour.withAlpha (0.3f), 0.0f, 0.0f,
                                (float)getWidth(), (float)getHeight());
}

void ModulationConnectionGUI::buttonClicked (juce::Button* button)
{
    auto* c = connection.get();
    if (c == nullptr)
        return;

    if (button == &deleteButton)
    {
        auto* history = findHistory (this);
        // Removal needs a history: a row with none above it leaves the connection in place.
        if (history == nullptr)
            return;

        beginTransactionOn (*history, "remove modulation");
        const juce::ScopedLock sl (findLock (this));
        c->removeToTrash (history);
    }
    else if (button == &sourceNameButton || button == &sourceIconButton)
    {
        if (auto* s = c->getSource())
            s->showInManagerOf (this);
    }
    else if (button == &polyButton)
    {
        // Taken before isPoly is read, so reading and flipping happen under one hold of the lock.
        const juce::ScopedLock sl (findLock (this));
        c->setPoly (!c->isPoly());
    }
    else if (button == &voiceConstantButton)
    {
        const juce::ScopedLock sl (findLock (this));
        c->setVoiceConstant (!c->isVoiceConstant());
    }
}

void ModulationConnectionGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void ModulationConnectionGUI::refresh()
{
    auto* c = connection.get();
    auto* s = c != nullptr ? c->getSource() : nullptr;
    auto* t = c != nullptr ? c->getTarget() : nullptr;

    // With either end missing, the controls keep their last state and only the repaint happens.
    if (s != nullptr && t != nullptr)
    {
        polyButton.setEnabled (s->isPolyphonic() && s->isVoiceCapable() && t->isPolyphonic() &&
                               t->isVoiceCapable());
        // A notifying change would count as a click and reach buttonClicked, which would flip the
        // connection back.
        polyButton.setToggleState (c->isPoly(), juce::dontSendNotification);

        // Unlike for poly, the source need not be polyphonic here, just voice-capable.
        voiceConstantButton.setEnabled (t->isPolyphonic() && t->allowsPerSampleConnections() &&
                                        t->allowsVoiceConstantConnections() && s->isVoiceCapable());
        voiceConstantButton.setToggleState (c->isVoiceConstant(), juce::dontSendNotification);

        lagHolder.setEnabled (!c->isPoly());
        sourceNameButton.setButtonText (s->getName());
        targetNameButton.setButtonText (t->getName());
    }

    // Needed for the highlight too, which paintOverChildren reads directly from the connection.
    repaint();
}
