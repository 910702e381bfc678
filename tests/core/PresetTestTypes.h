#pragma once

#include "TestDataFolders.h"
#include "TestHelpers.h"

#include <Orbolib/core/ErrorAlert.h>
#include <Orbolib/core/PresetList.h>
#include <Orbolib/core/XmlAble.h>

#include <gtest/gtest.h>

/** A persistent object with one value and a name that makes and takes presets, and records
    every preset handed to it. */
class PresetTarget : public XmlAble, public PresetSource, public PresetListListener
{
    ORBO_XMLABLE (PresetTarget)

public:
    void writeXml (juce::XmlElement* e, int) override
    {
        e->setAttribute ("value", value);
        e->setAttribute ("name", name);
    }

    void readXml (const juce::XmlElement* e, int f, juce::UndoManager* um) override
    {
        ++reads;
        lastFlags = f;
        lastUndoManager = um;
        lastTag = e->getTagName();
        value = e->getDoubleAttribute ("value", value);
        name = e->getStringAttribute ("name", name);

        if (onRead)
            onRead();
    }

    std::unique_ptr<Preset> createPreset (PresetListBase*, int f) override
    {
        auto preset = std::make_unique<Preset> (*createXml());
        writeXml (preset.get(), f);
        return preset;
    }

    bool wantsPresets() override { return wants; }

    double value = 0.0;
    juce::String name = "target";
    bool wants = true;
    int reads = 0;
    int lastFlags = -1;
    juce::UndoManager* lastUndoManager = nullptr;
    juce::String lastTag;
    std::function<void()> onRead;
};

/** Records the "error" alerts instead of showing them. */
struct FakeErrorAlert
{
    FakeErrorAlert()
        : previous (ErrorAlert::setHandler ([this] (const juce::String& message) { messages.add (message); }))
    {
    }

    ~FakeErrorAlert() { ErrorAlert::setHandler (std::move (previous)); }

    juce::StringArray messages;

private:
    ErrorAlert::Handler previous;
};

/** Answers the save chooser with a fixed file (empty: cancelled). */
struct FakeSaveChooser
{
    FakeSaveChooser()
    {
        PresetListBase::setSaveChooser (
            [this] (const juce::File& start)
            {
                starts.add (start);
                return answer;
            });
    }

    ~FakeSaveChooser() { PresetListBase::setSaveChooser (nullptr); }

    juce::File answer;
    juce::Array<juce::File> starts;
};

/** Writes text to a file, creating its folders. */
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

/** A preset file of the type with a value and a presetName. */
inline juce::File writePreset (const juce::File& file, const juce::String& type, double value,
                               const juce::String& presetName = {})
{
    juce::XmlElement e ("preset");
    e.setAttribute ("type", type);
    e.setAttribute ("value", value);
    if (presetName.isNotEmpty())
        e.setAttribute ("presetName", presetName);
    file.getParentDirectory().createDirectory();
    e.writeTo (file);
    return file;
}

/** An XML text nested the given number of levels deep. */
inline juce::String deeplyNested (const juce::String& type, int levels)
{
    return nestedXmlText ("a", levels, "<presettarget type=\"" + type + "\">", "</presettarget>");
}

using TestPresetList = PresetList<Preset>;

/** A list of type "presettarget" in the folder "targets", with fresh data folders. */
class PresetListFixture : public ::testing::Test
{
protected:
    juce::File userFolder() const { return folders.user.getChildFile ("targets"); }
    juce::File factoryFolder() const { return folders.common.getChildFile ("targets"); }

    std::unique_ptr<TestPresetList> makeList (bool withSource = true)
    {
        auto list = std::make_unique<TestPresetList> ("presettarget", "targets");
        if (withSource)
            list->setSource (&target);
        list->addListener (&target);
        return list;
    }

    TestDataFolders folders;
    FakeErrorAlert alerts;
    FakeSaveChooser chooser;
    PresetTarget target;
};
