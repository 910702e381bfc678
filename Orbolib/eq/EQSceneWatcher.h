#pragma once

#include "Orbolib/core/ListListener.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>

class EQScene;
class EQScenes;
class ListItem;
class Parameter;

/**
    Calls back on every change message of a scene that a drawing of it shows: the scene's own
    changes, its band list, each band and each band's parameters. Bands are followed again when
    the list changes. Holds everything weakly. Message thread only.
*/
class EQSceneWatcher : public juce::ChangeListener, public ListListener
{
public:
    /** With a band given, only that band of the scene is followed. */
    EQSceneWatcher (EQScene* scene, std::function<void()> onChange, ListItem* onlyBand = nullptr);
    ~EQSceneWatcher() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void itemAdded (List* list, ListItem* item) override;
    void itemRemoved (List* list, ListItem* item) override;

private:
    void followBands();
    void leaveBands();

    juce::WeakReference<EQScene> scene;
    std::function<void()> onChange;
    juce::WeakReference<ListItem> onlyBand;
    const bool followsOneBand;

    // A band or parameter is left only while it lives.
    struct Followed
    {
        juce::WeakReference<ListItem> band;
        juce::WeakReference<Parameter> parameter;
        juce::ChangeBroadcaster* broadcaster;
        bool isBand;
    };
    juce::Array<Followed> followed;

    JUCE_DECLARE_NON_COPYABLE (EQSceneWatcher)
};

/** The selections an editor's colours follow: its reference list's, its curve and its analyser
    selection. */
std::array<juce::ChangeBroadcaster*, 3> colourSelectionsOf (EQScenes& editorInstance);
