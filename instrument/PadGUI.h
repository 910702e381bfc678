#pragma once

#include "Orbolib/gui/ActivityLight.h"
#include "Orbolib/gui/AudioItemComp.h"

#include <memory>

class MidiRemoteHub;
class Pad;
class PadGrid;

/**
    The tile of one pad in the grid view: mute, name and solo in the top row, the activity light
    below and the pad's note drawn over it. A press on the tile itself plays the pad's note
    (velocity from the press position); the release ends exactly the note that press started,
    whatever happened in between (the pad learned another key, the tile's grid was rebuilt).
    Shift-click selects the rectangle from the last selected pad. Message thread only.
*/
class PadGUI : public AudioItemComp
{
public:
    explicit PadGUI (Pad& pad);

    /** A note the press still holds ends here, under the lock found at the press. */
    ~PadGUI() override;

    Pad* getPad() const { return pad.get(); }
    ActivityLight& getActivityLight() { return *light; }

    /** The note the last press sent and no release ended yet; -1 when none. */
    int getHeldNote() const { return heldNote; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    /** The grid the pad sits in, or null. */
    PadGrid* getPadGrid() const;

    /** Sends the note-off of the held note, if any; true when one was sent. */
    bool releaseHeldNote();

private:
    void playNote (const juce::MouseEvent& e);
    void selectRectangleTo (Pad& clicked);

    juce::WeakReference<Pad> pad;
    std::unique_ptr<ActivityLight> light;

    // What the press sent, so that the release ends that very note on that very queue.
    int heldNote = -1;
    juce::WeakReference<MidiRemoteHub> heldHub;
    juce::CriticalSection* heldLock = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGUI)
};
