/*
 * Builds the editor from parts the product makes (toolbar, main component, status bar) and keeps
 * them laid out as the window changes. updateContent creates what is missing and picks a size;
 * resized places the parts from top to bottom, stores the size in the frame and then renews the
 * size limits. Mouse events from all nested components arrive here and feed two kinds of help, a
 * popup and the status bar. Commands are described and performed here as well. The frame is
 * reached through getFrame, which can return null, so nearly every path tests it.
 */
#include "OrboFrameGUI.h"

#include "AboutProductComp.h"
#include "DocTool.h"
#include "FrameToolbar.h"
#include "Logo.h"
#include "OrboFrame.h"
#include "Product.h"
#include "SVGComp.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterAnalyzer.h"
#include "Orbolib/gui/ParameterSlider.h"

#include <cmath>

namespace
{
juce::Colour editorBackground()
{
    return BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f);
}

// Names the command after the step it would act on, such as "undo: " followed by the history's
// description. Without a history the description is empty and the command inactive.
void describeHistoryCommand (juce::CommandID id, OrboHistory* history, juce::ApplicationCommandInfo& info)
{
    const bool undo = id == OrboCommandTarget::undoCommand;
    const auto description = history == nullptr ? juce::String()
                             : undo             ? history->getUndoDescription()
                                                : history->getRedoDescription();
    const auto name = (undo ? "undo: " : "redo: ") + description;
    info.setInfo (name, name, "edit", 0);
    info.addDefaultKeypress (undo ? 'z' : 'y', juce::ModifierKeys::ctrlModifier);
    info.setActive (history != nullptr && (undo ? history->canUndo() : history->canRedo()));
}
} // namespace

//==============================================================================
/** Covers the editor while the frame asks for the About panel: logo (when the product has one),
    the "logo3" icon and the About text stacked and centred; a click anywhere closes it. */
class OrboFrameGUI::AboutOverlay : public juce::Component
{
public:
    explicit AboutOverlay (OrboFrameGUI& e)
        : editor (e)
    {
        setComponentID ("AboutOverlay");
    }

    /** Makes the contents once, when there is a product to describe. */
    void build (Product& product)
    {
        // `text` is made last and marks the contents as complete; resized tests the same pointer
        // before it touches any of the three.
        if (text != nullptr)
            return;

        logo = std::make_unique<Logo> (product);
        icon = std::make_unique<SVGComp> ("logo3");
        text = std::make_unique<AboutProductComp> (product);

        for (auto* c :
             {static_cast<juce::Component*> (logo.get()), static_cast<juce::Component*> (icon.get()),
              static_cast<juce::Component*> (text.get())})
        {
            // Clicks pass through the contents to the overlay, whose mouseDown closes it.
            c->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (c);
        }

        // The overlay may already have its final bounds, in which case JUCE would not call resized
        // again for the new children.
        resized();
    }

    void paint (juce::Graphics& g) override { g.fillAll (editorBackground()); }

    void mouseDown (const juce::MouseEvent&) override
    {
        // Hidden at once for the user; the request is withdrawn as well, or the next updateContent
        // would show the overlay again.
        setVisible (false);
        if (auto* f = editor.getFrame())
            f->requestAboutOverlay (false);
    }

    void resized() override
    {
        if (text == nullptr)
            return;

        const auto area = getLocalBounds().reduced (10);
        // An overlay of 900 by 556 leaves an area of 880 by 536. With a logo 100 high, the icon
        // gets min(96, 220, 134) = 96, the text min(400, 340) = 340, and the stack starts at y =
        // 10. The text is 700 wide and starts at x = 100.
        const int logoHeight = juce::jmin (logo->getHeight(), area.getHeight() / 3);
        const int iconSide = juce::jmax (0, juce::jmin (96, area.getWidth() / 4, area.getHeight() / 4));
        const int textWidth = juce::jmin (area.getWidth(), 700);
        const int textHeight = juce::jmax (0, juce::jmin (400, area.getHeight() - logoHeight - iconSide));
        int y = area.getY() + (area.getHeight() - logoHeight - iconSide - textHeight) / 2;

        // The logo keeps its own size and is only moved; a logo taller than a third of the area
        // reaches into the space of the icon.
        logo->setTopLeftPosition (area.getX() + (area.getWidth() - logo->getWidth()) / 2, y);
        y += logoHeight;
        icon->setBounds (area.getX() + (area.getWidth() - iconSide) / 2, y, iconSide, iconSide);
        y += iconSide;
        text->setBounds (area.getX() + (area.getWidth() - textWidth) / 2, y, textWidth, textHeight);
    }

    juce::Component* getText() const { return text.get(); }

private:
    OrboFrameGUI& editor;
    std::unique_ptr<Logo> logo;
    std::unique_ptr<SVGComp> icon;
    std::unique_ptr<AboutProductComp> text;
};

//==============================================================================
OrboFrameGUI::OrboFrameGUI (OrboFrame& f)
    : juce::AudioProcessorEditor (f)
    , LayoutSlots (&f, *this)
    , frame (&f)
{
    // Made first, because updateContent and resized use the overlay without a null test, and
    // setting the size already calls resized.
    aboutOverlay = std::make_unique<AboutOverlay> (*this);

    setComponentID ("UI");
    commands.addArray ({saveCommand, saveAsCommand, openCommand, newCommand, undoCommand, redoCommand,
                        quitCommand, preferencesCommand, toggleFullscreenCommand});

    juce::LookAndFeel::setDefaultLookAndFeel (BriskoLook::getInstance());

    f.addChangeListener (this);

    addChildComponent (*aboutOverlay);
    addChildComponent (resizeBorder);
    resizeBorder.setAlwaysOnTop (true);
    resizeBorder.setAlpha (0.2f);

    setOpaque (true);
    setBufferedToImage (true);

    // The status bar comes before updateContent so that the first layout leaves room for it. A
    // product may return none, and the later code tests for that.
    if (auto* product = f.getProduct())
    {
        statusBar.reset (product->createStatusBar());
        if (statusBar != nullptr)
            addAndMakeVisible (*statusBar);
    }

    f.getPower().addChangeListener (this);
    // Commands start their search for a target at this editor; the destructor has to withdraw it
    // from the frame.
    f.setFirstCommandTarget (this);

    updateContent();

    setWantsKeyboardFocus (true);
    // Listening to nested children too is what brings their moves and enters to mouseMove and
    // mouseEnter, where eventComponent tells which child it was.
    addMouseListener (this, true);

    if (auto* product = f.getProduct(); product != nullptr && product->getOpenGL().isOn())
        openGLContext.attachTo (*this);

    if (statusBar != nullptr)
        statusBar->setComponentID ("InlineHelpBar");
}

OrboFrameGUI::~OrboFrameGUI()
{
    // Rendering and the help timer stop before anything is taken apart, so neither can reach a
    // component that is half gone.
    openGLContext.detach();
    HelpRenderer::stopTimer();

    if (auto* f = getFrame())
    {
        f->getPower().removeChangeListener (this);
        f->removeChangeListener (this);
        f->setFirstCommandTarget (nullptr);
    }

    // A window that outlives the editor would otherwise keep handing keys to the mappings, and
    // to a frame that may be gone by then (the pointer is only compared here).
    if (auto* w = window.getComponent(); w != nullptr && windowKeyListener != nullptr)
        w->removeKeyListener (windowKeyListener);

    // Forced, because a value still being edited in the bar must not keep its children alive now.
    clearStatusBar (true);
    popupTarget = nullptr;
    // The popup goes before its text, since the call-out box refers to that component without
    // owning it.
    helpPopup.reset();
    popupText.reset();
    mainComponent.reset();
    toolbar.reset();
    window = nullptr;
    aboutOverlay.reset();
    statusBar.reset();
}

//==============================================================================
void OrboFrameGUI::registerCommands (juce::ApplicationCommandManager& manager)
{
    // Enters commands without needing an editor, which lets the frame do it in its constructor.
    // Commands the manager already knows are left as they are.
    for (auto id : {saveCommand, undoCommand, redoCommand, quitCommand, toggleFullscreenCommand})
    {
        if (manager.getCommandForID (id) != nullptr)
            continue;

        juce::ApplicationCommandInfo info (id);
        if (id == undoCommand || id == redoCommand)
            describeHistoryCommand (id, nullptr, info);
        else
            describeCommand (id, info);

        // With no history to ask, undo and redo were described as inactive; the registered entry
        // is made active for every command here, and getCommandInfo gives the present state later.
        info.setActive (true);
        manager.registerCommand (info);
    }
}

int OrboFrameGUI::getStatusBarHeightFor (int referenceWidth)
{
    const double u = BriskoLook::getInstance()->rowHeight;

    // 600 / 0 is no number: a reference without width gets the height of a wide one.
    if (referenceWidth <= 0)
        return (int)(u * 1.2);

    // The inner cast drops the fraction. With a row height of 20, a width of 300 gives 600 / 300 =
    // 2 rows, so 40; a width of 400 gives 1.5, cut to 1 row, so the minimum of 24 wins. Every
    // width above 300 ends at 1.2 rows.
    return (int)juce::jmax (u * 1.2, u * (double)(int)(600.0 / referenceWidth));
}

int OrboFrameGUI::getPopupWidthFor (int editorWidth)
{
    // A third of the editor, at least 300, but no more than 80 percent of the editor: 1200 gives
    // 400, while 300 gives 240.
    return (int)(float)juce::jmin ((double)juce::jmax (editorWidth / 3, 300), editorWidth * 0.8);
}

juce::Component* OrboFrameGUI::getAboutOverlay() const
{
    return aboutOverlay.get();
}

OrboFrame* OrboFrameGUI::getFrame() const
{
    return frame.get();
}

Product* OrboFrameGUI::getProduct()
{
    auto* f = getFrame();
    return f != nullptr ? f->getProduct() : nullptr;
}

juce::XmlElement* OrboFrameGUI::getUIState (const juce::String&, int)
{
    auto* product = getProduct();
    // The element belongs to the product; both arguments are ignored.
    return product != nullptr ? &product->getUIState() : nullptr;
}

OrboHistory* OrboFrameGUI::getHistory()
{
    auto* f = getFrame();
    return f != nullptr ? &f->getHistory() : nullptr;
}

juce::CriticalSection& OrboFrameGUI::getLock()
{
    auto* f = getFrame();
    // Callers always need a lock to hold, so an editor whose frame is gone falls back to the
    // default one.
    return f != nullptr ? f->getCallbackLock() : getDefaultLock();
}

ContextEditorManager* OrboFrameGUI::getContextEditorManager()
{
    auto* f = getFrame();
    return f != nullptr ? &f->getContextEditorManager() : nullptr;
}

//==============================================================================
void OrboFrameGUI::updateContent()
{
    // Can be called repeatedly: toolbar and main component are made only while missing, and the
    // remaining steps bring visibility and layout up to date.
    auto* f = getFrame();
    auto* product = getProduct();
    if (f == nullptr || product == nullptr)
        return;

    aboutOverlay->setVisible (f->isAboutOverlayRequested());
    if (aboutOverlay->isVisible())
    {
        aboutOverlay->build (*product);
        aboutOverlay->toFront (false);
    }

    resizeBorder.setVisible (true);

    if (toolbar == nullptr)
    {
        toolbar.reset (product->createToolbar());
        if (toolbar != nullptr)
            addAndMakeVisible (*toolbar);
    }

    if (mainComponent == nullptr)
    {
        mainComponent.reset (product->createMainComponent());

        if (mainComponent != nullptr)
        {
            // A fixed ratio replaces the stored editor size. Bounds of 900 by 500 with a toolbar
            // of 30 and a status bar of 24 store 900 by 554. A main component without a width yet
            // gets the status bar height of a wide one.
            if (product->hasFixedAspectRatio())
            {
                const auto r = product->getAspectRatioBounds();
                const int toolbarHeight =
                    toolbar != nullptr ? toolbar->getPreferredHeight ((int)r.getWidth()) : 0;
                f->setEditorSize ((int)r.getWidth(),
                                  (int)((float)toolbarHeight + r.getHeight() +
                                        (float)getStatusBarHeightFor (mainComponent->getWidth())));
            }

            registerSlot (mainComponent.get(), "product");
            addAndMakeVisible (*mainComponent);
        }
    }

    // Inside a parent the current size is kept and only the layout is renewed. Without one, a main
    // component that already has a size is left alone; otherwise the stored size is used, raised
    // to the minimum, unless the frame is full screen.
    if (getParentComponent() != nullptr)
        resized();
    else if (mainComponent != nullptr && mainComponent->getWidth() > 0 && mainComponent->getHeight() > 0)
        ;
    else if (!f->isFullScreen())
        setSize (juce::jmax (f->getEditorWidth(), sizeLimits.getMinimumWidth()),
                 juce::jmax (f->getEditorHeight(), sizeLimits.getMinimumHeight()));

    repaint();
    restoreOverlays();
    // setSize calls resized only when the size really changes, so parts made above would stay
    // unplaced without this call.
    resized();
}

int OrboFrameGUI::getStatusBarHeight() const
{
    // The main component always gets the editor's width.
    return getStatusBarHeightFor (getWidth());
}

int OrboFrameGUI::getToolbarHeight() const
{
    return toolbar != nullptr ? toolbar->getHeight() : 0;
}

void OrboFrameGUI::resized()
{
    const int w = getWidth(), h = getHeight();
    auto* product = getProduct();

    int top = 0;
    if (toolbar != nullptr)
    {
        // The toolbar decides its own height and goes first, because the main component starts at
        // its lower edge.
        toolbar->setBounds (0, 0, w, toolbar->getPreferredHeight (0));
        top = toolbar->getHeight();
    }

    int bottom = h;
    const int statusHeight = getStatusBarHeight();
    if (statusBar != nullptr)
    {
        statusBar->setBounds (0, h - statusHeight, w, statusHeight);
        // The bar's single piece of help content is stretched here to follow the bar.
        if (auto* first = statusBar->getChildComponent (0))
            first->setBounds (0, 0, statusBar->getWidth(), statusHeight);
        bottom = h - statusHeight;
    }

    if (mainComponent != nullptr)
    {
        float height = (float)(bottom - top);
        if (product != nullptr && product->hasFixedAspectRatio())
        {
            const auto r = product->getAspectRatioBounds();
            // The height follows the width and not the space left over: bounds of 800 by 400 in an
            // editor 1000 wide give 500. Bounds without a width give 0 instead of a division by
            // zero.
            height = r.getWidth() > 0.0f ? (float)w / r.getWidth() * r.getHeight() : 0.0f;
        }
        mainComponent->setBounds (0, top, w, juce::jmax (0, (int)height));
    }

    aboutOverlay->setBounds (getLocalBounds());
    resizeBorder.setBounds (getLocalBounds());

    // An editor not laid out yet would overwrite the stored size with nothing.
    if (auto* f = getFrame(); f != nullptr && w > 0 && h > 0)
        f->setEditorSize (w, h);

    // Last, because the limits read the toolbar height set above.
    updateSizeLimits();
}

void OrboFrameGUI::updateSizeLimits()
{
    auto* product = getProduct();
    if (product == nullptr)
        return;

    if (product->hasFixedAspectRatio())
    {
        const auto r = product->getAspectRatioBounds();
        const float w = (float)getWidth();
        // The bars do not scale with the content, so the ratio of the whole editor changes with
        // its width and is worked out on each layout. With 800 by 400 bounds, a width of 1000, a
        // toolbar of 30 and a status bar of 24, the total is 554 and the ratio about 1.805.
        const float total = (float)getToolbarHeight() + (float)getStatusBarHeight() +
                            (r.getWidth() > 0.0f ? r.getHeight() * w / r.getWidth() : 0.0f);
        const double ratio = total > 0.0f ? w / total : 0.0;
        // A ratio of 0 means no fixed ratio to the JUCE constrainer, which covers an editor
        // without a size.
        sizeLimits.setFixedAspectRatio (std::isfinite (ratio) ? juce::jmax (0.0, ratio) : 0.0);
    }
    else
    {
        const auto m = product->getMinimumEditorBounds();
        sizeLimits.setMinimumSize ((int)m.getWidth(), (int)m.getHeight());
    }
}

void OrboFrameGUI::paint (juce::Graphics& g)
{
    g.fillAll (editorBackground());
}

void OrboFrameGUI::paintOverChildren (juce::Graphics& g)
{
    // The veil shows what processing does: the frame is bypassed exactly when power is off.
    if (auto* f = getFrame(); f != nullptr && f->isBypassed())
        g.fillAll (editorBackground().withAlpha (0.75f));
}

void OrboFrameGUI::parentHierarchyChanged()
{
    // The hierarchy can change several times; the key listener is added to the first window found
    // and not again.
    if (window != nullptr)
        return;

    // The standalone wrapper puts the editor into a content component of its window.
    if (auto* w = findParentComponentOfClass<juce::DocumentWindow>())
    {
        window = w;
        if (auto* f = getFrame())
        {
            windowKeyListener = f->getKeyMappings();
            w->addKeyListener (windowKeyListener);
        }
    }
}

//==============================================================================
void OrboFrameGUI::deletePopup()
{
    helpPopup.reset();
    popupText.reset();
    popupTarget = nullptr;
}

void OrboFrameGUI::mouseMove (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;

    // Moves over the popup itself would close it from inside its own event.
    if (c == nullptr || (helpPopup != nullptr && (c == helpPopup.get() || helpPopup->isParentOf (c))))
        return;

    auto* f = getFrame();
    // The popup needs Ctrl and Alt held together or the help switch on, and a component that
    // offers a tooltip.
    const bool keysHeld = e.mods.isCtrlDown() && e.mods.isAltDown();
    const bool helpOn = f != nullptr && f->getShowHelp().getValue() != 0.0;

    if (dynamic_cast<juce::TooltipClient*> (c) == nullptr || !(keysHeld || helpOn))
    {
        // Holding Alt keeps an open popup in place while the pointer crosses components that have
        // no help.
        if (!e.mods.isAltDown())
            deletePopup();
        return;
    }

    auto* doc = DocTool::getInstance();
    auto* target = doc->findHelpComponent (c, false);
    // Moves within the same target leave its popup standing instead of building it again each
    // time.
    if (target == nullptr || target == popupTarget.getComponent())
        return;

    popupTarget = target;
    auto text = doc->createHelpText (target);
    text.setJustification (juce::Justification::centred);

    // The old popup must go before popupText is replaced, because it still shows the old text
    // component.
    helpPopup.reset();
    popupText = std::make_unique<RichTextComp> (text, getPopupWidthFor (getWidth()));
    helpPopup = std::make_unique<juce::CallOutBox> (*popupText,
                                                    getLocalArea (target, target->getLocalBounds()), this);
    helpPopup->setAlwaysOnTop (true);

    grabKeyboardFocus();
    toFront (true);
}

void OrboFrameGUI::mouseEnter (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    // Entering the bar itself changes nothing, so the pointer can travel to the help shown there
    // and use it.
    if (c == nullptr || c == this || statusBar == nullptr || c == statusBar.get() ||
        statusBar->isParentOf (c))
        return;

    auto* client = dynamic_cast<juce::TooltipClient*> (c);
    // Help sources provide a whole component through showHelp, so their tooltip text is not used
    // here.
    if (client == nullptr || dynamic_cast<HelpCompSource*> (c) != nullptr)
        return;

    // A component with an empty tooltip passes null, so the previous component does not stay
    // selected for help.
    setHelpComponent (client->getTooltip().isNotEmpty() ? c : nullptr);
}

int OrboFrameGUI::getHelpDelay()
{
    auto* product = getProduct();
    if (product == nullptr)
        return 200;

    // A restored value is stored as read: 1e12 s would overflow the milliseconds.
    return (int)(product->getHelpDelay().getValueWithin (0.0, 2.0, 0.2) * 1000.0);
}

bool OrboFrameGUI::isHelpBeingEdited() const
{
    // An empty bar returns a null child, and the cast of null stays null, so it counts as not
    // being edited.
    if (statusBar != nullptr)
        if (auto* analyzer = dynamic_cast<ParameterAnalyzer*> (statusBar->getChildComponent (0)))
            if (auto* slider = analyzer->getSlider())
                return slider->isBeingEdited();

    return false;
}

bool OrboFrameGUI::clearStatusBar (bool evenWhileEdited)
{
    if (statusBar == nullptr)
        return false;

    // The value being typed in the bar stays until it is entered; opening its editor also
    // sends the hovered slider a mouse exit, which would delete the slider inside its own call.
    if (!evenWhileEdited && isHelpBeingEdited())
        return false;

    // The bar's children are made with new and kept by no other owner here, so this is where they
    // are deleted. True tells the caller that the bar is empty and may be filled.
    statusBar->deleteAllChildren();
    return true;
}

void OrboFrameGUI::showHelpForComponent (juce::Component* c)
{
    if (c == nullptr || statusBar == nullptr)
        return;

    juce::String text;
    // The documentation text for the component's ID comes first; the tooltip is the fallback when
    // there is none.
    if (c->getComponentID().isNotEmpty())
        text = DocTool::getInstance()->getHelpTextFor (c);

    if (text.isEmpty())
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (c);
        if (client == nullptr)
            return;
        text = client->getTooltip();
    }

    // The bar is cleared only once there is text to show, so a component without help leaves the
    // present content standing.
    if (text.isEmpty() || !clearStatusBar())
        return;

    const auto font = BriskoLook::getLabelFont (0.0f, (float)BriskoLook::getInstance()->rowHeight);
    // Text too wide for the bar is replaced as a whole; the label's scale of 1.0 below keeps JUCE
    // from squeezing it.
    if (font.getStringWidth (text) > statusBar->getWidth())
        text = "...";

    auto* label = new juce::Label();
    label->setFont (font);
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centred);
    label->setBounds (0, 0, statusBar->getWidth(), getStatusBarHeight());
    label->setText (text, juce::dontSendNotification);
    statusBar->addAndMakeVisible (label);
}

void OrboFrameGUI::showHelp (HelpCompSource* source)
{
    if (statusBar == nullptr)
        return;

    // The order matters: a null source still empties the bar, while a value being edited there
    // blocks both clearing and replacing.
    if (!clearStatusBar() || source == nullptr)
        return;

    if (auto* component = source->createHelpComponent())
    {
        component->setBounds (0, 0, statusBar->getWidth(), getStatusBarHeight());
        statusBar->addAndMakeVisible (component);
    }
}

void OrboFrameGUI::activateHelp()
{
    if (statusBar == nullptr)
        return;

    // Opens the editor of the slider shown in the bar; other help content has nothing to activate.
    if (auto* analyzer = dynamic_cast<ParameterAnalyzer*> (statusBar->getChildComponent (0)))
        if (auto* slider = analyzer->getSlider())
            slider->showEditor();
}

//==============================================================================
void OrboFrameGUI::getAllCommands (juce::Array<juce::CommandID>& result)
{
    result.addArray (commands);
}

void OrboFrameGUI::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    switch (id)
    {
        case undoCommand:
        case redoCommand:
            // Passes the real history, so name and active state follow the step that is next at
            // the time of asking.
            describeHistoryCommand (id, getHistory(), info);
            break;

        case quitCommand:
            describeCommand (id, info);
            // Plug-ins have no application to quit.
            info.setActive (juce::JUCEApplicationBase::getInstance() != nullptr);
            break;

        case saveCommand:
        case saveAsCommand:
        case newCommand:
        case openCommand:
        case preferencesCommand:
        case toggleFullscreenCommand:
            describeCommand (id, info);
            info.setActive (getFrame() != nullptr);
            break;

        default:
            OrboCommandTarget::getCommandInfo (id, info);
            break;
    }
}

bool OrboFrameGUI::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto* f = getFrame();

    // True reports a command as handled, even when the frame is gone and nothing was done.
    switch (info.commandID)
    {
        case saveCommand:
            save();
            return true;

        case saveAsCommand:
        case openCommand:
        case preferencesCommand:
            return true;

        case newCommand:
            if (f != nullptr)
                f->clearAll();
            return true;

        case undoCommand:
            if (f != nullptr)
                f->getHistory().undoLast();
            return true;

        case redoCommand:
            if (f != nullptr)
                f->getHistory().redoLast();
            return true;

        case quitCommand:
            // The application saves the session as it quits; clearing first would save it empty.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
            {
                app->systemRequestedQuit();
                return true;
            }
            // Matches getCommandInfo, which marks quit inactive when there is no application
            // object.
            return false;

        case toggleFullscreenCommand:
            if (f != nullptr)
            {
                f->setFullScreen (!f->isFullScreen());
                f->sendChangeMessage();
            }
            return true;

        default:
            // Other command IDs are handed on through the base class helper.
            return invokeOnTarget (this, info);
    }
}

void OrboFrameGUI::save()
{
    if (getProduct() == nullptr)
        return;

    juce::File file;
    // When set, this function replaces the file dialog and decides the file alone.
    if (chooseFileToSave)
    {
        file = chooseFileToSave();
    }
    else
    {
        juce::FileChooser chooser ("save", {}, "*.xml", true);
        // The argument makes the dialog ask before it overwrites a file. Cancelling leaves `file`
        // empty, and nothing is written.
        if (chooser.browseForFileToSave (true))
            file = chooser.getResult();
    }

    if (file != juce::File())
        saveProductTo (file);
}

bool OrboFrameGUI::saveProductTo (const juce::File& file)
{
    auto* product = getProduct();
    if (product == nullptr)
        return false;

    // The root tag is the product's name, as in the frame's state, but none of the frame's own
    // attributes, such as editor size or bypass, are added here.
    juce::XmlElement element (product->getProductName());
    product->addToXml (&element, XmlFlags::fullState);

    if (element.writeTo (file, {}))
        return true;

    // A failed write is reported to the user as well as to the caller, because save ignores the
    // result.
    ErrorAlert::show ("could not write: " + file.getFullPathName());
    return false;
}
