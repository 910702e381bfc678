/*
 * Lays out the controls of one band in six equal lines and ties each slider to a parameter of that
 * band. Sliders and the mute and solo buttons get an edit locker for the band, while delete and
 * move go through a history transaction and performBandEdit(). The band is held weakly, so
 * callbacks that arrive after its removal return without doing anything. Highlight, mute veil and
 * outline are painted over the finished controls.
 */
#include "EQBandListGUI.h"

#include "EQBandEditLock.h"
#include "EQInstanceEdit.h"
#include "EQScene.h"
#include "EQSceneBand.h"
#include "EQScenes.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/gui/BriskoLook.h"

namespace
{
std::unique_ptr<ToolbarSlider> sliderOn (Parameter& parameter)
{
    return std::make_unique<ToolbarSlider> (0, &parameter, juce::String(), false);
}
} // namespace

// The band must not be null: it is dereferenced for the base class before the body runs.
EQBandListGUI::EQBandListGUI (EQSceneBand* b)
    : AudioItemComp (*b)
    , band (b)
    , scene (dynamic_cast<EQScene*> (b->getScene()))
{
    frequency = sliderOn (b->getFrequency());
    gain = sliderOn (b->getGain());
    width = sliderOn (b->getWidthParameter());
    type = sliderOn (b->getType());
    linearPhase = sliderOn (b->getLinearPhase());
    gainQ = sliderOn (b->getGainQInteraction());
    boostRatio = sliderOn (b->getBoostRatio());
    channel = sliderOn (b->getChannelParameter());
    threshold = sliderOn (b->getDetector().getThreshold());
    ratio = sliderOn (b->getRatio());
    attack = sliderOn (b->getDetector().getAttack());
    release = sliderOn (b->getDetector().getRelease());
    bypassDynamics = sliderOn (b->getBypassDynamics());
    range = sliderOn (b->getRange());
    sideChainChooser = std::make_unique<SideChainSourceChooser> (b);

    // getSliders() relies on all the sliders above having been created, as each pointer is
    // dereferenced here.
    for (auto* s : getSliders())
    {
        s->setEditLocker (bandEditLocker (*b, this));
        addAndMakeVisible (*s);
    }
    getMuteButton().setEditLocker (bandEditLocker (*b, this));
    getSoloButton().setEditLocker (bandEditLocker (*b, this));

    nextButton.addListener (this);
    previousButton.addListener (this);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (*sideChainChooser);

    getDeleteButton().setTooltip (Translate::translate ("EQBand", "4"));
    getMuteButton().setTooltip (Translate::translate ("EQBand", "6"));
    getSoloButton().setTooltip (Translate::translate ("EQBand", "7"));

    // Six row heights tall, so each of the six lines in resized() is exactly one row height.
    const int u = BriskoLook::getInstance()->rowHeight;
    setSize (6 * u, 6 * u);

    setComponentID ("SelectBandEditor");
    previousButton.setComponentID ("EQBandMovePrev");
    nextButton.setComponentID ("EQBandMoveNext");
    getNameLabel().setComponentID ("BandName");
    getDeleteButton().setComponentID ("EQBandClearButton");
    getMuteButton().setComponentID ("EQBandMuteButton");
    getSoloButton().setComponentID ("BandSolo");
    type->setComponentID ("BandTypeControl");
    channel->setComponentID ("BandChannel");
    linearPhase->setComponentID ("LinearPhaseSwitch");
    frequency->setComponentID ("BandFrequency");
    gain->setComponentID ("BandGain");
    width->setComponentID ("BandWidth");
    sideChainChooser->setComponentID ("DynamicKeySource");
    bypassDynamics->setComponentID ("DynamicBypass");
    attack->setComponentID ("Attack");
    release->setComponentID ("Release");
    range->setComponentID ("MakeupGain");

    // Brings the controls to the band's present state without waiting for its first message.
    changeListenerCallback (nullptr);
}

EQBandListGUI::~EQBandListGUI()
{
    // The listeners go first, then the chooser, which was created after the sliders.
    nextButton.removeListener (this);
    previousButton.removeListener (this);
    sideChainChooser.reset();

    // Reverse order of construction.
    for (auto* s : {&range, &bypassDynamics, &release, &attack, &ratio, &threshold, &channel, &boostRatio,
                    &gainQ, &linearPhase, &type, &width, &gain, &frequency})
        s->reset();
}

juce::Array<ToolbarSlider*> EQBandListGUI::getSliders() const
{
    return {frequency.get(), gain.get(),       width.get(),          type.get(),      linearPhase.get(),
            gainQ.get(),     boostRatio.get(), channel.get(),        threshold.get(), ratio.get(),
            attack.get(),    release.get(),    bypassDynamics.get(), range.get()};
}

void EQBandListGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The height of one line; integer division leaves any remainder empty at the bottom.
    const int c = h / 6;
    int x = 0;

    // Each control of a line starts at the right edge of the previous one.
    auto place = [&x] (juce::Component& comp, int y, int width, int height)
    {
        comp.setBounds (x, y, width, height);
        x += width;
    };

    x = 0;
    // The two move buttons share one square: at h = 120, c is 20 and each is 10 px wide. The name
    // then starts at x = 20.
    place (previousButton, 0, h / 12, c);
    place (nextButton, 0, c - h / 12, c);
    x = c;
    place (getNameLabel(), 0, w - 2 * c, c);
    place (getDeleteButton(), 0, c, c);

    x = 0;
    // The last control of a line takes the rounding remainder, so the line ends exactly at the
    // right edge. At w = 123 four controls get 24 px and the fifth gets 27.
    place (getMuteButton(), c, w / 5, c);
    place (getSoloButton(), c, w / 5, c);
    place (*type, c, w / 5, c);
    place (*channel, c, w / 5, c);
    place (*linearPhase, c, w - 4 * (w / 5), c);

    x = 0;
    place (*frequency, 2 * c, w / 3, c);
    place (*gain, 2 * c, w / 3, c);
    place (*width, 2 * c, w - 2 * (w / 3), c);

    x = 0;
    place (*gainQ, 3 * c, w / 2, c);
    place (*boostRatio, 3 * c, w - w / 2, c);

    x = 0;
    place (*threshold, 4 * c, w / 4, c);
    place (*ratio, 4 * c, w / 4, c);
    place (*sideChainChooser, 4 * c, w / 4, c);
    place (*bypassDynamics, 4 * c, w - 3 * (w / 4), c);

    x = 0;
    place (*attack, 5 * c, w / 3, c);
    place (*release, 5 * c, w / 3, c);
    place (*range, 5 * c, w - 2 * (w / 3), c);
}

void EQBandListGUI::buttonClicked (juce::Button* button)
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    // Mute and solo changed only this band in their own handling.
    const bool remove = button == &getDeleteButton();
    const bool later = button == &nextButton;
    // Leaves before a transaction is begun, so other buttons add no empty "move band" step.
    if (!remove && !later && button != &previousButton)
        return;

    // Without a history the list's removal and moves do nothing.
    auto* history = findHistory (this);
    if (history == nullptr)
        return;

    beginTransactionOn (*history, remove ? "delete band" : "move band");
    // The locals are captured by value; the button was already resolved to remove, later or
    // earlier, so the edit doesn't touch the component.
    performBandEdit (b, this,
                     [b, history, remove, later]
                     {
                         if (remove)
                             b->removeToTrash (history);
                         else if (later)
                             b->moveDown (history);
                         else
                             b->moveUp (history);
                     });
}

void EQBandListGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    // The base class updates its own part first; the key source chooser is then enabled only for a
    // dynamic band.
    AudioItemComp::changeListenerCallback (source);
    sideChainChooser->setEnabled (b->isDynamic());
}

void EQBandListGUI::paintBandState (juce::Graphics& g, EQSceneBand& b, juce::Rectangle<int> area,
                                    float outlineThickness)
{
    auto* look = BriskoLook::getInstance();
    // Both fills cover the whole clip region and not just the given area, which bounds the outline
    // alone. The veil comes second, so it also darkens the highlight of a muted band.
    if (b.isHighlighted())
        g.fillAll (look->accentColour.withAlpha (0.2f));
    if (b.isMuted())
        g.fillAll (look->darkColour.withAlpha (0.75f));

    // A band without an instance has no colour to show and gets no outline.
    if (auto* instance = instanceOfBand (&b))
    {
        g.setColour (instance->getColour().withAlpha (0.2f));
        // The line is centred on the area's edge: at thickness 5 and an area equal to the
        // component's bounds, only the inner 2.5 px are visible.
        g.drawRoundedRectangle (area.toFloat(), 10.0f, outlineThickness);
    }
}

// Runs after the child components are painted, so the veil dims the controls too.
void EQBandListGUI::paintOverChildren (juce::Graphics& g)
{
    if (auto* b = band.get())
        paintBandState (g, *b, getLocalBounds(), 5.0f);
}
