/*
 * Draws the preview strip and turns mouse events into start, stop or a file drag. Both components
 * hold the player weakly and look it up again when they need it, since it can be deleted before
 * them. A change message points the player's peaks at the current file and starts a timer, which
 * redraws a cached image until the peaks are complete and nothing plays. Painting combines that
 * image with the published length and position, while a second timer copies the playing state into
 * the button.
 */
#include "AudioFilePlayerGUI.h"
#include "AudioFilePlayer.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

AudioFilePlayerGUI::Overview::Overview (AudioFilePlayer* p)
    : player (p)
{
    setComponentID ("WaveView");
    setName ("WaveView");

    if (p != nullptr)
    {
        // The current file is followed at once, because a change message sent before this view
        // registered never reached it.
        p->addChangeListener (this);
        follow();
    }
}

AudioFilePlayerGUI::Overview::~Overview()
{
    stopTimer();

    // The weak reference is null when the player was deleted first, and then there is no listener
    // list left to leave.
    if (auto* p = player.get())
        p->removeChangeListener (this);
}

void AudioFilePlayerGUI::Overview::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* p = player.get();

    if (p != nullptr && source == static_cast<juce::ChangeBroadcaster*> (p))
        follow();
}

void AudioFilePlayerGUI::Overview::follow()
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    auto& peaks = p->getOverviewImage();
    peaks.setSource (p->getFile(), nullptr);

    if (peaks.isComplete())
    {
        rebuildImage();
        repaint();
    }

    // Started even when the peaks are complete, since the play line still has to move;
    // timerCallback ends it.
    startTimer (pollMs);
}

void AudioFilePlayerGUI::Overview::timerCallback()
{
    auto* p = player.get();

    if (p == nullptr)
    {
        stopTimer();
        return;
    }

    // No early return here: one last rebuild and repaint bring in the final peaks and remove the
    // play line. The next change message starts the timer again through follow.
    if (p->getOverviewImage().isComplete() && !p->isPlayingNow())
        stopTimer();

    rebuildImage();
    repaint();
}

void AudioFilePlayerGUI::Overview::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        rebuildImage();
}

bool AudioFilePlayerGUI::Overview::hasImage() const
{
    const juce::ScopedLock sl (imageLock);
    return image.isValid();
}

void AudioFilePlayerGUI::Overview::rebuildImage()
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    auto& peaks = p->getOverviewImage();
    const auto channels = peaks.getNumChannels();

    if (channels < 1 || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Drawn scaled into the bounds, so a huge component costs no more than the largest image.
    const auto width = juce::jmin (getWidth(), maxImageSide);
    const auto height = juce::jmin (getHeight(), maxImageSide);
    const juce::ScopedLock sl (imageLock);
    image = juce::Image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // Integer division: 101 rows and 2 channels give bands of 50 and leave the last row
    // transparent. With more channels than rows the band is 0, and the image stays blank but
    // valid.
    const auto band = height / channels;

    if (band > 0)
        for (int i = 0; i < channels; ++i)
            peaks.paint (g, 0, i * band, image.getWidth(), band, 0.0, 1.0, i);
}

void AudioFilePlayerGUI::Overview::paint (juce::Graphics& g)
{
    auto* p = player.get();

    if (p == nullptr)
        return;

    const auto length = p->getFileLength();
    const juce::ScopedLock sl (imageLock);

    if (length <= 0 || !image.isValid())
        return;

    auto* look = BriskoLook::getInstance();
    BriskoLook::drawBevelBox (g, look->baseColour.withMultipliedBrightness (0.5f), 0.0f, 0.0f,
                              (float)getWidth(), (float)getHeight(), -10.0f);
    g.drawImage (image, getLocalBounds().toFloat());

    if (p->isPlayingNow())
    {
        const auto position = p->getPlayPosition();

        if (position >= 0)
        {
            // At width 300, position 44100 of 88200 gives x = 150. The return above keeps a length
            // of 0 from dividing here.
            const auto x = (int)(getWidth() * ((double)position / (double)length));
            g.setColour (look->accentColour);
            g.fillRect (x, 0, 1, getHeight());
        }
    }
}

AudioFilePlayerGUI::AudioFilePlayerGUI (AudioFilePlayer* p)
    : player (p)
    , overview (p)
    , volume (1, p != nullptr ? &p->getVolume() : nullptr, {}, false)
    , tune (2, p != nullptr ? &p->getTune() : nullptr, {}, false)
{
    playButton.setComponentID ("Play");
    playButton.setTooltip ({});
    volume.setComponentID ("Volume");
    tune.setComponentID ("Tune");

    addAndMakeVisible (overview);
    addAndMakeVisible (overlay);
    addAndMakeVisible (playButton);
    addAndMakeVisible (volume);
    addAndMakeVisible (tune);

    // The button is handled on mouse-down here, not as its listener, so that a click acts once.
    overview.addMouseListener (this, true);
    playButton.addMouseListener (this, true);
    startTimer (pollMs);
}

AudioFilePlayerGUI::~AudioFilePlayerGUI()
{
    stopTimer();
    overview.removeMouseListener (this);
    playButton.removeMouseListener (this);
}

AudioFilePlayer* AudioFilePlayerGUI::getPlayer() const
{
    return player.get();
}

AudioFilePlayer* AudioFilePlayerGUI::livePlayer()
{
    auto* p = player.get();

    if (p == nullptr)
        for (auto* child : getChildren())
            child->setVisible (false);

    return p;
}

void AudioFilePlayerGUI::paint (juce::Graphics&)
{
    // Before the children paint: a gone player leaves no controls on screen, not even until the
    // next poll.
    livePlayer();
}

juce::int64 AudioFilePlayerGUI::sampleAt (double x, int width, juce::int64 length)
{
    if (width <= 0 || length <= 0)
        return 0;

    // At width 300 and length 88200, x = 150 gives 44100. A drag can leave the component, so x =
    // -5 clamps to 0 and anything past the right edge to the length.
    const auto sample = x / (double)width * (double)length;
    return (juce::int64)juce::jlimit (0.0, (double)length, sample);
}

void AudioFilePlayerGUI::resized()
{
    const auto u = BriskoLook::getInstance()->rowHeight;
    const auto b = getWidth() / 3;
    playButton.setBounds (0, 0, b, u);
    volume.setBounds (b, 0, b, u);
    // Tune takes what the division by three leaves over: a width of 100 gives 33, 33 and 34.
    tune.setBounds (volume.getRight(), 0, getWidth() - volume.getRight(), u);
    overview.setBounds (0, u, getWidth(), getHeight() - u);
    overlay.setBounds (overview.getBounds());
}

bool AudioFilePlayerGUI::comesFrom (const juce::MouseEvent& e, juce::Component& c) const
{
    // The listeners are registered for nested children too, and this component's own events reach
    // the same handlers, so the origin test has to accept descendants and reject the rest.
    return e.eventComponent == &c || c.isParentOf (e.eventComponent);
}

void AudioFilePlayerGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* p = livePlayer();

    if (p == nullptr || !comesFrom (e, playButton))
        return;

    // The toggle state is what the last poll wrote, and a voice still fading out counts as playing
    // there.
    if (playButton.getToggleState())
        p->stop();
    else
        p->start (0, 1.0f);
}

void AudioFilePlayerGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* p = livePlayer();

    // A press that has not moved is left to mouseUp, which treats it as a click.
    if (p == nullptr || !comesFrom (e, overview) || !e.mods.isLeftButtonDown() ||
        e.getDistanceFromDragStart() == 0)
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();

    // A drag that runs already carries this file; refilling it would empty the payload under it.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (container->isDragAndDropActive())
            return;

    payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->setHistory (findHistory (this));
    payload->setDragModifiers (e.mods);

    if (p->getFile().existsAsFile())
        payload->addFile (p->getFile().getFullPathName());

    payload->startDrag (this);
}

void AudioFilePlayerGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* p = livePlayer();

    if (p == nullptr || !comesFrom (e, overview))
        return;

    const auto still = !e.mouseWasDraggedSinceMouseDown();

    // The popup test comes first because on macOS a ctrl-click also reports the left button.
    if (still && e.mods.isPopupMenu())
    {
        const auto x = (double)e.getEventRelativeTo (&overview).position.x;
        p->startAt (sampleAt (x, overview.getWidth(), p->getFileLength()));
    }
    else if (still && e.mods.isLeftButtonDown())
    {
        p->startAt (0);
    }
    else
    {
        // Reached after a drag or with another button, so letting go of a dragged file also ends
        // the preview.
        p->stop();
    }
}

void AudioFilePlayerGUI::selectedFileChanged (const juce::File& file)
{
    if (auto* p = player.get())
    {
        // The file is set first because start plays whichever one is current.
        p->setFile (file);
        p->start (0, 1.0f);
    }
}

void AudioFilePlayerGUI::timerCallback()
{
    // Unlike the waveform's timer, this one keeps running while the player is quiet, so that a
    // start made elsewhere still shows on the button.
    if (auto* p = livePlayer())
        playButton.setToggleStateAndUpdate (p->isPlayingNow());
    else
        stopTimer();
}
