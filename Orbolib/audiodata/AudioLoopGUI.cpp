/*
 * Draws the visible part of a waveform and keeps it current while the sample loads.
 * setOverviewImage attaches the view to an overview and starts the timer if there is more to come;
 * timer ticks, change messages and moves of the zoomer's content lead to a repaint, and paint
 * reads the overview and its part afresh. The timer ends once isFinished holds or the model has
 * gone. Overview and content are held weakly, since either may be deleted before the view.
 */
#include "AudioLoopGUI.h"
#include "AudioDataPart.h"

#include "Orbolib/core/Translate.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/Zoomed.h"
#include "Orbolib/gui/Zoomer.h"

AudioLoopGUI::AudioLoopGUI (AudioDataOverviewImage* o)
{
    setName ("WaveView");
    setInterceptsMouseClicks (false, true);
    setOverviewImage (o);
}

AudioLoopGUI::~AudioLoopGUI()
{
    stopTimer();
    leaveOverview();
    followContent (nullptr);
}

void AudioLoopGUI::leaveOverview()
{
    if (auto* old = overview.get())
    {
        old->removeClassListener (this);
        old->removeChangeListener (this);
    }
}

void AudioLoopGUI::setOverviewImage (AudioDataOverviewImage* o)
{
    // Null must get through when a held overview has died: both pointers are null then, but
    // heldOverview has to be reset before the placeholder can appear.
    if (o == overview.get() && (o != nullptr || !heldOverview))
        return;

    leaveOverview();
    overview = o;
    heldOverview = o != nullptr;
    stopTimer();

    if (o != nullptr)
    {
        o->addClassListener (this);
        o->addChangeListener (this);

        if (!isFinished())
            startTimer (pollMs);
    }

    repaint();
}

bool AudioLoopGUI::isFinished() const
{
    auto* o = overview.get();

    if (o == nullptr || !o->isComplete())
        return false;

    // A complete overview without a part counts as finished; with a part, its progress must have
    // reached exactly 1.0.
    auto* p = o->getPart();
    return p == nullptr || p->getProgress() == 1.0;
}

void AudioLoopGUI::setVerticalMargin (int pixels)
{
    verticalMargin = pixels;
    repaint();
}

void AudioLoopGUI::setModelCheck (std::function<bool()> check)
{
    modelCheck = std::move (check);
    repaint();
}

juce::Rectangle<int> AudioLoopGUI::getVisibleArea() const
{
    auto visible = getLocalBounds();

    // A view 1000 wide at x = -300 in a parent 400 wide sees that parent as 300 to 700, so its
    // visible area starts at 300 and is 400 wide.
    for (auto* p = getParentComponent(); p != nullptr && !visible.isEmpty(); p = p->getParentComponent())
        visible = visible.getIntersection (getLocalArea (p, p->getLocalBounds()));

    return visible.isEmpty() ? juce::Rectangle<int>() : visible;
}

juce::String AudioLoopGUI::getPlaceholderText() const
{
    // The section is the view's name, so that products may rename the view and its text.
    const auto section = getName();
    const auto text = Translate::translate (section, "13");
    return text == Translate::missingText (section, "13") ? juce::String() : text;
}

void AudioLoopGUI::paint (juce::Graphics& g)
{
    if (!isModelAlive())
        return;

    // A view without a bounding parent could ask for any size; the image stays within bounds.
    const auto area = getVisibleArea();
    const auto visible = area.withSize (juce::jmin (area.getWidth(), maxImageSide),
                                        juce::jmin (area.getHeight(), maxImageSide));

    if (visible.isEmpty())
        return;

    g.reduceClipRegion (visible);
    auto* look = BriskoLook::getInstance();
    auto* o = overview.get();

    if (o == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.setFont (BriskoLook::getLabelFont ((float)getWidth(), 0.0f));
        g.drawFittedText (getPlaceholderText(), getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    image = juce::Image (juce::Image::ARGB, visible.getWidth(), visible.getHeight(), true);
    {
        juce::Graphics ig (image);
        ig.fillAll (look->baseColour.withMultipliedBrightness (0.5f));

        auto* p = o->getPart();
        const auto channels = p != nullptr ? p->getNumChannels() : 0;

        if (channels > 0 && getWidth() > 0)
        {
            // With 200 visible pixels, a margin of 10 and 2 channels, a band is (200 - 20) / 2 =
            // 90 high, at y = 10 and 100. Too little height gives 0 or less, and no channel is
            // drawn.
            const auto band = (visible.getHeight() - 2 * verticalMargin) / channels;
            // Fractions of the whole width: 300 to 700 of 1000 asks the overview for 0.3 to 0.7.
            const auto start = (double)visible.getX() / getWidth();
            const auto end = (double)visible.getRight() / getWidth();

            if (band > 0)
                for (int i = 0; i < channels; ++i)
                    o->paint (ig, 0, verticalMargin + i * band, visible.getWidth(), band, start, end, i);
        }
    }

    g.drawImageAt (image, visible.getX(), visible.getY());

    if (auto* p = o->getPart())
    {
        const auto progress = p->getProgress();

        if (progress < 1.0)
        {
            // At progress 0.25 and a width of 800 the tint covers 200 to 800, cut by the clip
            // region set above.
            const auto left = juce::roundToInt (juce::jlimit (0.0, 1.0, progress) * getWidth());
            g.setColour (look->accentColour.withAlpha (0.3f));
            g.fillRect (left, 0, getWidth() - left, getHeight());
        }
    }
}

void AudioLoopGUI::parentHierarchyChanged()
{
    juce::Component* newContent = nullptr;

    if (auto* zoomer = findParentComponentOfClass<Zoomer>())
        if (auto* zoomed = zoomer->getZoomed())
            newContent = zoomed->getContent();

    followContent (newContent);
}

void AudioLoopGUI::followContent (juce::Component* newContent)
{
    if (newContent == content.getComponent())
        return;

    if (auto* old = content.getComponent())
        old->removeComponentListener (this);

    content = newContent;

    if (newContent != nullptr)
        newContent->addComponentListener (this);
}

void AudioLoopGUI::componentMovedOrResized (juce::Component&, bool, bool)
{
    // paint draws only the visible part, which can change when the content moves even if this
    // view's own bounds do not.
    repaint();
}

void AudioLoopGUI::timerCallback()
{
    // Repainted before the stop test, so the finished state is drawn once more.
    repaint();

    if (overview.get() == nullptr || !isModelAlive() || isFinished())
        stopTimer();
}

void AudioLoopGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* o = overview.get();

    if (o == nullptr || o->isComplete())
    {
        repaint();
        return;
    }

    // On a running timer this replaces the interval and restarts the countdown.
    startTimer (pollAfterChangeMs);
}
