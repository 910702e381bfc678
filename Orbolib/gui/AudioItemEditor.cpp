/*
 * Shows one item's editor component in a viewport and keeps the sizes of the two in step. update()
 * asks the subclass for the item, swaps the component when the item changed or no component is
 * held, and then sizes it. In a followed direction the component's size drives the viewport, by
 * way of SizeWatcher and editorResized(); in the other the viewport's size drives the component,
 * by way of layout().
 */
#include "AudioItemEditor.h"

#include "AudioItemCompLight.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ListReadInterface.h"

/** Tells the editor when the component it shows changes its size. */
class AudioItemEditor::SizeWatcher : public juce::ComponentListener
{
public:
    explicit SizeWatcher (AudioItemEditor& e)
        : editor (e)
    {
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            editor.editorResized();
    }

private:
    AudioItemEditor& editor;
};

AudioItemEditor::AudioItemEditor (ListReadInterface* l, bool shouldFollowWidth, bool shouldFollowHeight)
    : juce::Viewport (juce::String())
    , list (l)
    , followWidth (shouldFollowWidth)
    , followHeight (shouldFollowHeight)
    , sizeWatcher (std::make_unique<SizeWatcher> (*this))
{
    setRepaintsOnMouseActivity (true);
    setScrollBarsShown (false, false, false, false);
    setInterceptsMouseClicks (false, true);
}

AudioItemEditor::~AudioItemEditor()
{
    setViewedComponent (nullptr, false);

    // The watcher is declared after the component and so dies first; left registered, it would be
    // called by the dying component.
    if (editorComponent != nullptr)
        editorComponent->removeComponentListener (sizeWatcher.get());
}

ListReadInterface* AudioItemEditor::getList() const
{
    return list.get();
}

AudioItem* AudioItemEditor::getShownItem() const
{
    return shownItem.get();
}

void AudioItemEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void AudioItemEditor::update()
{
    repaint();

    auto* item = getItemToEdit();

    if (item == nullptr)
    {
        // The component is kept, so selecting the same item again shows it at once.
        shownItem = nullptr;
        if (editorComponent != nullptr)
            editorComponent->setVisible (false);
        return;
    }

    if (item != shownItem.get() || editorComponent == nullptr)
    {
        shownItem = item;
        std::unique_ptr<juce::Component> made (item->createListEditor());

        // The old component is detached and unhooked before the assignment below destroys it.
        setViewedComponent (nullptr, false);
        if (editorComponent != nullptr)
            editorComponent->removeComponentListener (sizeWatcher.get());

        editorComponent = std::move (made);

        // shownItem is already set here, but the missing component makes the next update() try
        // createListEditor() again.
        if (editorComponent == nullptr)
            return;

        if (auto* row = dynamic_cast<AudioItemCompLight*> (editorComponent.get()))
            row->setReader (list.get());

        editorComponent->addComponentListener (sizeWatcher.get());
        setViewedComponent (editorComponent.get(), false);
    }

    if (editorComponent == nullptr)
        return;

    editorComponent->setVisible (true);

    if ((followHeight && editorComponent->getHeight() != getHeight()) ||
        (followWidth && editorComponent->getWidth() != getWidth()))
        editorResized();
    else
        layout();
}

void AudioItemEditor::editorResized()
{
    auto* shown = editorComponent.get();
    if (shown == nullptr)
        return;

    const int newHeight = followHeight ? shown->getHeight() : getHeight();
    const int newWidth = followWidth ? shown->getWidth() : getWidth();

    // Following the height only, an editor grown to 300 x 140 in a 200 x 100 viewport makes it 200
    // x 140, and resized() then brings the editor to 200 wide through layout(). That resize calls
    // in here again, but the sizes now agree, so layout() sets equal bounds and the round ends.
    if (newWidth == getWidth() && newHeight == getHeight())
        layout();
    else
        setSize (newWidth, newHeight);
}

void AudioItemEditor::resized()
{
    juce::Viewport::resized();
    layout();
}

void AudioItemEditor::layout()
{
    auto* shown = editorComponent.get();
    if (shown == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const int w = getWidth() - (getVerticalScrollBar().isVisible() ? getScrollBarThickness() : 0);
    const int h = getHeight() - (getHorizontalScrollBar().isVisible() ? getScrollBarThickness() : 0);
    shown->setBounds (0, 0, juce::jmax (0, w), juce::jmax (0, h));
}
