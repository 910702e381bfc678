// An image file named by stored state, read as the image view reads it: the header is checked
// first, and only an image within the limit is decoded.
#include "FuzzChecks.h"
#include "Orbolib/gui/ImageHeader.h"

using namespace fuzzChecks;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto claimed = ImageHeader::readSize (data, size);
    const bool decodable = ImageHeader::isDecodable (data, size);
    require (!decodable || (claimed && claimed->getWidth() >= 1 && claimed->getHeight() >= 1 &&
                            claimed->getWidth() <= ImageHeader::maxSide &&
                            claimed->getHeight() <= ImageHeader::maxSide),
             "a header outside the limit was let through");

    const auto image = ImageHeader::decode (data, size);

    if (!decodable)
    {
        require (!image.isValid(), "a refused header was decoded");
        return 0;
    }

    // The decoder allocates what the header it reads claims: never more than the check saw.
    if (image.isValid())
        require (image.getWidth() <= claimed->getWidth() && image.getHeight() <= claimed->getHeight(),
                 "the decoder made a larger image than the header checked");

    return 0;
}
