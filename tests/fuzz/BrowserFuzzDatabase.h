#pragma once

#include "FuzzChecks.h"
#include "Orbolib/tagger/SQLLiteDB.h"
#include "Orbolib/tagger/Sortelle.h"

#include <cstdlib>

/**
    The browser's fuzz targets open an input as the browser's database file. One folder per
    process, so that parallel fuzzing processes do not share the file; the data folders point into
    it, so no default tags are read and nothing reaches the real folders.
*/
namespace browserFuzz
{
struct WorkFolder
{
    explicit WorkFolder (const char* name)
        : folder (juce::File::createTempFile (name))
    {
        folder.getChildFile ("common").createDirectory();
        folder.getChildFile ("user").createDirectory();
        setenv ("ORBO_COMMON_DATA_DIR", folder.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_USER_DATA_DIR", folder.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        Sortelle::setTagNamesAsker ([] (juce::String&) { return false; });
        SQLLiteDB::setBusyTimeout (0);
    }
    ~WorkFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};

/** Writes the input as "default.db" of the work folder, with no journal of an earlier input. */
inline juce::File writeDatabase (const WorkFolder& work, const uint8_t* data, size_t size)
{
    const auto file = work.folder.getChildFile ("default.db");

    // A journal left by the previous input would be played into this one.
    for (const auto* suffix : {"-wal", "-shm", "-journal"})
        work.folder.getChildFile (juce::String ("default.db") + suffix).deleteFile();

    fuzzChecks::require (file.replaceWithData (data, size) || size == 0, "the database file cannot be written");
    if (size == 0)
        fuzzChecks::require (file.create().wasOk(), "the empty database file cannot be made");

    return file;
}
} // namespace browserFuzz
