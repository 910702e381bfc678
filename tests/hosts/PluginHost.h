#pragma once

// Loads the built plug-in as a host does, through JUCE's own hosting of VST3 and LV2, and hands
// it the processor's state bytes inside each format's host state. Shared by the host tests and the
// idle benchmark; it links no project library, only the hosting build of JUCE.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace pluginHost
{
enum class Format
{
    vst3,
    lv2
};

const char* formatName (Format format);

/** Where the build put the plug-in and the kits; taken from the environment of the run
    (VORN_VST3, VORN_LV2_DIR, VORN_LV2_URI, VORN_KIT_DIR). */
struct Locations
{
    juce::File vst3Bundle;
    juce::File lv2Folder;
    juce::String lv2Uri;
    juce::File kitFolder;

    static Locations fromEnvironment();
    /** What is missing; empty when everything is there. */
    juce::String check() const;
};

/** The format manager with JUCE's formats (VST3 and LV2 in this build). */
juce::AudioPluginFormatManager& formats();

/** The formats go while JUCE still runs: call before its shutdown. */
void releaseFormats();

/** The VST3 from its bundle; the LV2 by searching only its folder, then by URI. Null with the
    reason in error. */
std::unique_ptr<juce::AudioPluginInstance> load (Format format, const Locations& where, double rate, int block,
                                                 juce::String& error);

/** Every output bus enabled (the input stays as it is); false when the plug-in refuses it. */
bool enableAllOutputs (juce::AudioPluginInstance& plugin);

/** The host state that carries the processor's own state bytes in this format. */
juce::MemoryBlock hostStateFor (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& processorState);

/** The processor's own state bytes inside the plug-in's host state: the XML state from its
    header on; empty when there is none. */
juce::MemoryBlock processorStateOf (juce::AudioPluginInstance& plugin, Format format);

/** Runs the message loop for the given time. */
void pump (int milliseconds);

/** Runs the message loop until the condition holds or the time is up; whether it holds. */
bool pumpUntil (const std::function<bool()>& condition, int milliseconds);

/** A host's block loop over the plug-in: buffers made once for every channel, MIDI reserved. */
class Player
{
public:
    Player (juce::AudioPluginInstance& plugin, int block);

    /** One block; events at frames within it. */
    void render (const juce::MidiBuffer& events = {});

    /** Blocks until at least frames frames were rendered, the note at frame `at` of the first;
        every channel's output appended. */
    std::vector<std::vector<float>> record (int note, int at, int frames);

    const juce::AudioBuffer<float>& output() const { return buffer; }
    int getBlock() const { return block; }

private:
    juce::AudioPluginInstance& plugin;
    const int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** The first frame whose magnitude exceeds the threshold, or -1. */
int onset (const std::vector<float>& channel, float threshold = 1.0e-6f);

/** The frame of the largest magnitude, or -1 for silence. */
int peakFrame (const std::vector<float>& channel, float threshold = 1.0e-6f);
} // namespace pluginHost
