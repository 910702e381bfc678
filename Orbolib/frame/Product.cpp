/*
 * Builds a product's shared settings and texts on construction, and later turns its state into a
 * preset and back. saveDefault asks through the overwrite menu when the file exists and ends in
 * writeDefault, which stores what createPreset makes; loadDefault parses the same file and hands
 * it to applyPreset. Texts go through the one Translate instance, so the table loaded last is the
 * one in use. The frame is held weakly, so each method that needs it checks getFrame first.
 */
#include "Product.h"
#include "DocTool.h"
#include "FrameToolbar.h"
#include "OrboFrame.h"
#include "StatusBar.h"
#include "Version.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/gui/ParameterSourceGUI.h"
#include "Orbolib/core/Translate.h"

Product::Product (OrboFrame& f, const juce::String& productName)
    : frame (&f)
{
    // The name has to be set first: loadLanguageFile finds its folder through getProductName, and
    // during construction that call reaches the version in this class, not a derived override.
    setName (productName);

    DocTool::getInstance()->attachProduct (*this);

    uiState = std::make_unique<juce::XmlElement> ("uistate");

    const auto configFile = getCommonDataFolder().getChildFile ("config.xml");
    if (configFile.existsAsFile())
        configuration = GuardedReader::parseXml (configFile);

    // Without the attribute the current state is passed back as the default, so the switch stays
    // as it was.
    if (configuration != nullptr)
        openGL.setValue (configuration->getBoolAttribute ("openGL", openGL.isOn()) ? 1.0 : 0.0);

    f.setProduct (this);

    // Has to run before the help texts below are looked up, as translateText reads whatever table
    // is loaded at that moment.
    loadLanguageFile();

    helpDelay.setDisplayName ("help delay");
    helpDelay.setHelpText (translateText ("shared", "helpDelay"));
    openGL.setDisplayName ("openGL");
    openGL.setHelpText (translateText ("shared", "openGL"));
}

Product::~Product()
{
    // Turns weak references to the product null first, so a SafeDefaultButton that outlives it
    // does nothing when clicked.
    masterReference.clear();
    frame = nullptr;
}

void Product::loadLanguageFile()
{
    juce::var table;
    const auto file = getDataFolder().getChildFile (languageFileName);

    if (file.existsAsFile() && GuardedReader::parseJson (file, table).failed())
        table = juce::var();

    // A missing or unreadable file leaves no table loaded: an earlier product's texts must not
    // show up as this product's.
    Translate::getInstance()->setTable (table.isObject() ? table : juce::var());
}

juce::String Product::translateText (const juce::String& section, const juce::String& key)
{
    if (!Translate::getInstance()->getTable().isObject())
        return "$" + key + "$";

    return Translate::translate (section, key);
}

juce::String Product::getFrameTextSection()
{
    return juce::String ("fr") + "ame";
}

//==============================================================================
double Product::getVersion() const
{
    return getVersionNumber();
}

juce::Component* Product::createMainComponent()
{
    return new ParameterSourceGUI (*this);
}

juce::Rectangle<float> Product::getMinimumEditorBounds() const
{
    return {0.0f, 0.0f, 900.0f, 556.2305908203125f};
}

juce::Component* Product::createStatusBar()
{
    return new StatusBar();
}

FrameToolbar* Product::createToolbar()
{
    if (auto* f = getFrame())
        return new FrameToolbar (*f);

    return nullptr;
}

juce::Array<juce::PropertyComponent*> Product::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;
    auto* f = getFrame();

    if (f != nullptr)
        rows.add (new ParameterPropertyComp (f->getPower()));

    auto* save = new SafeDefaultButton (*this);
    save->setComponentID ("SaveDefault");
    rows.add (save);

    if (f != nullptr)
        rows.add (new ParameterPropertyComp (f->getShowHelp()));

    rows.add (new ParameterPropertyComp (helpDelay));

    // Only a loaded configuration whose openGL attribute is false hides this row. The default here
    // is true, so a configuration without the attribute still shows the switch.
    if (configuration == nullptr || configuration->getBoolAttribute ("openGL", true))
        rows.add (new ParameterPropertyComp (openGL));

    return rows;
}

//==============================================================================
std::unique_ptr<Preset> Product::createPreset (PresetListBase*, int xmlFlags)
{
    auto preset = std::make_unique<Preset> (getProductName(), getVersion());

    // The frame's parameters are written with XmlFlags::preset whatever flags the caller gave;
    // openGL follows the caller's flags.
    if (auto* f = getFrame())
        f->getPluginParameters().writeToXml (*preset, XmlFlags::preset);

    openGL.addToParentXml (*preset, xmlFlags);
    // The preset deletes its child elements, so it gets a copy and uiState stays with the product.
    preset->addChildElement (new juce::XmlElement (*uiState));
    return preset;
}

void Product::applyPreset (PresetListBase*, const juce::XmlElement* element, juce::UndoManager* undoManager,
                           int xmlFlags)
{
    if (element == nullptr)
        return;

    if (auto* f = getFrame())
        f->getPluginParameters().restoreFromXml (*element, xmlFlags, undoManager);

    // A preset without this child keeps the present UI state. Otherwise the old element is
    // destroyed here, so a reference from getUIState must not be held across this call.
    if (auto* state = element->getChildByName ("uistate"))
        uiState = std::make_unique<juce::XmlElement> (*state);

    openGL.restoreFromParentXml (*element, xmlFlags, undoManager);
    // Does nothing in this class; a derived override runs last, when the frame's parameters, the
    // UI state and openGL are already restored.
    readXml (element, xmlFlags, undoManager);
}

//==============================================================================
juce::File Product::getDataFolder() const
{
    return getCommonDataFolder().getChildFile (getProductName());
}

juce::File Product::getDefaultFile() const
{
    return getUserDataFolder().getChildFile (getProductName()).getChildFile ("default.xml");
}

juce::PopupMenu Product::createOverwriteMenu()
{
    juce::PopupMenu menu;
    menu.addItem (overwriteItemId, "overwrite current settings?");
    return menu;
}

int Product::showOverwriteMenu (juce::PopupMenu& menu)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    return menu.showMenu (juce::PopupMenu::Options().withMousePosition());
#else
    // Without modal loops the menu cannot be waited for. 0 is not overwriteItemId, so an existing
    // default is kept and saveDefault returns false.
    juce::ignoreUnused (menu);
    return 0;
#endif
}

bool Product::handleOverwriteMenuResult (int result)
{
    if (result != overwriteItemId)
        return false;

    return writeDefault();
}

bool Product::saveDefault()
{
    if (getDefaultFile().existsAsFile())
    {
        auto menu = createOverwriteMenu();
        return handleOverwriteMenuResult (showOverwriteMenu (menu));
    }

    return writeDefault();
}

bool Product::writeDefault()
{
    const auto file = getDefaultFile();
    const auto existed = file.existsAsFile();

    // File::create also makes missing parent folders, so the first save works before the product
    // has a user folder.
    bool written = existed || file.create().wasOk();

    if (written)
    {
        auto preset = createPreset (nullptr, XmlFlags::preset);
        // Adds the product's own state to the same root element, under the flags loadDefault uses
        // to read the file back.
        addToXml (preset.get(), XmlFlags::fullState);

        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        // writeTo fills a temporary file and then swaps it in, so a failed write leaves an
        // existing default as it was.
        written = preset->writeTo (file, format);
    }

    if (!written)
    {
        // A file this call created and could not fill would be read back as a broken default.
        if (!existed)
            file.deleteFile();

        ErrorAlert::show ("could not write: " + file.getFullPathName());
    }

    return written;
}

bool Product::loadDefault()
{
    const auto file = getDefaultFile();
    if (!file.existsAsFile())
        return false;

    // A file that does not parse ends here, before applyPreset, so the current state stays
    // untouched. The null undo manager below means loading a default records no undo step.
    auto element = GuardedReader::parseXml (file);
    if (element == nullptr)
        return false;

    applyPreset (nullptr, element.get(), nullptr, XmlFlags::fullState);
    return true;
}

//==============================================================================
Product::SafeDefaultButton::SafeDefaultButton (Product& p)
    : juce::ButtonPropertyComponent ("save current state as default", false)
    , product (&p)
{
}

void Product::SafeDefaultButton::buttonClicked()
{
    if (auto* p = product.get())
        p->saveDefault();
}
