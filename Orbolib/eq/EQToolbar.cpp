/*
 * Builds the EQ's toolbar, the value popup of a single band and a listener that empties the
 * reference selection. The toolbar works with two instances: the one it was made for, whose power
 * and linear-phase parameters are bound once, and the edited one, which the reference list
 * supplies and which can change with its selection. A selection change runs
 * changeListenerCallback, which rebinds dry and wet, rebuilds the preset bar, then lays out and
 * repaints. Both instances are held weakly, so either may go before the toolbar, and edits of the
 * edited one run through its performLocked.
 */
#include "EQToolbar.h"

#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/frame/MiniHistoryGUI.h"
#include "Orbolib/fx/MultiFxProduct.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/CompPopup.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/UIControllButton.h"

namespace
{
/** Edits of the instance run under its own locks; once it is gone they change nothing. */
EditLocker lockerOf (EQScenes& target)
{
    // The locker is stored in controls that can outlive the instance, so it captures a weak
    // reference and looks the instance up again at every edit.
    juce::WeakReference<EQScenes> weak (&target);
    return [weak] (const std::function<void()>& edit)
    {
        if (auto* t = weak.get())
            t->performLocked (edit);
    };
}
} // namespace

//==============================================================================
ReferenceDeselector::ReferenceDeselector (EQScenes* i)
    : instance (i)
{
}

void ReferenceDeselector::buttonClicked (juce::Button* button)
{
    // Acts just on the change to off: a button whose toggle state is on returns here and leaves
    // the selection as it is.
    auto* i = instance.get();
    if (i == nullptr || button == nullptr || button->getToggleState())
        return;

    auto& selection = i->getReferences().getSelection();
    if (selection.getNumSelected() > 0)
        selection.deselectAll();
}

//==============================================================================
EQToolbar::EQToolbar (EQScenes* i, MultiFxProduct* product)
    : MultiFxToolbar (*product, nullptr)
    , instance (i)
    , deselector (std::make_unique<ReferenceDeselector> (i))
{
    // The destructor removes this registration again if the instance still exists by then.
    if (i != nullptr)
        i->getReferences().getSelection().addChangeListener (this);

    setComponentID ("GlobalMenu");

    // Bound to the toolbar's own instance for good, unlike dry and wet, which move to the edited
    // instance. Without an instance the slider gets no parameter.
    powerSwitch = std::make_unique<ToolbarSlider> (0, i != nullptr ? &i->getScene().getBypass() : nullptr,
                                                   juce::String(), false);
    powerSwitch->setComponentID ("EQPower");
    addAndMakeVisible (*powerSwitch);

    clearButton.setTooltip ({});
    clearButton.setComponentID ("EQClearButton");
    addAndMakeVisible (clearButton);

    settingsButton.setComponentID ("GlobalSettings");
    historyBar.setComponentID ("History");
    aboutButton.setComponentID ("AboutButton");
    if (auto* dry = getDrySlider())
        dry->setComponentID ("DryControl");
    if (auto* wet = getWetSlider())
        wet->setComponentID ("WetControl");

    referencesToggle = std::make_unique<UIControllButton> ("ReferencesList", false, "references");
    referencesToggle->setComponentID ("ReferenceButton");
    // Two listeners sit on this one button, the follower and the deselector. The toolbar owns
    // both, and the button holds plain pointers to them, so the destructor has to unregister them
    // before it destroys them.
    masterFollower = std::make_unique<UIControllerButtonListener> ("EQMasterUI", true);
    referencesToggle->getButton().addListener (masterFollower.get());
    referencesToggle->getButton().addListener (deselector.get());
    addAndMakeVisible (*referencesToggle);

    bandListToggle = std::make_unique<UIControllButton> ("BandList", false, "eqlist");
    bandListToggle->setComponentID ("BandListButton");
    selectedBandToggle = std::make_unique<UIControllButton> ("SelectedBand", true, "eye");
    selectedBandToggle->setComponentID ("ContextEditorButton");
    graphToggle = std::make_unique<UIControllButton> ("EQGraph", true, "eqgraph");
    graphToggle->setComponentID ("EQGraphToggle");
    for (auto* t : {bandListToggle.get(), selectedBandToggle.get(), graphToggle.get()})
        addAndMakeVisible (*t);

    linearPhaseSwitch = std::make_unique<ToolbarSlider> (0, i != nullptr ? &i->getLinPhase() : nullptr,
                                                         juce::String(), false);
    addAndMakeVisible (*linearPhaseSwitch);

    analyserToggle = std::make_unique<UIControllButton> ("Analyser", true, "graph");
    analyserToggle->setComponentID ("AnalyserToggle");
    addAndMakeVisible (*analyserToggle);

    // The EQ's own power switch and the editor's help take the places of the frame's.
    getPowerSlider().setVisible (false);
    getHelpSlider().setVisible (false);

    clearButton.addListener (this);
    // A null source passes the filter in the callback, so this first call binds dry, wet and
    // presets and does the layout without waiting for a selection change.
    changeListenerCallback (nullptr);
}

EQToolbar::~EQToolbar()
{
    // The instance may already be gone, and its selection with it; then there is nothing to
    // unregister from.
    if (auto* i = instance.get())
        i->getReferences().getSelection().removeChangeListener (this);

    // Unregistering comes before the resets below, so no button is left pointing at a destroyed
    // listener.
    referencesToggle->getButton().removeListener (masterFollower.get());
    referencesToggle->getButton().removeListener (deselector.get());
    clearButton.removeListener (this);
    masterFollower.reset();
    deselector.reset();
    linearPhaseSwitch.reset();
    graphToggle.reset();
    selectedBandToggle.reset();
    bandListToggle.reset();
    referencesToggle.reset();
    analyserToggle.reset();
    powerSwitch.reset();
}

EQScenes* EQToolbar::getShownInstance() const
{
    return shownInstance.get();
}

void EQToolbar::buttonClicked (juce::Button* button)
{
    if (button != &clearButton)
    {
        FrameToolbar::buttonClicked (button);
        return;
    }

    auto* i = instance.get();
    auto* edited = i != nullptr ? i->getReferences().getEditedScenes() : nullptr;
    if (edited == nullptr)
        return;

    // The transaction is opened after the null checks, so a click with no edited instance starts
    // none. The bands are cleared in the edited instance, which may differ from the toolbar's own.
    auto* history = beginTransaction ("clear list", this);
    edited->performLocked ([edited, history] { edited->getScene().clear (history); });
}

void EQToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* i = instance.get();
    // Messages from other sources belong to the frame. Null and the reference selection continue
    // below; with the instance gone, any non-null source goes to the frame.
    if (source != nullptr && (i == nullptr || source != &i->getReferences().getSelection()))
    {
        FrameToolbar::changeListenerCallback (source);
        return;
    }

    auto* edited = i != nullptr ? i->getReferences().getEditedScenes() : nullptr;
    // Stored before the repaint at the end, because paintOverChildren reads it to decide whether
    // to draw the coloured frame.
    shownInstance = edited;

    if (edited != nullptr)
    {
        // Either slider may be missing, so each is tested. Parameter and locker are replaced
        // together: a new parameter under the old locker would be edited under the previous
        // instance's locks.
        for (auto [slider, parameter] :
             {std::pair<ParameterSlider*, Parameter*> (getDrySlider(), &edited->getDry()),
              std::pair<ParameterSlider*, Parameter*> (getWetSlider(), &edited->getWet())})
            if (slider != nullptr)
            {
                slider->setParameter (parameter);
                slider->setEditLocker (lockerOf (*edited));
            }

        // The old bar shows the previous instance's list, so it goes even if the new instance has
        // none. The pointer then stays null and resized gives the bar no room.
        presetBar.reset();
        if (auto* list = edited->getPresetList())
        {
            presetBar = std::make_unique<PresetListGUI> (*list);
            presetBar->setEditLocker (lockerOf (*edited));
            addAndMakeVisible (*presetBar);
        }
    }

    resized();
    repaint();
}

void EQToolbar::paintOverChildren (juce::Graphics& g)
{
    auto* shown = shownInstance.get();
    // The frame marks that dry, wet and presets act on another instance; for the toolbar's own
    // instance nothing is drawn.
    if (shown == nullptr || shown == instance.get())
        return;

    // The frame ends at the preset bar, since the controls to its right are not rebound to the
    // edited instance. Without a preset bar it spans the whole toolbar.
    const int right = presetBar != nullptr ? presetBar->getRight() : getWidth();
    g.setColour (shown->getColour().withAlpha (0.2f));
    g.drawRoundedRectangle (0.0f, 0.0f, (float)right, (float)getHeight(), 10.0f, 10.0f);
}

void EQToolbar::resized()
{
    const int b = getHeight();
    const int w = getWidth();
    int x = 0;
    // Places a control at x and moves x on. A null control takes no width, so those after it close
    // up.
    auto place = [&] (juce::Component* c, int width)
    {
        if (c != nullptr)
        {
            c->setBounds (x, 0, width, b);
            x += width;
        }
    };

    place (powerSwitch.get(), b);
    place (&settingsButton, b);
    place (getDrySlider(), b);
    place (getWetSlider(), b);
    place (&clearButton, b);
    place (presetBar.get(), (int)(0.4 * w));
    place (bandListToggle.get(), b);
    place (selectedBandToggle.get(), b);
    place (graphToggle.get(), b);
    place (analyserToggle.get(), b);
    place (referencesToggle.get(), b);
    place (linearPhaseSwitch.get(), b);
    // The history bar takes what is left before the two buttons at the right edge. With w = 1000,
    // b = 30 and all controls present, x is 5 * 30 + 400 + 6 * 30 = 730, which leaves 1000 - 730 -
    // 60 = 210. The jmax keeps a narrow toolbar from giving a negative width.
    place (&historyBar, juce::jmax (0, w - x - 2 * b));
    maximizeButton.setBounds (w - 2 * b, 0, b, b);
    aboutButton.setBounds (w - b, 0, b, b);
}

//==============================================================================
EQPopup::EQPopup (EQSceneBand* b, juce::Component* slider)
    : band (b)
    , opener (slider)
{
    // Without a band the three sliders stay null; resized allows for that, but getSlider
    // dereferences its slider and needs a band.
    if (b != nullptr)
    {
        // This order fixes both the rows from top to bottom and the indices of getSlider: 0 gain,
        // 1 frequency, 2 width.
        Parameter* parameters[] = {&b->getGain(), &b->getFrequency(), &b->getWidthParameter()};
        for (int n = 0; n < 3; ++n)
        {
            sliders[n] = std::make_unique<ParameterSlider> (0, parameters[n], juce::String(), true);
            // The band may be another instance's: its values change under that instance's locks.
            if (auto* s = dynamic_cast<EQScene*> (b->getScene()); s != nullptr && s->getOwner() != nullptr)
                sliders[n]->setEditLocker (lockerOf (*s->getOwner()));
            addAndMakeVisible (*sliders[n]);
        }
    }

    // Set last, because the size change calls resized, which places the sliders made above. A row
    // height of 24 gives 100 by 72 with rows at 0, 24 and 48.
    setSize (100, 3 * BriskoLook::getInstance()->rowHeight);
}

EQPopup::~EQPopup() = default;

EQSceneBand* EQPopup::getBand() const
{
    return dynamic_cast<EQSceneBand*> (band.get());
}

void EQPopup::resized()
{
    const int u = BriskoLook::getInstance()->rowHeight;
    for (int n = 0; n < 3; ++n)
        if (sliders[n] != nullptr)
            sliders[n]->setBounds (0, n * u, getWidth(), u);
}

EQPopup* EQPopup::showFor (EQSceneBand* b, juce::Component* slider)
{
    auto* window = CompPopup::getInstance();
    auto* current = dynamic_cast<EQPopup*> (window->getContent());
    if (b == nullptr)
        return current;

    // A popup already showing this band is kept: the window gets the anchor but no new content.
    if (current != nullptr && current->getBand() == b)
    {
        window->showFor (nullptr, slider);
        return current;
    }

    auto popup = std::make_unique<EQPopup> (b, slider);
    // The plain pointer is taken before the move, which leaves popup empty; from then on the
    // window owns the component.
    auto* shown = popup.get();
    window->showFor (std::move (popup), slider);
    return shown;
}

void EQPopup::hide (int milliseconds)
{
    CompPopup::closeAfter (milliseconds);
}
