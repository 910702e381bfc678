#pragma once

#include "AudioProcessorLight.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/IdObject.h"
#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/PropertySource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Product;

/**
    The processor shell the host talks to: the bus layout, the frame switches "power" and
    "showHelp", the undo history on the callback lock, the key mappings, the context editors and
    the one product it hosts, to which it forwards name, prepare/release and the product's part
    of the state. The state is one element whose tag is the product's name.
*/
class OrboFrame : public AudioProcessorLight,
                  public virtual juce::ChangeBroadcaster,
                  public juce::ChangeListener,
                  public juce::ApplicationCommandManager,
                  public juce::MenuBarModel,
                  public virtual IdObject,
                  public PropertySource,
                  public LayoutStore
{
public:
    /** The inputs and outputs of the first entry make the buses; every entry is a layout the
        frame accepts, as (main input channels, main output channels). */
    static constexpr const char* busConfiguration = "2_32__2_2__2_8__2_16";

    OrboFrame();
    ~OrboFrame() override;

    /** One stereo input bus per input pair and one stereo output bus per output pair of the
        configuration's first entry; only the first of each direction is active. */
    static juce::AudioProcessor::BusesProperties
    createBusesFromConfiguration (const juce::String& configuration);

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    const juce::String getProgramName (int index) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassSlot.get(); }

    void setStateFromXml (const juce::XmlElement& element) override;
    std::unique_ptr<juce::XmlElement> createStateXml() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    /** Whether the toolbar shows its undo and redo buttons. */
    virtual bool showsUndoButtons() { return undoButtons; }

    //==============================================================================
    OrboHistory& getHistory() { return *history; }
    juce::CriticalSection& getCallbackLock() { return callbackLock; }

    /** True while "power" is off. */
    bool isBypassed() const { return !power.isOn(); }

    /** Switches power to the opposite of bypassed when it differs, with a change message. */
    void setBypassed (bool bypassed);

    /** Stores another product and deletes the one attached before. */
    void setProduct (Product* newProduct);
    Product* getProduct() const { return product.get(); }

    /** The editor's "new": the product clears its content and the history is cleared. */
    bool clearAll();
    bool isClearing() const { return clearing; }

    void requestAboutOverlay (bool show);
    bool isAboutOverlayRequested() const { return aboutRequest.isNotEmpty(); }

    /** Tells the host that parameter index changed on our side, through its slot. */
    void sendParameterChange (int index, float newValue);

    OnOffParameter& getPower() { return power; }
    OnOffParameter& getShowHelp() { return showHelp; }
    ContextEditorManager& getContextEditorManager() { return contextEditors; }
    ContextEditorManagerScene& getFrameScene() { return frameScene; }

    int getChannelCount() const { return channelCount; }
    void setChannelCount (int count) { channelCount = count; }

    int getEditorWidth() const { return editorWidth; }
    int getEditorHeight() const { return editorHeight; }
    void setEditorSize (int width, int height);

    bool isFullScreen() const { return fullScreen; }
    void setFullScreen (bool shouldBeFullScreen) { fullScreen = shouldBeFullScreen; }

    /** The largest editor side a state may restore. */
    static constexpr int maxEditorSize = 16384;

private:
    int editorHeight = 556;
    int editorWidth = 900;
    bool clearing = false;
    int channelCount = 2;
    bool fullScreen = false;
    std::unique_ptr<Product> product;
    OnOffParameter power{"power", true};
    OnOffParameter showHelp{"showHelp", false};
    ContextEditorManager contextEditors;
    ContextEditorManagerScene frameScene{contextEditors};
    juce::CriticalSection callbackLock;
    juce::String aboutRequest;
    bool undoButtons = true;
    std::unique_ptr<OrboHistory> history;
    std::unique_ptr<BypassParameterSlot> bypassSlot;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrboFrame)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrboFrame)
};
