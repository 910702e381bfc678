/*
 * Checks what a product adds to its frame: settings rows, the configuration and language files,
 * the saved default, presets and the default editor parts. Tests that depend on files write them
 * first and then call makeProduct(), because the product takes them from the test folders. Saving
 * runs from the product through an overwrite question to the file, and a failed write ends in the
 * error alert. The alert handler is global, so the fixture swaps it and puts a neutral one in
 * place at the end.
 */
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "TestProduct.h"

#include <Orbolib/core/ErrorAlert.h>
#include <Orbolib/core/HelpRenderer.h>
#include <Orbolib/gui/ParameterPropertyComp.h>
#include <Orbolib/core/Translate.h>
#include <Orbolib/frame/FrameToolbar.h>

#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>

namespace
{
class ProductTest : public ::testing::Test
{
protected:
    ~ProductTest() override
    {
        // The handler set by catchAlerts() holds a pointer to this fixture and would outlive it.
        // This replacement captures nothing, so it can stay in place after the fixture is gone.
        ErrorAlert::setHandler ([] (const juce::String& message)
                                { std::cerr << "unexpected \"error\" alert: " << message << std::endl; });
    }

    /** A fresh frame with a fresh product, made after the test has laid out its files. */
    TestProduct& makeProduct()
    {
        // The new frame is built before the old one is destroyed. References from an earlier call
        // are invalid afterwards, so take the product anew each time.
        frame = std::make_unique<OrboFrame>();
        return *new TestProduct (*frame);
    }

    void catchAlerts()
    {
        ErrorAlert::setHandler ([this] (const juce::String& message) { alerts.add (message); });
    }

    juce::File productFolder() const { return folders.common.getChildFile ("Testprod"); }

    // Declared before the frame so that the folders are still there while the frame is destroyed.
    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame;
    juce::StringArray alerts;
};

// Owns the rows that getPropertyComponents() returns as raw pointers and deletes them at the end
// of the scope. Keep it inside the life of the product, since its rows show that product's
// parameters.
struct OwnedRows
{
    explicit OwnedRows (juce::Array<juce::PropertyComponent*> r)
        : rows (std::move (r))
    {
    }
    ~OwnedRows()
    {
        for (auto* row : rows)
            delete row;
    }

    // Gives null for a row that shows no parameter, such as the save button. An index out of range
    // also gives null, because juce::Array then returns a null pointer and the cast passes it on.
    Parameter* parameterAt (int index) const
    {
        auto* row = dynamic_cast<ParameterPropertyComp*> (rows[index]);
        return row != nullptr ? row->getParameter() : nullptr;
    }

    juce::Array<juce::PropertyComponent*> rows;
};
} // namespace

TEST_F (ProductTest, settingsRowsWithoutConfiguration)
{
    auto& product = makeProduct();
    OwnedRows settings (product.getPropertyComponents());

    ASSERT_EQ (settings.rows.size(), 5);
    EXPECT_EQ (settings.parameterAt (0), &frame->getPower());

    auto* save = dynamic_cast<Product::SafeDefaultButton*> (settings.rows[1]);
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (save->getComponentID(), "SaveDefault");
    EXPECT_EQ (save->getName(), "save current state as default");
    EXPECT_EQ (save->getButtonText(), "save");

    EXPECT_EQ (settings.parameterAt (2), &frame->getShowHelp());
    EXPECT_EQ (settings.parameterAt (3), &product.getHelpDelay());
    EXPECT_EQ (settings.parameterAt (4), &product.getOpenGL());
    EXPECT_EQ (product.getSettingsTitle(), "global settings");
    EXPECT_EQ (product.getPropertySectionName(), "global settings");
}

TEST_F (ProductTest, configurationDecidesOpenGLAndItsRow)
{
    struct Case
    {
        const char* text;
        bool openGLOn;
        int rows;
    };
    // The attribute does two things. With "1" OpenGL is on and its row is shown; with "0" it is
    // off and the row is left out, which makes 4. Without the attribute it is off, but the user
    // still gets the row.
    const Case cases[] = {{"<config openGL=\"1\"/>", true, 5},
                          {"<config openGL=\"0\"/>", false, 4},
                          {"<config/>", false, 5},
                          {"openGL=\"0\" outside any element", false, 5}, // corrupt: as if there were none
                          {"", false, 5}};

    for (const auto& c : cases)
    {
        // Written before the product is made, so that each round works with its own configuration.
        folders.common.getChildFile ("config.xml").replaceWithText (c.text);
        auto& product = makeProduct();
        OwnedRows settings (product.getPropertyComponents());

        EXPECT_EQ (product.getOpenGL().isOn(), c.openGLOn) << c.text;
        ASSERT_EQ (settings.rows.size(), c.rows) << c.text;
        // The OpenGL row comes last when present, so with 4 rows the last one must be something
        // else.
        EXPECT_EQ (settings.parameterAt (settings.rows.size() - 1) == &product.getOpenGL(), c.rows == 5)
            << c.text;
    }
}

TEST_F (ProductTest, deeplyNestedConfigurationIsRefused)
{
    // Were this file accepted, openGL="0" would take a row away. Five rows show that it was
    // ignored as a whole.
    folders.common.getChildFile ("config.xml")
        .replaceWithText (nestedXmlText ("a", 5000, "<config openGL=\"0\">", "</config>"));
    auto& product = makeProduct();
    EXPECT_EQ (product.getConfiguration(), nullptr);
    OwnedRows settings (product.getPropertyComponents());
    EXPECT_EQ (settings.rows.size(), 5);
}

TEST_F (ProductTest, savingTheDefaultAgainAsksAndADismissalWritesNothing)
{
    auto& product = makeProduct();
    const auto file = product.getDefaultFile();
    EXPECT_EQ (file, folders.user.getChildFile ("Testprod").getChildFile ("default.xml"));

    product.content = "first";
    ASSERT_TRUE (product.saveDefault());
    // Nothing existed to overwrite, so the first save must not ask.
    EXPECT_EQ (product.menusShown, 0);
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("first"));

    product.content = "second";
    // Zero is what a menu returns when it is dismissed. The save then reports false and the file
    // keeps its earlier text; only the overwrite item lets the second state through.
    product.menuAnswer = 0;
    EXPECT_FALSE (product.saveDefault());
    EXPECT_EQ (product.menusShown, 1);
    EXPECT_EQ (product.menuItems, juce::StringArray ("overwrite current settings?"));
    EXPECT_EQ (file.loadFileAsString(), written);

    product.menuAnswer = Product::overwriteItemId;
    EXPECT_TRUE (product.saveDefault());
    EXPECT_TRUE (file.loadFileAsString().contains ("second"));
}

TEST_F (ProductTest, savedDefaultIsAPresetWithTheFullStateAndLoadsBack)
{
    auto& product = makeProduct();
    product.getOpenGL().setValue (1.0);
    product.content = "stored";
    ASSERT_TRUE (product.saveDefault());

    auto saved = juce::parseXML (product.getDefaultFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "preset");
    EXPECT_EQ (saved->getStringAttribute ("type"), "Testprod");
    EXPECT_NE (saved->getChildByName (product.getTagName()), nullptr);

    // Both values are moved away from the saved ones, so matching values afterwards must come from
    // the file.
    product.getOpenGL().setValue (0.0);
    product.content = "other";
    EXPECT_TRUE (product.loadDefault());
    EXPECT_TRUE (product.getOpenGL().isOn());
    EXPECT_EQ (product.content, "stored");
}

TEST_F (ProductTest, brokenOrMissingDefaultIsIgnored)
{
    auto& product = makeProduct();
    EXPECT_FALSE (product.loadDefault());

    // create() also makes the missing parent folder, without which the text could not be written.
    product.getDefaultFile().create();
    product.getDefaultFile().replaceWithText (
        nestedXmlText ("a", 100000, "<preset content=\"bad\">", "</preset>"));
    EXPECT_FALSE (product.loadDefault());
    EXPECT_EQ (product.content, "initial");
}

TEST_F (ProductTest, unwritableUserFolderShowsTheErrorAlert)
{
    catchAlerts();
    // A plain file where the product's user folder belongs: nothing can be created below it,
    // also for a user that ignores permission bits.
    folders.user.getChildFile ("Testprod").replaceWithText ("in the way");
    auto& product = makeProduct();

    EXPECT_FALSE (product.saveDefault());
    EXPECT_EQ (alerts, juce::StringArray ("could not write: " + product.getDefaultFile().getFullPathName()));
}

TEST_F (ProductTest, readOnlyUserFolderShowsTheErrorAlert)
{
    // The superuser can write despite permission bits, so the save would succeed and the test
    // would fail for no good reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not bind this user";

    catchAlerts();
    folders.user.setReadOnly (true);
    auto& product = makeProduct();

    EXPECT_FALSE (product.saveDefault());
    // Write access returns right after the save, before the check, so the folder does not stay
    // locked for what follows.
    folders.user.setReadOnly (false);
    EXPECT_EQ (alerts, juce::StringArray ("could not write: " + product.getDefaultFile().getFullPathName()));
}

TEST_F (ProductTest, saveButtonSavesTheDefault)
{
    auto& product = makeProduct();
    Product::SafeDefaultButton button (product);
    // No default exists yet, so the click saves without the overwrite question.
    button.buttonClicked();
    EXPECT_TRUE (product.getDefaultFile().existsAsFile());
}

// Two fallbacks tell the cases apart. With no usable file the key itself shows between dollar
// signs, as in $helpDelay$; with a table loaded but the entry missing, the full path shows between
// exclamation marks.
TEST_F (ProductTest, languageTextsComeFromTheProductsFileOnly)
{
    ASSERT_TRUE (productFolder().createDirectory());
    const auto languageFile = productFolder().getChildFile (Product::languageFileName);

    {
        auto& product = makeProduct();
        EXPECT_EQ (product.getHelpDelay().getHelpText(), "$helpDelay$");
        EXPECT_EQ (product.getOpenGL().getHelpText(), "$openGL$");
        EXPECT_EQ (frame->getPower().getHelpText(), "$14$");
    }

    languageFile.replaceWithText (R"({"shared": {"helpDelay": "Seconds before help shows"}})");
    {
        auto& product = makeProduct();
        EXPECT_EQ (product.getHelpDelay().getHelpText(), "Seconds before help shows");
        EXPECT_EQ (product.getOpenGL().getHelpText(), "!! shared.openGL !!");
    }

    // An earlier product's table does not survive a product without a readable file.
    for (const auto* text : {"{ not json", ""})
    {
        // Malformed and empty text both count as no table, so the key shows again and not the
        // sentence loaded before.
        languageFile.replaceWithText (text);
        auto& product = makeProduct();
        EXPECT_EQ (product.getHelpDelay().getHelpText(), "$helpDelay$") << text;
    }

    languageFile.deleteFile();
    auto& product = makeProduct();
    EXPECT_EQ (product.getHelpDelay().getHelpText(), "$helpDelay$");
    // Display names do not depend on the language file and stay readable without one.
    EXPECT_EQ (product.getHelpDelay().getDisplayName(), "help delay");
    EXPECT_EQ (product.getOpenGL().getDisplayName(), "openGL");
}

TEST_F (ProductTest, presetHoldsTypeVersionHostParametersAndUIState)
{
    auto& product = makeProduct();
    // Set before the preset is made, to show that the UI state travels inside it as a child
    // element.
    product.getUIState().setAttribute ("panel", "open");
    auto preset = product.createPreset (nullptr, XmlFlags::preset);

    EXPECT_EQ (preset->getTagName(), "preset");
    EXPECT_EQ (preset->getStringAttribute ("type"), "Testprod");
    EXPECT_DOUBLE_EQ (preset->getDoubleAttribute ("version"), 1.8);
    auto* parameters = preset->getChildByName ("parameters");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getStringAttribute ("name"), "pluginParameters");
    auto* uiState = preset->getChildByName ("uistate");
    ASSERT_NE (uiState, nullptr);
    EXPECT_EQ (uiState->getStringAttribute ("panel"), "open");
}

TEST_F (ProductTest, applyingAPresetWithoutUIStateKeepsTheCurrentOne)
{
    auto& product = makeProduct();
    auto& gain = product.addHostParameter ("gain", 0.0, 1.0, 0.0);
    gain.setValue (0.8);
    product.getUIState().setAttribute ("panel", "open");
    auto preset = product.createPreset (nullptr, XmlFlags::preset);

    // Both values now differ from the preset, and the UI state is then cut out of it. Applying it
    // must bring the gain back to 0.8 while the panel stays "closed", not cleared and not "open".
    gain.setValue (0.1);
    product.getUIState().setAttribute ("panel", "closed");
    preset->deleteAllChildElementsWithTagName ("uistate");
    product.applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);

    EXPECT_DOUBLE_EQ (gain.getValue(), 0.8);
    EXPECT_EQ (product.getUIState().getStringAttribute ("panel"), "closed");
}

TEST_F (ProductTest, defaultPartsOfTheEditor)
{
    auto& product = makeProduct();

    // The create functions hand ownership to the caller, so each result goes into a unique_ptr.
    std::unique_ptr<juce::Component> statusBar (product.createStatusBar());
    ASSERT_NE (statusBar, nullptr);
    EXPECT_NE (dynamic_cast<HelpRenderer*> (statusBar.get()), nullptr);
    EXPECT_EQ (statusBar->getComponentID(), "InlineHelpBar");
    EXPECT_EQ (statusBar->getHeight(), 24);
    // The bar brings its height but no width, so whoever places it has to set one.
    EXPECT_EQ (statusBar->getWidth(), 0);
    bool self = true, children = false;
    statusBar->getInterceptsMouseClicks (self, children);
    // Clicks pass through the bar itself but still reach components placed on it.
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    std::unique_ptr<juce::Component> main (product.createMainComponent());
    EXPECT_NE (main, nullptr);
    std::unique_ptr<FrameToolbar> toolbar (product.createToolbar());
    ASSERT_NE (toolbar, nullptr);
    EXPECT_EQ (toolbar->getFrame(), frame.get());
    EXPECT_EQ (product.getLogoImage(), nullptr);
    // The bounds keep the fractional height, whereas the stored editor size is in whole pixels.
    EXPECT_EQ (product.getMinimumEditorBounds(),
               juce::Rectangle<float> (0.0f, 0.0f, 900.0f, 556.2305908203125f));
    EXPECT_FALSE (product.hasFixedAspectRatio());
    EXPECT_EQ (product.getDataFolder(), productFolder());
    EXPECT_EQ (product.getFrame(), frame.get());
    EXPECT_DOUBLE_EQ (product.getHelpDelay().getValue(), 0.2);
    EXPECT_DOUBLE_EQ (product.getHelpDelay().getMaximum(), 2.0);
}
