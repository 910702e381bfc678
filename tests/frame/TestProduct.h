#pragma once

#include <Orbolib/core/PresetList.h>
#include <Orbolib/frame/OrboFrame.h>
#include <Orbolib/frame/Product.h>

#include <memory>

/** A small product with one content attribute, optional host parameters and an optional preset
    list; it records what the frame did to it. The frame owns it from construction on. */
class TestProduct : public Product
{
    ORBO_XMLABLE (TestProduct)

public:
    explicit TestProduct (OrboFrame& f, bool withPresetList = false, const juce::String& name = "Testprod")
        : Product (f, name)
    {
        if (withPresetList)
            presetList = std::make_unique<PresetList<Preset>> (static_cast<PresetProduct&> (*this));
    }

    ~TestProduct() override { presetList.reset(); }

    void prepareToPlay (double rate, int) override { preparedRate = rate; }
    void releaseResources() override {}
    void clearAll() override { content = {}; }
    PresetListBase* getPresetList() override { return presetList.get(); }

    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override
    {
        auto preset = Product::createPreset (list, xmlFlags);
        writeXml (preset.get(), xmlFlags);
        return preset;
    }

    void writeXml (juce::XmlElement* element, int) override { element->setAttribute ("content", content); }

    void readXml (const juce::XmlElement* element, int, juce::UndoManager*) override
    {
        content = element->getStringAttribute ("content", content);
        ++reads;
        if (auto* f = getFrame())
            suspendedWhileReading = f->isSuspended();
    }

    /** A host parameter that the product owns and puts at the next index of the host list. */
    SimpleParameter& addHostParameter (const juce::String& name, double minimum, double maximum, double def)
    {
        auto* p = hostParameters.add (new SimpleParameter (name, minimum, maximum, def));
        getFrame()->getPluginParameters().addParameter (p);
        return *p;
    }

    juce::String content = "initial";
    int reads = 0;
    bool suspendedWhileReading = false;
    double preparedRate = 0.0;

    // The overwrite menu, as a test answers it.
    int menuAnswer = 0;
    int menusShown = 0;
    juce::StringArray menuItems;

protected:
    int showOverwriteMenu (juce::PopupMenu& menu) override
    {
        ++menusShown;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            menuItems.add (it.getItem().text);
        return menuAnswer;
    }

private:
    juce::OwnedArray<SimpleParameter> hostParameters;
    std::unique_ptr<PresetList<Preset>> presetList;
};
