#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/FindelFileComponent.h"
#include "Orbolib/audiodata/FindelFileDialog.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/core/LayoutSlotProvider.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <vector>

using namespace sampleFixtures;

namespace
{
// The kit's slot behaviour: it owns what it shows, and the same owner asking again closes it.
struct SlotDouble : juce::Component, LayoutSlotProvider
{
    void showInSlot (juce::Component* component, const void* owner, juce::Rectangle<int>,
                     juce::BorderSize<int>) override
    {
        ++shows;
        // Decided before slotOwner is cleared, since the comparison needs the previous owner. A
        // caller that asks twice therefore closes its own component, so it must check for itself
        // whether it is already showing.
        const bool closing = component == nullptr || (owner == slotOwner && shown != nullptr);
        slotOwner = nullptr;

        if (closing)
        {
            shown.reset();
            return;
        }

        // Deletes the previous component. The slot owns the new one from here on, as
        // addAndMakeVisible only makes it a child.
        shown.reset (component);
        slotOwner = owner;
        addAndMakeVisible (component);
    }

    // Leaves slotOwner as it was. The same owner can still open again, because closing also
    // requires a component to be shown.
    void hideSlot() override
    {
        ++hides;
        shown.reset();
    }

    // As a member it is destroyed before the Component base, so the child leaves a parent that
    // still exists.
    std::unique_ptr<juce::Component> shown;
    const void* slotOwner = nullptr;
    int shows = 0, hides = 0;
};

// Notes what it is handed, so that the order of the hand-over shows.
struct LoggingReceiver : FileReciever
{
    LoggingReceiver (std::vector<juce::String>& l, juce::String n)
        : log (l)
        , name (std::move (n))
    {
    }

    void receiveFile (const juce::File& f) override { log.push_back (name + ":" + f.getFileName()); }

    // A reference shared by several receivers, which is what makes their order visible; the vector
    // must outlive them.
    std::vector<juce::String>& log;
    juce::String name;
};

juce::String pathsXml (const juce::StringArray& paths)
{
    // Paths go in without XML escaping, so callers must pass ones without quotes, ampersands or
    // angle brackets.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<paths>\n");

    for (const auto& p : paths)
        text << "  <path path=\"" << p << "\"/>\n";

    return text + "</paths>\n";
}

juce::StringArray foldersOf (const juce::FileSearchPath& path)
{
    juce::StringArray folders;

    for (int i = 0; i < path.getNumPaths(); ++i)
        folders.add (path[i].getFullPathName());

    return folders;
}

struct FindelFileTest : ::testing::Test
{
    // Holds the common and user folders where the lists look for path.xml. Declared first, so it
    // is destroyed last.
    TestDataFolders dataFolders;
    TempFolder folder;
    ErrorCatcher errors;
};
} // namespace

TEST_F (FindelFileTest, pathXmlGivesItsAbsoluteFoldersInOrderAndIsWrittenBackToTheUserFolder)
{
    const juce::StringArray folders{folder.file ("one").getFullPathName(),
                                    folder.file ("two").getFullPathName(),
                                    folder.file ("three").getFullPathName()};
    ASSERT_TRUE (
        dataFolders.common.getChildFile ("path.xml")
            .replaceWithText (pathsXml ({folders[0], "", folders[1], "relative/folder", folders[2]})));

    // The user folder has not been made yet: writing makes it.
    ASSERT_TRUE (dataFolders.user.deleteRecursively());

    {
        FindelFileList list;
        EXPECT_EQ (foldersOf (list.getSearchPath()), folders) << "the empty and relative entries are skipped";
    }

    const auto written = dataFolders.user.getChildFile ("path.xml");
    ASSERT_TRUE (written.existsAsFile());
    const auto root = juce::parseXML (written);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "paths");
    juce::StringArray back;
    for (auto* child : root->getChildWithTagNameIterator ("path"))
        back.add (child->getStringAttribute ("path"));
    EXPECT_EQ (back, folders);
    // Counts all children, whatever their tag, so the two skipped entries have not been written
    // back in any form.
    EXPECT_EQ (root->getNumChildElements(), 3);

    // The user's copy wins over the common one from now on.
    ASSERT_TRUE (written.replaceWithText (pathsXml ({folders[2]})));
    // The common file still names three folders, so getting just this one shows which copy was
    // read.
    FindelFileList again;
    EXPECT_EQ (foldersOf (again.getSearchPath()), juce::StringArray (folders[2]));
}

TEST_F (FindelFileTest, anUnparsableOrTooDeeplyNestedPathFileGivesNoFolders)
{
    const auto absolute = folder.folder.getFullPathName();

    // The first text lacks its closing tag and the third nests 5000 levels. Both begin with a
    // valid absolute folder, so a result of 0 shows that nothing is salvaged from the part before
    // the trouble.
    for (const auto& text :
         {juce::String ("<paths><path path=\"" + absolute + "\"/>"), juce::String ("not xml at all"),
          nestedXmlText ("path", 5000, "<paths><path path=\"" + absolute + "\"/>", "</paths>")})
    {
        ASSERT_TRUE (dataFolders.user.getChildFile ("path.xml").replaceWithText (text));
        FindelFileList list;
        EXPECT_EQ (list.getSearchPath().getNumPaths(), 0) << text.substring (0, 60);
    }
}

TEST_F (FindelFileTest, theSearchTakesOnlyASingleExactlyNamedAcceptedMatch)
{
    const auto signal = makeSignal (1, 300);
    const auto a = folder.file ("a"), b = folder.file ("b"), deep = a.getChildFile ("deeper");
    ASSERT_TRUE (deep.createDirectory());
    ASSERT_TRUE (b.createDirectory());
    ASSERT_TRUE (writeAudio (a.getChildFile ("once.wav"), signal));
    ASSERT_TRUE (writeAudio (a.getChildFile ("twice.wav"), signal));
    ASSERT_TRUE (writeAudio (b.getChildFile ("twice.wav"), signal));
    ASSERT_TRUE (writeAudio (deep.getChildFile ("nested.wav"), signal));
    ASSERT_TRUE (writeAudio (a.getChildFile ("Case.wav"), signal));
    ASSERT_TRUE (writeAudio (a.getChildFile ("x1.wav"), signal));
    // A link back up makes a circle that the walk must not follow for ever.
    ASSERT_TRUE (a.createSymbolicLink (deep.getChildFile ("up"), true));

    struct Case
    {
        const char* name;
        bool subfolders;
        juce::File expected; // empty: the record keeps its missing file
    };

    // "twice.wav" lies in both a and b, so it is ambiguous and not taken. "case.wav" differs from
    // "Case.wav" only in case, "x?.wav" would match "x1.wav" if it were read as a wildcard, and
    // "deeper" is a folder, not a file.
    for (const auto& c :
         {Case{"once.wav", false, a.getChildFile ("once.wav")}, Case{"twice.wav", true, {}},
          Case{"nested.wav", false, {}}, Case{"nested.wav", true, deep.getChildFile ("nested.wav")},
          Case{"case.wav", true, {}}, Case{"x?.wav", true, {}}, Case{"deeper", true, {}}})
    {
        FindelFileList list;
        list.getSearchPath().add (a);
        list.getSearchPath().add (b);

        const auto missing = folder.file ("gone").getChildFile (c.name);
        // Without a receiver there is nobody to refuse a candidate, so the name and the number of
        // matches decide alone.
        auto* record = new FindelFile (nullptr);
        record->setFile (missing);
        list.add (record);

        list.search (c.subfolders);
        EXPECT_EQ (record->getFile(), c.expected == juce::File() ? missing : c.expected)
            << c.name << (c.subfolders ? " with subfolders" : "");
        // A list writes its folders to the user's path.xml and the next list reads them. Left in,
        // a and b would be handed on to the next case, which adds them again.
        list.getSearchPath() = juce::FileSearchPath();
    }
}

TEST_F (FindelFileTest, aCandidateWithAnotherMd5IsNotTaken)
{
    ResourceManager::Ptr manager{new ResourceManager()};
    const auto original = folder.audio ("kick.wav", makeSignal (1, 300));
    const auto md5 = juce::MD5 (original).toHexString();
    const auto missing = folder.file ("old").getChildFile ("kick.wav");
    const auto elsewhere = folder.file ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    // The differing file comes first; the second pass overwrites it with a true copy. Name and
    // folder stay the same, so only the content can change the outcome.
    for (const bool sameContent : {false, true})
    {
        const auto candidate = elsewhere.getChildFile ("kick.wav");
        ASSERT_TRUE (sameContent ? original.copyFileTo (candidate)
                                 : writeAudio (candidate, makeSignal (1, 400)));

        AudioDataClient client (false, manager.get());
        juce::XmlElement stored ("audiodataclient");
        stored.setAttribute ("path", missing.getFullPathName());
        stored.setAttribute ("md5", md5);
        client.restoreFromXml (stored);
        FindelFileList::getInstance()->clear(); // the client filed one there too

        FindelFileList list;
        list.getSearchPath().add (elsewhere);
        // The client is the receiver and carries the stored md5, so the candidate is measured
        // against that. It is declared before the list and so outlives the record pointing to it.
        auto* record = new FindelFile (&client);
        record->setFile (missing);
        list.add (record);
        list.search (false);
        EXPECT_EQ (record->getFile(), sameContent ? candidate : missing) << (sameContent ? "same" : "other");

        // Its row stays highlighted until a file is taken.
        FindelFileComponent row (*record);
        row.setSize (200, 24);
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        {
            // The Graphics object goes out of scope before the pixel is read, so the drawing is
            // finished by then.
            juce::Graphics g (image);
            row.paint (g);
        }
        // The image starts transparent, so any alpha near the corner comes from the row's
        // highlight.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha() != 0, !sameContent);
    }

    manager->purge();
}

TEST_F (FindelFileTest, okHandsEveryFileOverLastFirstAndClosesTheSlot)
{
    std::vector<juce::String> log;
    LoggingReceiver first (log, "first"), second (log, "second");
    SlotDouble slot;
    slot.setSize (800, 800);

    FindelFileList list;
    for (auto* receiver : {&first, &second})
    {
        auto* record = new FindelFile (receiver);
        record->setFile (folder.file (receiver->name + ".wav"));
        list.add (record);
    }
    // A record whose receiver is gone is still shown; "ok" hands its file to nobody.
    {
        // Destroyed at the end of this block while its record stays in the list, so the record has
        // to notice that its receiver has gone instead of calling it.
        LoggingReceiver gone (log, "gone");
        auto* orphan = new FindelFile (&gone);
        orphan->setFile (folder.file ("orphan.wav"));
        list.add (orphan);
    }

    list.showDialog (&slot);
    auto* dialog = dynamic_cast<FindelFileDialog*> (slot.shown.get());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getWidth(), 400);
    EXPECT_EQ (dialog->getHeight(), 600);
    EXPECT_EQ (slot.slotOwner, &list);

    // Every editor asks again on the list's change message; the dialog stays.
    list.showDialog (&slot);
    // The slot closes when the same owner asks again. That shows is still 1 means the list itself
    // held back the repeated requests.
    list.showDialog (LayoutSlotProvider::findProvider (&slot));
    EXPECT_EQ (slot.shown.get(), dialog);
    EXPECT_EQ (slot.shows, 1);

    // The list box builds its row components here, so that closing the dialog also has live rows
    // to delete.
    dialog->getListBox().updateContent();
    ASSERT_NE (dynamic_cast<FindelFileComponent*> (dialog->getListBox().getComponentForRowNumber (0)),
               nullptr)
        << "the rows are built";

    // Calls the handler directly, so everything has happened on return. The dialog is deleted on
    // the way, and the pointer must not be used afterwards.
    dialog->buttonClicked (dialog->getButton ("ok"));

    EXPECT_EQ (log, (std::vector<juce::String>{"second:second.wav", "first:first.wav"}));
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (slot.shown, nullptr) << "the slot deleted the dialog, rows and all";
    EXPECT_EQ (slot.hides, 1);
    EXPECT_EQ (list.getDialog(), nullptr);

    // Once the dialog has gone, a new request shows a new one.
    list.add (new FindelFile (&first));
    // The test ends with this dialog open. The list is declared after the slot and so is destroyed
    // first, while the slot still holds the dialog.
    list.showDialog (&slot);
    EXPECT_NE (slot.shown, nullptr);
}

TEST_F (FindelFileTest, cancelEmptiesTheListAndTellsNobody)
{
    std::vector<juce::String> log;
    LoggingReceiver receiver (log, "r");
    SlotDouble slot;
    slot.setSize (800, 800);
    FindelFileList list;

    list.showDialog (&slot);
    EXPECT_EQ (slot.shown, nullptr) << "nothing to show while the list is empty";
    // A null provider is passed while the list is still empty.
    list.showDialog (nullptr);

    for (int i = 0; i < 3; ++i)
        list.add (new FindelFile (&receiver));

    list.showDialog (&slot);
    auto* dialog = dynamic_cast<FindelFileDialog*> (slot.shown.get());
    ASSERT_NE (dialog, nullptr);
    dialog->getListBox().updateContent();

    dialog->buttonClicked (dialog->getButton ("cancel"));
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (slot.shown, nullptr);
}

TEST_F (FindelFileTest, aRowOutlivingItsRecordLeavesItAlone)
{
    auto record = std::make_unique<FindelFile> (nullptr);
    const auto found = folder.audio ("found.wav", makeSignal (1, 100));
    FindelFileComponent row (*record);

    record->setFile (found);
    // Change messages are delivered asynchronously, so the row learns of the new file only once
    // the message loop has run.
    pumpMessages();
    EXPECT_EQ (row.getCurrentFile(), found) << "the row follows its record";

    record.reset();
    // Stands for a change message that arrives after the record has gone. Neither this call nor
    // the paint below may touch the record, and getRecord gives null.
    row.changeListenerCallback (nullptr);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    row.paint (g);
    EXPECT_EQ (row.getRecord(), nullptr);
}

TEST_F (FindelFileTest, theDialogLaysOutItsPartsAndKeepsEditedFolders)
{
    FindelFileList list;
    list.getSearchPath().add (folder.folder);
    auto dialog = std::make_unique<FindelFileDialog> (list, list.getSearchPath());
    dialog->setSize (400, 600);

    // At 400 x 600 the list takes 60 % of the height, 360. The four buttons share the width, 400 /
    // 4 = 100 each, in a row of 24 at the bottom, and the folder editor gets what is left: 600 -
    // 360 - 24 = 216.
    EXPECT_EQ (dialog->getListBox().getBounds(), juce::Rectangle<int> (0, 0, 400, 360));
    EXPECT_EQ (dialog->getButton ("search")->getBounds(), juce::Rectangle<int> (0, 576, 100, 24));
    EXPECT_EQ (dialog->getButton ("include subfolders")->getBounds(),
               juce::Rectangle<int> (100, 576, 100, 24));
    EXPECT_EQ (dialog->getButton ("ok")->getBounds(), juce::Rectangle<int> (200, 576, 100, 24));
    EXPECT_EQ (dialog->getButton ("cancel")->getBounds(), juce::Rectangle<int> (300, 576, 100, 24));
    EXPECT_EQ (dialog->getPathComponent().getBounds(), juce::Rectangle<int> (0, 360, 400, 216));
    EXPECT_EQ (dialog->getPathComponent().getPath().getNumPaths(), 1);

    auto* subfolders = dialog->getButton ("include subfolders");
    // Sets the state without notifying anyone, so no button handler runs here.
    subfolders->setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (subfolders->getClickingTogglesState());

    juce::FileSearchPath edited;
    edited.add (folder.file ("x"));
    edited.add (folder.file ("y"));
    dialog->getPathComponent().setPath (edited);
    // The edited folders reach the list when the dialog is destroyed: it was given the list's own
    // search path and stores them there.
    dialog.reset();
    EXPECT_EQ (foldersOf (list.getSearchPath()), foldersOf (edited));
}

TEST_F (FindelFileTest, theSearchButtonSearchesTheFoldersAsEditedInTheDialog)
{
    const auto found = folder.audio ("snare.wav", makeSignal (1, 100));
    FindelFileList list;
    auto* record = new FindelFile (nullptr);
    // The folder "gone" is never created, so this file cannot exist and only the name can lead to
    // the real one.
    record->setFile (folder.file ("gone").getChildFile ("snare.wav"));
    list.add (record);

    FindelFileDialog dialog (list, list.getSearchPath());
    dialog.setSize (400, 600);
    juce::FileSearchPath edited;
    edited.add (folder.folder);
    // Only the editor in the dialog knows this folder; the list was given none. The search below
    // succeeds only if it takes the folders from the editor while the dialog is still open.
    dialog.getPathComponent().setPath (edited);

    dialog.buttonClicked (dialog.getButton ("search"));
    EXPECT_EQ (record->getFile(), found);
    EXPECT_EQ (list.getNumRecords(), 1) << "searching keeps the records";
}
