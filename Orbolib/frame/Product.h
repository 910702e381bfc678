#pragma once

#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterSource.h"
#include "Orbolib/core/PresetListBase.h"
#include "Orbolib/core/PresetListListener.h"
#include "Orbolib/core/PresetProduct.h"
#include "Orbolib/core/PresetSource.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/XmlAble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FrameToolbar;
class OrboFrame;

/**
    The root model object of a product on the frame. It owns the product-wide settings
    ("helpDelay", "openGL"), the editor's UI state and the maker's "config.xml", attaches the
    help database and loads the language file, makes the default parts of the editor, saves and
    loads the user's "default.xml", and turns the product's state into presets and back. A
    concrete product derives from it; the constructor hands the product to the frame, which owns
    it from then on.
*/
class Product : public virtual XmlAble,
                public ParameterSource,
                public juce::MouseListener,
                public PresetSource,
                public PropertySource,
                public virtual SimpleNamableObject,
                public PresetListListener,
                public PresetProduct
{
    ORBO_XMLABLE (Product)

public:
    /** The file of the product's texts in its data folder. */
    static constexpr const char* languageFileName = "language.json";

    Product (OrboFrame& frame, const juce::String& productName);
    ~Product() override;

    /** No logo by default; otherwise a new image owned by the caller. */
    virtual std::unique_ptr<juce::Image> getLogoImage() { return nullptr; }
    virtual juce::String getProductName() const { return getName(); }
    virtual double getVersion() const;

    /** A new component owned by the caller. */
    virtual juce::Component* createMainComponent();
    virtual void prepareToPlay (double sampleRate, int blockSize) = 0;
    virtual void releaseResources() = 0;
    virtual void clearAll() {}
    virtual bool hasFixedAspectRatio() const { return false; }
    virtual juce::Rectangle<float> getAspectRatioBounds() const { return {}; }
    virtual juce::Rectangle<float> getMinimumEditorBounds() const;

    /** The bar the editor shows hover help in; owned by the caller. */
    virtual juce::Component* createStatusBar();
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;
    virtual juce::String getSettingsTitle() const { return "global settings"; }

    /** The product's toolbar, owned by the caller; null when the frame is gone. */
    virtual FrameToolbar* createToolbar();

    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    virtual OrboFrame* getFrame() const { return frame.get(); }
    virtual PresetListBase* getPresetList() { return nullptr; }

    /** Writes the full state to "default.xml" in the user folder, asking before it overwrites.
        True when the file was written. */
    virtual bool saveDefault();

    /** Applies the user's "default.xml" when it parses; true when it was applied. */
    virtual bool loadDefault();

    //==============================================================================
    void readXml (const juce::XmlElement*, int, juce::UndoManager*) override {}
    void writeXml (juce::XmlElement*, int) override {}

    int getNumParameters() override { return 0; }
    Parameter* getParameter (int) override { return nullptr; }

    juce::String getPropertySectionName() override { return "global settings"; }

    juce::String getPresetProductName() const override { return getProductName(); }
    PresetSource& getProductPresetSource() override { return *this; }
    PresetListListener& getProductPresetListener() override { return *this; }

    //==============================================================================
    /** The common data folder / product name: help, language file, files of dialogs. */
    juce::File getDataFolder() const;

    /** The user data folder / product name / "default.xml". */
    juce::File getDefaultFile() const;

    SimpleParameter& getHelpDelay() { return helpDelay; }
    OnOffParameter& getOpenGL() { return openGL; }
    juce::XmlElement& getUIState() { return *uiState; }
    const juce::XmlElement* getConfiguration() const { return configuration.get(); }

    /** The menu that asks before "default.xml" is overwritten. */
    static juce::PopupMenu createOverwriteMenu();
    static constexpr int overwriteItemId = 1;

    /** Writes "default.xml" when the overwrite menu gave the overwrite item. */
    bool handleOverwriteMenuResult (int result);

    /** The language table's text, "!! section.key !!" when the table lacks it, and "$key$" when
        no table is loaded. */
    static juce::String translateText (const juce::String& section, const juce::String& key);

    /** The section of the frame's own texts (its parameters, toolbar and editor) in the language file. */
    static juce::String getFrameTextSection();

    /** The row that saves the current state as the user's default. */
    class SafeDefaultButton : public juce::ButtonPropertyComponent
    {
    public:
        explicit SafeDefaultButton (Product& product);

        void buttonClicked() override;
        juce::String getButtonText() const override { return "save"; }

    private:
        juce::WeakReference<Product> product;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeDefaultButton)
    };

protected:
    /** Shows the overwrite menu at the mouse and answers the chosen id (0 when dismissed).
        Tests replace it, as they never run a modal loop. */
    virtual int showOverwriteMenu (juce::PopupMenu& menu);

private:
    bool writeDefault();
    void loadLanguageFile();

    SimpleParameter helpDelay{"helpDelay", 0.0, 2.0, 0.2};
    OnOffParameter openGL{"openGL", false};
    std::unique_ptr<juce::XmlElement> uiState;
    std::unique_ptr<juce::XmlElement> configuration;
    juce::WeakReference<OrboFrame> frame;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Product)
    JUCE_DECLARE_NON_COPYABLE (Product)
};
