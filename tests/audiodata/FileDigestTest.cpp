#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/FileDigest.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <random>

// Stored references compare digests made by juce::MD5, so every size must give the same text,
// around the block size above all.
TEST (FileDigest, md5MatchesJuceForFilesOfEverySize)
{
    const size_t block = (size_t) FileDigest::blockSize;
    const size_t sizes[] = {0, 1, 55, 56, 64, 1001, block - 1, block, block + 1, 2 * block + 333};
    std::mt19937 random (3);

    for (const auto size : sizes)
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (random() & 0xff);

        const juce::TemporaryFile file (".bin");
        // replaceWithData deletes the file for 0 bytes.
        ASSERT_TRUE (size == 0 ? file.getFile().create().wasOk()
                               : file.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_EQ ((size_t) file.getFile().getSize(), size);

        // juce::MD5 hands its pointer to memcpy even for 0 bytes, and an empty block's is null.
        const char none = 0;
        const auto expected = juce::MD5 (size > 0 ? bytes.getData() : &none, size).toHexString();
        EXPECT_EQ (FileDigest::md5 (file.getFile()), expected) << size << " bytes";
        EXPECT_EQ (AudioDataClient::md5OfFile (file.getFile()), expected) << size << " bytes";
    }
}

TEST (FileDigest, unreadableFileHasNoDigest)
{
    const juce::TemporaryFile missing (".bin");
    EXPECT_TRUE (FileDigest::md5 (missing.getFile()).isEmpty());
    EXPECT_TRUE (FileDigest::md5 (juce::File::getSpecialLocation (juce::File::tempDirectory)).isEmpty());
}
