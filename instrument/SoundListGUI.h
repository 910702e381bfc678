#pragma once

#include "Orbolib/gui/AudioItemComp.h"

class BriskoSound;

/** The row of a sound in the sound list: name, a ">" button that acts as the row itself, mute
    and solo. Holds the sound weakly. Message thread only. */
class SoundListGUI : public AudioItemComp, public juce::Label::Listener
{
public:
    explicit SoundListGUI (BriskoSound& sound);
    ~SoundListGUI() override;

    void resized() override;

    /** Only a drag that starts on the name drags the sound. */
    void mouseDrag (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label*) override {}

    juce::TextButton& getShowButton() { return showButton; }

private:
    juce::TextButton showButton{">"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundListGUI)
};
