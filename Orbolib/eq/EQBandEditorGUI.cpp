/*
 * Builds and lays out a band's editor row and keeps its controls working on the whole band
 * selection. The constructor creates the sliders and gives them edit lockers, then calls
 * changeListenerCallback, which binds the sliders to the matching parameters of the edited bands
 * and records each parameter's band in parameterBands. The lockers read that map when a value
 * changes, to find whose locks to take. Power clicks change this band first and are copied to the
 * other selected bands afterwards, while delete works through the edited bands one by one.
 */
#include "EQBandEditorGUI.h"

#include "EQBandEditLock.h"
#include "EQBandListGUI.h"
#include "EQScene.h"
#include "EQSceneBand.h"
#include "EQScenes.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/core/UndoAbleMutoSoloChange.h"
#include "Orbolib/gui/BriskoLook.h"

#include <utility>

// The band must not be null here, since the base class and the sliders take references into it;
// later code reaches it through the weak reference and copes with its loss.
EQBandEditorGUI::EQBandEditorGUI (EQSceneBand* b)
    : AudioItemComp (*b)
    , band (b)
    , scene (dynamic_cast<EQScene*> (b->getScene()))
{
    const juce::String noLabel;
    frequency = std::make_unique<ToolbarSlider> (0, &b->getFrequency(), noLabel, true);
    gain = std::make_unique<ToolbarSlider> (0, &b->getGain(), noLabel, true);
    width = std::make_unique<ToolbarSlider> (0, &b->getWidthParameter(), noLabel, true);
    type = std::make_unique<ToolbarSlider> (0, &b->getType(), noLabel, false);
    channel = std::make_unique<ToolbarSlider> (0, &b->getChannelParameter(), noLabel, false);
    threshold = std::make_unique<DynamicBandThresholdSlider> (*b);
    ratio = std::make_unique<DynamicBandRatioSlider> (*b);
    attack = std::make_unique<ToolbarSlider> (0, &b->getDetector().getAttack(), noLabel, false);
    release = std::make_unique<ToolbarSlider> (0, &b->getDetector().getRelease(), noLabel, false);
    bypassDynamics = std::make_unique<ToolbarSlider> (0, &b->getBypassDynamics(), noLabel, false);
    range = std::make_unique<ToolbarSlider> (0, &b->getRange(), noLabel, false);
    linearPhase = std::make_unique<ToolbarSlider> (0, &b->getLinearPhase(), noLabel, false);
    sideChainChooser = std::make_unique<SideChainSourceChooser> (b);
    overlay = std::make_unique<BevelOverlayComp>();

    for (auto* s : getSliders())
    {
        // Each driven parameter changes under the locks of its own band's instance (the sliders
        // are the editor's, so it outlives their calls).
        s->setParameterEditLocker (
            [this] (Parameter& changed, const std::function<void()>& edit)
            {
                // A parameter missing from the map, such as one that isn't in the band's list, is
                // edited under this band's instance.
                const auto found = parameterBands.find (&changed);
                auto* owner = found != parameterBands.end() ? found->second.get() : band.get();
                performBandEdit (owner, this, edit);
            });
        addAndMakeVisible (*s);
    }
    // The chooser isn't among getSliders, so the loop above neither shows it nor gives it a
    // locker.
    addAndMakeVisible (*sideChainChooser);
    overlay->setAlwaysOnTop (true);
    addAndMakeVisible (*overlay);

    // The button toggles this band and delivers its click under this band's locks; the copies to
    // the other selected bands follow once those are released, one instance's locks at a time.
    getMuteButton().setEditLocker (
        [this, locker = bandEditLocker (*b, this)] (const std::function<void()>& edit)
        {
            // Delivering the click may delete this editor, so no member is touched afterwards
            // until this pointer has been checked.
            juce::Component::SafePointer<EQBandEditorGUI> self (this);
            deliveringPowerClick = true;
            locker (edit);
            if (self == nullptr)
                return;
            deliveringPowerClick = false;
            // The flag is cleared before copying, so one click leads to at most one round of
            // copies.
            if (std::exchange (powerCopyPending, false))
                copyPowerToSelection();
        });
    getSoloButton().setEditLocker (bandEditLocker (*b, this));

    getDeleteButton().setTooltip (Translate::translate ("EQBand", "4"));
    getMuteButton().setTooltip (Translate::translate ("EQBand", "6"));
    getSoloButton().setTooltip (Translate::translate ("EQBand", "7"));

    setWantsKeyboardFocus (false);
    const int u = BriskoLook::getInstance()->rowHeight;
    // Setting the size calls resized, which places every control, so all of them must exist by
    // now.
    setSize (4 * u, 5 * u);

    // The first binding is made by hand, so that the sliders follow the current selection before
    // any change is announced.
    changeListenerCallback (nullptr);

    setComponentID ("SelectBandEditor");
    getMuteButton().setComponentID ("EQBandMuteButton");
    getSoloButton().setComponentID ("BandSolo");
    getNameLabel().setComponentID ("BandName");
    frequency->setComponentID ("BandFrequency");
    gain->setComponentID ("BandGain");
    width->setComponentID ("BandWidth");
    type->setComponentID ("BandTypeControl");
    channel->setComponentID ("BandChannel");
    threshold->setComponentID ("BandDynamicThreshold");
    ratio->setComponentID ("BandDynamicRatio");
    attack->setComponentID ("Attack");
    release->setComponentID ("Release");
    sideChainChooser->setComponentID ("DynamicKeySource");
    bypassDynamics->setComponentID ("DynamicBypass");
    range->setComponentID ("MakeupGain");
    linearPhase->setComponentID ("LinearPhaseSwitch");
    getDeleteButton().setComponentID ("EQBandClearButton");
}

// The controls are released by hand in reverse order of creation. Left to the automatic order,
// parameterBands, declared last, would be destroyed before the sliders whose lockers look it up.
EQBandEditorGUI::~EQBandEditorGUI()
{
    overlay.reset();
    sideChainChooser.reset();
    linearPhase.reset();
    range.reset();
    bypassDynamics.reset();
    release.reset();
    attack.reset();
    ratio.reset();
    threshold.reset();
    channel.reset();
    type.reset();
    width.reset();
    gain.reset();
    frequency.reset();
}

juce::Array<ParameterSlider*> EQBandEditorGUI::getSliders() const
{
    return {frequency.get(), gain.get(),           width.get(), type.get(),
            channel.get(),   threshold.get(),      ratio.get(), attack.get(),
            release.get(),   bypassDynamics.get(), range.get(), linearPhase.get()};
}

void EQBandEditorGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The width left after two squares is cut into 16 columns: 12 go to the slots, and the name
    // gets the rest, including what rounding loses. At 820 by 20, c is 780 / 16 = 48, the name
    // spans 40 to 204, the slots end at 780, and linear phase and delete fill the last 40 pixels.
    const int c = (w - 2 * h) / 16;

    getMuteButton().setBounds (0, 0, h, h);
    getSoloButton().setBounds (h, 0, h, h);
    getNameLabel().setBounds (2 * h, 0, w - 4 * h - 12 * c, h);

    int x = getNameLabel().getRight();
    for (auto* slot : std::initializer_list<juce::Component*>{
             frequency.get(), gain.get(), width.get(), type.get(), channel.get(), threshold.get(),
             ratio.get(), attack.get(), release.get(), sideChainChooser.get(), bypassDynamics.get(),
             range.get()})
    {
        slot->setBounds (x, 0, c, h);
        x += c;
    }

    linearPhase->setBounds (x, 0, h, h);
    getDeleteButton().setBounds (x + h, 0, h, h);
    overlay->setBounds (getLocalBounds());
}

juce::Array<EQSceneBand*> EQBandEditorGUI::getEditedBands() const
{
    juce::Array<EQSceneBand*> bands;
    // Selected items that aren't bands are skipped, so a selection made up only of such items also
    // falls back to this band. The result is empty only when that band is gone too.
    for (auto* item : getSelection().getItemArray())
        if (auto* b = dynamic_cast<EQSceneBand*> (item))
            bands.add (b);

    if (bands.isEmpty())
        if (auto* b = band.get())
            bands.add (b);
    return bands;
}

// Rebinds every slider child from scratch; the source is ignored, so the constructor can pass
// null.
void EQBandEditorGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    sideChainChooser->setEnabled (b->isDynamic());

    const auto bands = getEditedBands();
    parameterBands.clear();

    for (int n = getNumChildComponents(); --n >= 0;)
    {
        auto* slider = dynamic_cast<ParameterSlider*> (getChildComponent (n));
        if (slider == nullptr)
            continue;

        // The main parameter has to be read before clearParameters, because its position in this
        // band's list is what finds its counterparts in the other bands.
        auto* main = slider->getMainParameter();
        const int index = main != nullptr ? b->getParameterList().indexOf (main) : -1;
        slider->clearParameters();

        if (index < 0)
        {
            // Not one of the band's: the slider keeps driving what it shows.
            if (main != nullptr)
                slider->addParameter (main);
            continue;
        }

        // The same index is taken from each edited band's list. With three bands selected and
        // index 4, the slider ends up driving three parameters, and the map gains three entries,
        // each naming its own band. A band with nothing at that index is left out.
        for (int k = bands.size(); --k >= 0;)
        {
            auto* p = bands.getUnchecked (k)->getParameterList().getParameter (index);
            if (p == nullptr)
                continue;
            slider->addParameter (p);
            parameterBands[p] = bands.getUnchecked (k);
        }
    }

    repaint();
}

void EQBandEditorGUI::buttonClicked (juce::Button* button)
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    if (button == &getDeleteButton())
    {
        // The transaction is opened once, ahead of the loop, and its history is shared by all the
        // removals.
        auto* history = beginTransaction ("delete bands", this);
        juce::Array<juce::WeakReference<EQSceneBand>> doomed;
        for (auto* d : getEditedBands())
            doomed.add (d);

        // One instance's locks at a time; an earlier removal may have taken a later band along.
        for (int n = doomed.size(); --n >= 0;)
            if (auto* d = doomed.getReference (n).get())
                performBandEdit (d, this, [d, history] { d->removeToTrash (history); });
        return;
    }

    if (button == &getMuteButton())
    {
        // While the click is still being delivered, this band's locks are held, so the copy is
        // only noted here and the mute button's locker makes it later. A click arriving any other
        // way is copied at once.
        if (deliveringPowerClick)
            powerCopyPending = true;
        else
            copyPowerToSelection();
    }
}

void EQBandEditorGUI::copyPowerToSelection()
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    // Read after the click has toggled this band, so the others take on its new state rather than
    // each flipping their own: with this band just muted, one that was already muted stays so.
    const bool muted = b->isMuted();
    auto* history = findHistory (&getMuteButton());

    // The targets are gathered before any edit, so a selection that changes meanwhile can't
    // disturb the loop. They are held weakly because an earlier edit may remove a later band.
    juce::Array<juce::WeakReference<EQSceneBand>> others;
    for (auto* item : getSelection().getItemArray())
        if (auto* o = dynamic_cast<EQSceneBand*> (item); o != nullptr && o != b)
            others.add (o);

    for (int n = others.size(); --n >= 0;)
    {
        auto* o = others.getReference (n).get();
        if (o == nullptr)
            continue;
        // With a history the change is performed as an undoable action; without one the state is
        // set directly.
        performBandEdit (o, this,
                         [o, muted, history]
                         {
                             if (history != nullptr)
                                 history->perform (new UndoAbleMutoSoloChange (*o, muted));
                             else
                                 o->setMuted (muted);
                         });
    }
}

// Drawn after the children, so the state frame lies over the controls; nothing is drawn once the
// band is gone.
void EQBandEditorGUI::paintOverChildren (juce::Graphics& g)
{
    // Half of the 10-pixel stroke lies outside, so a 5-pixel frame shows.
    if (auto* b = band.get())
        EQBandListGUI::paintBandState (g, *b, getLocalBounds(), 10.0f);
}
