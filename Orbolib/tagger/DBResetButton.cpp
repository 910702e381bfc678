/*
 * Lets the user choose a database file and hands it to the browser's database, through the history
 * if there is one and directly if not. Cancelling changes nothing.
 */
#include "DBResetButton.h"
#include "SQLLiteDB.h"
#include "Sortelle.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UnodableFileChange.h"

DBResetButton::DBResetButton (Sortelle& s)
    : juce::ButtonPropertyComponent ("ResetDB", false)
    , sortelle (&s)
{
    // Puts the text from getButtonText on the button.
    refresh();
}

void DBResetButton::buttonClicked()
{
    auto* s = sortelle.get();
    if (s == nullptr)
        return;

    auto& db = s->getDatabase();
    auto chosen = chooseFile (db.getFile().getParentDirectory());
    if (chosen == juce::File())
        return;

    // Replaces or adds the extension: "songs.txt" and "songs" both become "songs.db".
    chosen = chosen.withFileExtension (".db");

    if (auto* history = beginTransaction ("change db", this))
        history->perform (new UnodableFileChange (db, chosen));
    else
        db.receiveFile (chosen);
}

juce::File DBResetButton::chooseFile (const juce::File& startFolder)
{
    juce::FileChooser chooser ("choose file name", startFolder, "*.db");
    // False turns off the question about overwriting, so an existing file is returned like a new
    // name.
    if (chooser.browseForFileToSave (false))
        return chooser.getResult();

    return {};
}
