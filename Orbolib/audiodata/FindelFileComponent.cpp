/*
 * Keeps a file chooser row and its record in step: a choice in the row is offered to the record,
 * and the record's change message brings its file back into the row.
 */
#include "FindelFileComponent.h"

#include "Orbolib/gui/BriskoLook.h"

FindelFileComponent::FindelFileComponent (FindelFile& r)
    : juce::FilenameComponent ({}, r.getFile(), true, r.getFile().isDirectory(), false, {}, {}, "findel")
    , record (&r)
{
    r.addChangeListener (this);
    addListener (this);
}

FindelFileComponent::~FindelFileComponent()
{
    removeListener (this);

    if (auto* r = record.get())
        r->removeChangeListener (this);
}

void FindelFileComponent::paint (juce::Graphics& g)
{
    auto* r = record.get();

    // A folder of that name counts as missing too, since existsAsFile is false for it.
    if (r == nullptr || !r->getFile().existsAsFile())
        g.fillAll (BriskoLook::getInstance()->accentColour.withAlpha (0.2f));
}

void FindelFileComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A notification here would offer the record's own change back to it as a new choice.
    if (auto* r = record.get())
        setCurrentFile (r->getFile(), true, juce::dontSendNotification);

    repaint();
}

void FindelFileComponent::filenameComponentChanged (juce::FilenameComponent*)
{
    if (auto* r = record.get())
        r->filenameComponentChanged (this);
}
