#!/usr/bin/env python3
"""Prints the plug-in state that JUCE's standalone app keeps in its settings file, as XML text.

The state is the value "filterState": JUCE's own base64 of the processor's binary XML (a magic
number, the text's size, the UTF-8 text). With --mask-ids every attribute named "id" reads "*".
Exits with 1 when the file holds no such state.
Usage: SavedPluginState.py [--mask-ids] <settings file>
"""
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
BINARY_XML_MAGIC = 0x21324356


def decode_juce_base64(text):
    """JUCE writes the byte count, a dot, then 6 bits per character, lowest bits first."""
    count, dot, chars = text.partition(".")
    if not dot or not count.isdigit():
        raise ValueError("not JUCE's base64")
    size = int(count)
    out = bytearray()
    # Four characters carry three whole bytes.
    for start in range(0, len(chars), 4):
        bits = 0
        for shift, char in enumerate(chars[start:start + 4]):
            bits |= JUCE_BASE64.index(char) << (6 * shift)
        out += bits.to_bytes(3, "little")
    return bytes(out[:size])


def main(argv):
    args = argv[1:]
    mask_ids = "--mask-ids" in args
    args = [a for a in args if a != "--mask-ids"]
    if len(args) != 1:
        sys.exit(__doc__)

    settings = ElementTree.parse(args[0]).getroot()
    value = next((v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState"), None)
    if not value:
        print("no saved plug-in state in " + args[0], file=sys.stderr)
        return 1

    data = decode_juce_base64(value)
    magic, size = struct.unpack_from("<II", data)
    if magic != BINARY_XML_MAGIC or size + 8 > len(data):
        print("the saved plug-in state is not JUCE's binary XML", file=sys.stderr)
        return 1

    state = ElementTree.fromstring(data[8:8 + size].rstrip(b"\0").decode("utf-8"))
    if mask_ids:
        for element in state.iter():
            if "id" in element.attrib:
                element.set("id", "*")
    print(ElementTree.tostring(state, encoding="unicode"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
