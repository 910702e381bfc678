#pragma once

#include <fftw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

/** A path in a fresh temporary folder, removed with the object. */
class TemporaryWisdomFile
{
public:
    TemporaryWisdomFile()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "orbo-wisdom-XXXXXX").string();
        folder = mkdtemp (pattern.data());
        path = (std::filesystem::path (folder) / "fftw-wisdom").string();
    }

    ~TemporaryWisdomFile() { std::filesystem::remove_all (folder); }

    TemporaryWisdomFile (const TemporaryWisdomFile&) = delete;
    TemporaryWisdomFile& operator= (const TemporaryWisdomFile&) = delete;

    void write (const std::string& contents) const { std::ofstream (path, std::ios::binary) << contents; }

    /** Calls FFTW's planner, so only while no other thread plans. */
    bool imports() const { return fftw_import_wisdom_from_filename (path.c_str()) != 0; }

    std::string folder, path;
};
