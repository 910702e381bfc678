/*
 * Registers one listener on a scene, its band list, its bands and their parameters, and funnels
 * every message into one callback. A list change drops all band registrations and builds them
 * again before calling back, so the callback runs with the current bands followed.
 */
#include "EQSceneWatcher.h"

#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

EQSceneWatcher::EQSceneWatcher (EQScene* s, std::function<void()> callback, ListItem* band)
    : scene (s)
    , onChange (std::move (callback))
    , onlyBand (band)
    , followsOneBand (band != nullptr)
{
    if (s == nullptr)
        return;

    s->getChanges().addChangeListener (this);
    s->addChangeListener (this);
    s->addListListener (this);
    followBands();
}

EQSceneWatcher::~EQSceneWatcher()
{
    leaveBands();
    if (auto* s = scene.get())
    {
        s->getChanges().removeChangeListener (this);
        s->removeChangeListener (this);
        s->removeListListener (this);
    }
}

void EQSceneWatcher::followBands()
{
    auto* s = scene.get();
    if (s == nullptr)
        return;

    // The broadcaster is a raw pointer, so each entry also keeps the weak reference that tells
    // later whether it may still be used.
    auto follow = [this] (ListItem* band, Parameter* parameter, juce::ChangeBroadcaster* b)
    {
        b->addChangeListener (this);
        followed.add ({band, parameter, b, parameter == nullptr});
    };

    auto bands = EQScene::getBandArray (*s);
    if (followsOneBand)
    {
        bands.clear();
        // A band that has died gives null here, which the loop skips. The separate flag keeps that
        // case from being mistaken for following all bands.
        bands.add (dynamic_cast<EQSceneBand*> (onlyBand.get()));
    }

    for (auto* band : bands)
    {
        if (band == nullptr)
            continue;

        follow (band, nullptr, band);
        auto& parameters = band->getParameterList();
        for (int i = 0; i < parameters.getCount(); ++i)
            if (auto* b = dynamic_cast<juce::ChangeBroadcaster*> (parameters.getParameter (i)))
                follow (band, parameters.getParameter (i), b);
    }
}

void EQSceneWatcher::leaveBands()
{
    // Bands are tested by their own reference and parameters by theirs, as a parameter entry holds
    // both.
    for (auto& f : followed)
        if (f.isBand ? f.band != nullptr : f.parameter != nullptr)
            f.broadcaster->removeChangeListener (this);

    followed.clear();
}

void EQSceneWatcher::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (onChange)
        onChange();
}

void EQSceneWatcher::itemAdded (List*, ListItem*)
{
    leaveBands();
    followBands();
    if (onChange)
        onChange();
}

void EQSceneWatcher::itemRemoved (List* list, ListItem* item)
{
    itemAdded (list, item);
}

std::array<juce::ChangeBroadcaster*, 3> colourSelectionsOf (EQScenes& editorInstance)
{
    auto& r = editorInstance.getReferences();
    return {&r.getSelection(), &r.getCurveSelection(), &r.getAnalyserSelection()};
}
