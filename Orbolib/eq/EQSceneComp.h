#pragma once

#include "Orbolib/gui/AudioItemCompLight.h"

class EQScene;

/** The list row of one EQ scene: name, delete and "D". Message thread only. */
class EQSceneComp : public AudioItemCompLight
{
public:
    explicit EQSceneComp (EQScene* scene);
    ~EQSceneComp() override;

    void resized() override;

    /** The scene becomes the only selected one of its list. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Delete goes to the row; "D" begins "duplicate scene" and changes nothing else. */
    void buttonClicked (juce::Button* button) override;

    juce::TextButton& getDuplicateButton() { return duplicateButton; }

private:
    juce::TextButton duplicateButton{"D"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSceneComp)
};
