#include "FileDigest.h"

#include <openssl/evp.h>

#include <memory>

namespace
{
struct ContextDeleter
{
    void operator() (EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free (context); }
};
} // namespace

juce::String FileDigest::md5 (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    // libcrypto's MD5 runs several times faster than juce::MD5, which matters for samples of a
    // gigabyte hashed on the message thread.
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context (EVP_MD_CTX_new());

    if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_md5(), nullptr) != 1)
        return {};

    juce::HeapBlock<char> block ((size_t) blockSize);

    for (;;)
    {
        const int read = in.read (block.get(), blockSize);

        // A failed read (a folder, an I/O error) reads as 0 bytes; only the status tells it apart.
        if (read < 0 || in.getStatus().failed())
            return {};

        if (read == 0)
            break;

        if (EVP_DigestUpdate (context.get(), block.get(), (size_t) read) != 1)
            return {};
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;

    if (EVP_DigestFinal_ex (context.get(), digest, &length) != 1)
        return {};

    return juce::String::toHexString (digest, (int) length, 0);
}
