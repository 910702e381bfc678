/*
 * Shows an envelope's segments as list rows and keeps them in step with it. The envelope's change
 * messages arrive for any edit, so a cache of weak segment references decides whether the rows
 * really need rebuilding. The list model asks the envelope for its row count, painting and row
 * components, and falls back to empty answers when the envelope is gone.
 */
#include "EnvelopeSegmentModulationsGUI.h"
#include "FlexibleEnvelope.h"

EnvelopeSegmentModulationsGUI::EnvelopeSegmentModulationsGUI (FlexibleEnvelope& env)
    : juce::ListBox ("segemnts", nullptr)
    , envelope (&env)
{
    // The model is a member and does not exist yet when the base class is constructed, so it is
    // attached here.
    setModel (&model);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setRowHeight (24);
    env.addChangeListener (this);
    cache = segmentsOf (env);
    updateContent();
}

EnvelopeSegmentModulationsGUI::~EnvelopeSegmentModulationsGUI()
{
    if (auto* env = envelope.get())
        env->removeChangeListener (this);
    // Members are destroyed before the ListBox base, so the list must let go of the model first.
    setModel (nullptr);
}

FlexibleEnvelope* EnvelopeSegmentModulationsGUI::getEnvelope() const
{
    return envelope.get();
}

juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>>
EnvelopeSegmentModulationsGUI::segmentsOf (const FlexibleEnvelope& env)
{
    juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>> result;
    for (int i = 0; i < env.size(); ++i)
        result.add (env.getSegment (i));
    return result;
}

bool EnvelopeSegmentModulationsGUI::sameSegments (
    const juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>>& cached, const FlexibleEnvelope& env)
{
    if (cached.size() != env.size())
        return false;

    for (int i = 0; i < cached.size(); ++i)
    {
        auto* live = cached.getReference (i).get();
        // If the cache holds A, B, C and the envelope now has A, C, B, the sizes agree but index 1
        // differs, so the rows are rebuilt.
        if (live == nullptr || live != env.getSegment (i))
            return false;
    }

    return true;
}

void EnvelopeSegmentModulationsGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* env = envelope.get();
    // A mere value change stops here, which keeps the row components alive while one of their
    // controls is being dragged.
    if (env == nullptr || sameSegments (cache, *env))
        return;

    cache = segmentsOf (*env);
    updateContent();
}

int EnvelopeSegmentModulationsGUI::Model::getNumRows()
{
    auto* env = owner.envelope.get();
    return env != nullptr ? env->size() : 0;
}

void EnvelopeSegmentModulationsGUI::Model::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                             int height, bool selected)
{
    if (auto* env = owner.envelope.get())
        env->paintListBoxItem (row, g, width, height, selected);
}

juce::Component* EnvelopeSegmentModulationsGUI::Model::refreshComponentForRow (int row, bool,
                                                                               juce::Component* existing)
{
    // createRowComponent() takes over the existing component and deletes it, so it must not be
    // touched after this call.
    if (auto* env = owner.envelope.get())
        return env->createRowComponent (row, existing);

    // A list box model owns the component passed in unless it returns it, so it has to be deleted
    // here too.
    delete existing;
    return nullptr;
}
