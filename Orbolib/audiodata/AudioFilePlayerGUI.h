#pragma once

#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioFilePlayer;

/**
    The strip of a preview player: play button, volume and tune, and below them the waveform of
    the current file with its play line. A click on the waveform plays (the right button from the
    clicked point), a drag carries the file. It reads only what the player publishes, so painting
    and polling never take the player's lock nor open the file. A player that has gone leaves an
    empty strip that ignores input. Message thread only.
*/
class AudioFilePlayerGUI : public juce::FilePreviewComponent,
                           public juce::Button::Listener,
                           public juce::Timer
{
public:
    /** The current file's waveform with the play position. */
    class Overview : public juce::ChangeListener, public juce::Timer, public juce::Component
    {
    public:
        explicit Overview (AudioFilePlayer* player);
        ~Overview() override;

        /** Points the player's overview at its file; rebuilds once complete and polls. */
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** Stops once the peaks are complete and the player is quiet; rebuilds and repaints. */
        void timerCallback() override;

        void resized() override;
        void paint (juce::Graphics& g) override;

        /** Draws the whole source, one band per channel from the top, into a new image. */
        void rebuildImage();
        bool hasImage() const;

        static constexpr int pollMs = 100;
        static constexpr int maxImageSide = 8192;

    private:
        void follow();

        juce::WeakReference<AudioFilePlayer> player;
        juce::Image image;
        juce::CriticalSection imageLock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overview)
    };

    explicit AudioFilePlayerGUI (AudioFilePlayer* player);
    ~AudioFilePlayerGUI() override;

    /** The sample under x on a waveform of the width: 0 at width 0, computed in double. */
    static juce::int64 sampleAt (double x, int width, juce::int64 length);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void selectedFileChanged (const juce::File& file) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}

    Overview& getOverview() { return overview; }
    IconButton& getPlayButton() { return playButton; }
    ToolbarSlider& getVolumeSlider() { return volume; }
    ToolbarSlider& getTuneSlider() { return tune; }
    AudioFilePlayer* getPlayer() const;

    static constexpr int pollMs = 100;

private:
    bool comesFrom (const juce::MouseEvent& e, juce::Component& c) const;

    // The player, or null once it has gone; then the controls are hidden for good.
    AudioFilePlayer* livePlayer();

    juce::WeakReference<AudioFilePlayer> player;
    Overview overview;
    IconButton playButton{"play", "Play"};
    ToolbarSlider volume;
    ToolbarSlider tune;
    BevelOverlayComp overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerGUI)
};
