#pragma once

// What the kit writer and the programs that load the plug-in agree on: file names and notes.
namespace kitNames
{
constexpr const char* x1 = "kit-x1.state";
constexpr const char* x2Linear = "kit-x2-linear.state";
constexpr const char* x2Polyphase = "kit-x2-polyphase.state";
constexpr const char* idle = "kit-idle.state";

/** Pad A plays on the master, B on a bus to pair 2, C (0.01 s early) on a bus to pair 16. */
constexpr int noteA = 36;
constexpr int noteB = 38;
constexpr int noteC = 40;
} // namespace kitNames
