#pragma once

#include "AudioDataOverviewImage.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The waveform of a loaded sample: the overview's channels in equal bands over the visible part
    of the component only, and the part that has not loaded yet under the accent. It polls while
    the overview or its part is incomplete (30 ms, 125 ms after a change message) and repaints when
    the content of the nearest zoomer moves or resizes. Clicks pass to the parent.
*/
class AudioLoopGUI : public juce::Component,
                     public ClassMessageListener,
                     public juce::ChangeListener,
                     public juce::Timer,
                     public juce::ComponentListener
{
public:
    explicit AudioLoopGUI (AudioDataOverviewImage* overview = nullptr);

    /** Leaves the overview's class and change messages and the zoomer's content. */
    ~AudioLoopGUI() override;

    /** Listens to the new overview instead of the old one; polls unless it is complete. Once a
        held overview has gone, the view draws nothing until it is given another one or null. */
    void setOverviewImage (AudioDataOverviewImage* overview);
    AudioDataOverviewImage* getOverviewImage() const { return overview.get(); }

    void setVerticalMargin (int pixels);
    int getVerticalMargin() const noexcept { return verticalMargin; }

    /** While set and false, the view draws nothing and stops polling (its model has gone). */
    void setModelCheck (std::function<bool()> isModelAlive);

    /** The local bounds cut by every ancestor's bounds; empty when any cut is empty. */
    juce::Rectangle<int> getVisibleArea() const;

    /** The text shown without an overview (empty when the language file has none). */
    juce::String getPlaceholderText() const;

    /** The component whose moves and resizes are followed, or null. */
    juce::Component* getFollowedContent() const { return content.getComponent(); }

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleClassMessage (ClassMessageBroadcaster*, int) override {}

    static constexpr int pollMs = 30;
    static constexpr int pollAfterChangeMs = 125;
    static constexpr int maxImageSide = 8192;

private:
    // A held overview that has gone is a dead model, unlike an empty slot (none was given).
    bool isModelAlive() const
    {
        return !(heldOverview && overview.get() == nullptr) && (!modelCheck || modelCheck());
    }
    bool isFinished() const;
    void leaveOverview();
    void followContent (juce::Component* newContent);

    juce::WeakReference<AudioDataOverviewImage> overview;
    bool heldOverview = false;
    juce::Component::SafePointer<juce::Component> content;
    std::function<bool()> modelCheck;
    juce::Image image;
    int verticalMargin = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLoopGUI)
};
