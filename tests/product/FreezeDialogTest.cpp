/*
 * Checks how the freeze settings are parsed, found and saved, and how the dialog that edits them
 * behaves up to OK or Cancel. The settings tests feed text or files to FreezeSettings; the others
 * build a dialog directly or click through one opened from the toolbar of a real editor. State
 * travels through freeze.xml, so a test stores that file before the dialog opens and can read it
 * back after Cancel. Values changed on the dialog take effect once messages are pumped, and after
 * a closing click the dialog is looked up again with shown().
 */
#include "PadRenderFixtures.h"
#include "gui/PaintHelpers.h"

#include "product/FreezeDialog.h"
#include "product/FreezeSettings.h"
#include "product/VornToolbar.h"

#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/gui/FilePropertyComponent.h"

#include <gtest/gtest.h>

using namespace padRenderFixtures;

namespace
{
// Walks depth first, adds a match before its own descendants and goes on below matches too. The
// result follows child order, so tests can take entry 0 as the path row.
template <class T> juce::Array<T*> descendantsOfType (juce::Component& parent)
{
    juce::Array<T*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            found.add (typed);
        found.addArray (descendantsOfType<T> (*child));
    }
    return found;
}

int numFormats()
{
    return AudioFormatManagerEx::getInstance()->getNumKnownFormats();
}

juce::String home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}

// The length is given in UTF-8 bytes, not characters, as the two differ for a path with non-ASCII
// letters: "é" is one character but two bytes.
FreezeSettings parseText (const juce::String& text)
{
    return FreezeSettings::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), numFormats());
}

/** The dialog as the toolbar opens it in the product's editor on the desktop. */
class FreezeDialogTest : public PadRenderFixture
{
protected:
    void TearDown() override
    {
        editor.reset();
        PadRenderFixture::TearDown();
    }

    // A second call builds the new editor first, then reset() deletes the old one. The result is
    // null if the modal slot holds no FreezeDialog, so callers assert it before use.
    FreezeDialog* openFromToolbar()
    {
        editor.reset (dynamic_cast<OrboFrameGUI*> (frame->createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        dynamic_cast<VornToolbar*> (editor->getToolbar())->openRenderDialog();
        return shown();
    }

    FreezeDialog* shown() const { return dynamic_cast<FreezeDialog*> (editor->getStore()->getModalComponent()); }

    void click (juce::Button& button)
    {
        DesktopGesture gesture (*editor);
        gesture.click (button, button.getLocalBounds().getCentre());
        pumpMessages();
    }

    juce::File userFile() const { return folders.user.getChildFile ("Vorn").getChildFile ("freeze.xml"); }
    juce::File commonFile() const { return folders.common.getChildFile ("Vorn").getChildFile ("freeze.xml"); }

    static void store (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    std::unique_ptr<OrboFrameGUI> editor;
};
} // namespace

// Each attribute is judged by itself. Format 99 with write 1 gives format 0 but keeps write 1;
// write 7 with format 1 gives write 0 but keeps format 1. Missing attributes and unreadable text
// give 0, 0 and the home folder.
TEST (FreezeSettings, storedValuesOutsideTheirRangeGiveTheDefaults)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    struct Case
    {
        const char* what;
        juce::String text;
        int format, write;
        juce::String path;
    };
    const Case cases[] = {
        {"all kept", "<settings format=\"1\" write=\"1\" path=\"" + folder + "\"/>", 1, 1, folder},
        {"format beyond the registry", "<settings format=\"99\" write=\"1\"/>", 0, 1, home()},
        {"negative format", "<settings format=\"-1\"/>", 0, 0, home()},
        {"fractional format", "<settings format=\"1.5\"/>", 0, 0, home()},
        {"huge exponent", "<settings format=\"1e999999999\" write=\"1e9\"/>", 0, 0, home()},
        {"write 7", "<settings format=\"1\" write=\"7\"/>", 1, 0, home()},
        {"relative path", "<settings path=\"x\"/>", 0, 0, home()},
        {"empty path", "<settings path=\"\"/>", 0, 0, home()},
        {"not xml", "settings", 0, 0, home()},
        {"empty file", "", 0, 0, home()},
        {"too deep", nestedXmlText ("settings", 100000), 0, 0, home()},
    };

    // The rows that keep format 1 need a registry that has an index 1.
    ASSERT_GE (numFormats(), 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = parseText (c.text);
        EXPECT_EQ (s.format, c.format);
        EXPECT_EQ (s.write, c.write);
        EXPECT_EQ (s.path, c.path);
    }
}

// The common file counts only when there is no user file. A user file that exists but does not
// parse still ends the search, so the last row expects the default 0 although the common copy says
// 1.
TEST_F (FreezeDialogTest, theUsersCopyIsReadBeforeTheCommonOneAndTheDefaultsWithoutEither)
{
    struct Case
    {
        const char* what;
        const char* user;
        const char* common;
        int write;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, 0},
        {"common only", nullptr, "<settings write=\"1\"/>", 1},
        {"user first", "<settings write=\"0\"/>", "<settings write=\"1\"/>", 0},
        {"a damaged user copy is not skipped", "<settings", "<settings write=\"1\"/>", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both files go first, so that none is left over from the previous row.
        userFile().deleteFile();
        commonFile().deleteFile();
        if (c.user != nullptr)
            store (userFile(), c.user);
        if (c.common != nullptr)
            store (commonFile(), c.common);

        const auto s = FreezeSettings::read (*product, numFormats());
        EXPECT_EQ (s.write, c.write);
        EXPECT_EQ (s.format, 0);
        EXPECT_EQ (s.path, home());
    }
}

TEST_F (FreezeDialogTest, withoutSettingsItOffersTheHomeFolderTheFirstFormatAndOverwrite)
{
    auto* dialog = openFromToolbar();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getPathValue().toString(), home());
    EXPECT_EQ ((int)dialog->getFormatValue().getValue(), 0);
    EXPECT_EQ ((int)dialog->getWriteValue().getValue(), 0);
    EXPECT_EQ (dialog->getExtension(), ".wav");

    auto* panel = dialog->getPanel();
    ASSERT_NE (panel, nullptr);
    const auto rows = descendantsOfType<juce::PropertyComponent> (*panel);
    ASSERT_EQ (rows.size(), 3);
    EXPECT_EQ (rows[0]->getName(), "path");
    EXPECT_EQ (rows[1]->getName(), "format");
    EXPECT_EQ (rows[2]->getName(), "save mode");
    EXPECT_NE (dynamic_cast<FilePropertyComponent*> (rows[0]), nullptr);
    for (auto* row : rows)
        EXPECT_EQ (row->findColour (juce::PropertyComponent::labelTextColourId), juce::Colours::white);

    // The buttons share the last row under the panel.
    const int r = 24;
    // The panel gets the height less 24, and OK half the width rounded down. At 401 by 200 the
    // panel would be 176 high, OK would span 0 to 200 and Cancel 200 to 401, taking the odd pixel.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, dialog->getWidth(), dialog->getHeight() - r));
    EXPECT_EQ (dialog->getOkButton().getBounds(), juce::Rectangle<int> (0, panel->getBottom(), dialog->getWidth() / 2, r));
    EXPECT_EQ (dialog->getCancelButton().getX(), dialog->getOkButton().getRight());
    EXPECT_EQ (dialog->getCancelButton().getRight(), dialog->getWidth());
    EXPECT_TRUE (overlappingChildren (*dialog).isEmpty());
}

TEST_F (FreezeDialogTest, aFormatChangeRebuildsThePanelAndWithAPadTheSuffixFollows)
{
    const auto folder = folders.root.getFullPathName();
    store (userFile(), "<settings path=\"" + folder + "\"/>");
    FreezeDialog dialog (product, &pad (0));
    dialog.setSize (400, 200);
    // Looks the path row up on every call, since a format change deletes the row found before. The
    // name is set without a suffix, so the one read back was added by the chooser.
    auto suffixed = [&]
    {
        auto* row = dynamic_cast<FilePropertyComponent*> (descendantsOfType<juce::PropertyComponent> (*dialog.getPanel())[0]);
        row->getChooser().setCurrentFile (juce::File (folder).getChildFile ("kick"), false, juce::dontSendNotification);
        return row->getChooser().getCurrentFile().getFileName();
    };
    EXPECT_EQ (suffixed(), "kick.wav");

    // Finds the first format after index 0 with another extension than .wav; one that shares it
    // would leave the name unchanged and prove nothing. It stays -1 if there is none, which the
    // assertion below catches.
    int other = -1;
    for (int i = 1; i < numFormats() && other < 0; ++i)
        if (AudioFormatManagerEx::getInstance()->getKnownFormat (i)->getFileExtensions()[0] != ".wav")
            other = i;
    ASSERT_GE (other, 1);
    const auto extension = AudioFormatManagerEx::getInstance()->getKnownFormat (other)->getFileExtensions()[0];

    // A SafePointer turns null when its component is deleted, which tells a rebuilt panel from an
    // updated one.
    juce::Component::SafePointer<juce::PropertyPanel> before (dialog.getPanel());
    dialog.getFormatValue() = other;
    // A juce::Value notifies its listeners asynchronously, so the old panel stays until messages
    // run.
    pumpMessages();
    EXPECT_EQ (before, nullptr);
    EXPECT_EQ (suffixed(), "kick" + extension);
}

// Cancel drops the rendering, not the choices: the dialog's values still go to the user's file.
TEST_F (FreezeDialogTest, cancelSavesTheSettingsInTheUserFolderOnly)
{
    auto* dialog = openFromToolbar();
    ASSERT_NE (dialog, nullptr);
    const auto folder = folders.root.getFullPathName();
    dialog->getFormatValue() = 1;
    dialog->getWriteValue() = 1;
    dialog->getPathValue() = folder;
    pumpMessages();

    click (shown()->getCancelButton());
    EXPECT_EQ (shown(), nullptr);
    EXPECT_FALSE (commonFile().exists());

    const auto saved = GuardedReader::parseXml (userFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "settings");
    EXPECT_EQ (saved->getIntAttribute ("format"), 1);
    EXPECT_EQ (saved->getIntAttribute ("write"), 1);
    EXPECT_EQ (saved->getStringAttribute ("path"), folder);
    EXPECT_FALSE (userFile().loadFileAsString().contains ("DOCTYPE"));

    // The next dialog starts where this one ended.
    auto* next = openFromToolbar();
    ASSERT_NE (next, nullptr);
    EXPECT_EQ ((int)next->getWriteValue().getValue(), 1);
    EXPECT_EQ (next->getPathValue().toString(), folder);
}

// The stored path is the target folder, so a file rendered by mistake would show up in its
// listing.
TEST_F (FreezeDialogTest, okWithPadsWithoutLayersRendersNothingAndCloses)
{
    prepare (512);
    store (userFile(), "<settings path=\"" + target.getFullPathName() + "\"/>");
    auto* dialog = openFromToolbar();
    ASSERT_NE (dialog, nullptr);

    click (dialog->getOkButton());
    EXPECT_EQ (shown(), nullptr);
    EXPECT_EQ (instance().getNumJobs(), 0);
    EXPECT_TRUE (fileNames (target).isEmpty());
    EXPECT_TRUE (alerts.messages.isEmpty());
}

// Two pads have layers, so two files are added. No format is stored, which means index 0 and .wav.
// Write 1 keeps a file that is already there, so pad 0 goes to "kick (2).wav" beside the old
// "kick.wav".
TEST_F (FreezeDialogTest, okRendersEachPadWithLayersIntoTheChosenFolderAfterTheDialogWent)
{
    namedPad (0, "kick");
    namedPad (3, "snare");
    prepare (512);
    ASSERT_TRUE (soundsReady());
    store (userFile(), "<settings path=\"" + target.getFullPathName() + "\" write=\"1\"/>");
    // Text in place of audio makes an overwrite visible when the content is compared at the end.
    target.getChildFile ("kick.wav").replaceWithText ("taken");

    auto* dialog = openFromToolbar();
    ASSERT_NE (dialog, nullptr);
    click (dialog->getOkButton());
    EXPECT_EQ (shown(), nullptr);
    // Rendering outlasts the dialog, so the files are checked only after the jobs have ended.
    ASSERT_TRUE (jobsEnded());

    EXPECT_EQ (fileNames (target), juce::StringArray ({"kick (2).wav", "kick.wav", "snare.wav"}));
    EXPECT_EQ (Written (target.getChildFile ("snare.wav")).channels, 2);
    EXPECT_EQ (Written (target.getChildFile ("kick (2).wav")).bits, 24);
    EXPECT_EQ (target.getChildFile ("kick.wav").loadFileAsString(), "taken");
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (FreezeDialogTest, theDialogOutlivesItsProduct)
{
    FreezeDialog dialog (product, nullptr);
    dialog.setSize (400, 200);
    // The frame and the fixture both let go of the product here, and the dialog has to handle what
    // follows without it.
    paintAndClickAfter (dialog, [&] { frame->setProduct (nullptr); product = nullptr; });
    dialog.buttonClicked (&dialog.getOkButton());
    dialog.getFormatValue() = 1;
    pumpMessages();
    EXPECT_NE (dialog.getPanel(), nullptr);
}
