/*
 * Checks that what a product writes out comes back when read, and that damaged input leaves the
 * product as it was. Most tests change the fixture's product, save it as a preset, a processor
 * state or the user's default, then load it, often into a new product made by remake(). The checks
 * go through the same fixture accessors as the setup, so they see whichever product is current.
 * References held inside the state, such as a pad's target bus, are compared by pointer with the
 * newly loaded object.
 */
#include "ProductFixtures.h"

#include "HostileXml.h"

#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/Send.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace productFixtures;

namespace
{
class ProductStateTest : public ProductTest
{
protected:
    // Replaces the frame first, because the product is built on it. Buses are looked up again by
    // name afterwards, not through references taken before. A default written by saveDefault() is
    // already loaded when this returns, which the default test relies on.
    void remake()
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new VornStandalone (frame.get(), false);
    }

    Bus& addListBus (const juce::String& name, int out)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->setName (name);
        bus->getOut().setValue (out);
        return *bus;
    }

    // Returns the first match if names repeat, and null if there is none, so tests assert the
    // result before relying on it.
    Bus* findBus (const juce::String& name)
    {
        for (auto* b : busses().getTypedItems())
            if (b->getName() == name)
                return b;
        return nullptr;
    }

    /** The content as a preset holds it, for comparing two products. */
    juce::String contentOf (VornStandalone& p)
    {
        auto preset = p.createPreset (nullptr, XmlFlags::preset);
        // The UI state and the id can differ between products with the same kit, so they are cut
        // out before comparing. An equal result therefore says nothing about these two.
        preset->removeChildElement (preset->getChildByName ("uistate"), true);
        preset->removeAttribute ("id");
        return preset->toString();
    }

    /** A state that differs from a fresh product's in every part a full state carries. */
    void makeDistinctState()
    {
        auto& bus = addListBus ("verb", 3);
        // Tests look for this on pad (0, 0): its bus must target "verb" and it must hold one
        // layer.
        clickPad (0, 36).getBus().getTarget().setItem (&bus, nullptr);
        product->getOutputClient().setItem (&bus, nullptr);
        // The value is an exponent: 2 gives factor 1 << 2 = 4, while a fresh product runs at
        // factor 1.
        product->getOverSampler().getRatio().setValue (2);
        instrument().getLayoutState().browserWidth = 123.0;
        product->getUIState().setAttribute ("rows", "7");
    }
};
} // namespace

//==============================================================================
TEST_F (ProductStateTest, theProductElementHoldsItsContentOnceInOrder)
{
    juce::XmlElement parent ("parent");
    product->addToXml (&parent, XmlFlags::fullState);

    ASSERT_EQ (parent.getNumChildElements(), 1);
    auto* element = parent.getFirstChildElement();
    EXPECT_EQ (element->getTagName(), "vornstandalone");
    EXPECT_EQ (element->getStringAttribute ("type"), "vornstandalone");
    EXPECT_EQ (element->getStringAttribute ("id"), product->getId().toString());

    const auto tags = childTags (*element);
    const juce::StringArray last{"vornguistate", "multioversampler", "outputbusclient"};
    // Guards the index below: with 5 tags the loop compares entries 2, 3 and 4, with fewer than 3
    // it would start below zero.
    ASSERT_GE (tags.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tags[tags.size() - 3 + i], last[i]);
    // The order check alone would still pass if one of these elements were also written earlier
    // among the children.
    for (const auto& tag : last)
        EXPECT_EQ (std::count (tags.begin(), tags.end(), tag), 1) << tag;
    EXPECT_EQ (element->getChildByName ("vornstandalone"), nullptr);

    // A missing id keeps the current one; a present one is taken.
    const auto id = product->getId();
    element->removeAttribute ("id");
    product->loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (product->getId(), id);

    // A default-constructed Uuid is random, so it differs from the product's current id.
    const juce::Uuid other;
    element->setAttribute ("id", other.toString());
    product->loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (product->getId(), other);
    EXPECT_EQ (product->getFlags(), XmlFlags::idle);
}

TEST_F (ProductStateTest, aPresetCarriesTheKitAndKeepsTheSettingsAFullStateSetsThem)
{
    makeDistinctState();
    prepare (64, 48000.0, 2);
    auto preset = product->createPreset (nullptr, XmlFlags::preset);
    juce::MemoryBlock state;
    frame->getStateInformation (state);
    // Taken before the loop, since remake() replaces the product that has this id.
    const auto savedId = product->getId();

    const struct
    {
        const char* what;
        // The lambdas read product and frame when called, not when the table is built, so they
        // load into the product that remake() has just made.
        std::function<void()> load;
        // True if the load also brings the oversampling ratio and the layout. The UI state comes
        // with both kinds of load.
        bool setsSettings;
    } cases[] = {
        {"a preset with flags 1", [&] { product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset); },
         false},
        {"a processor state", [&] { frame->setStateInformation (state.getData(), (int)state.getSize()); }, true},
    };

    for (const auto& c : cases)
    {
        remake();
        prepare (64, 48000.0);
        c.load();

        // The kit and the references inside it resolve as in a full state.
        auto* bus = findBus ("verb");
        ASSERT_NE (bus, nullptr) << c.what;
        EXPECT_EQ (product->getOutputClient().getTypedItem(), bus) << c.what;
        EXPECT_EQ (grid().getVornPad (0, 0)->getBus().getTargetBus(), bus) << c.what;
        EXPECT_EQ (grid().getVornPad (0, 0)->getLayers().size(), 1) << c.what;

        // The saved ratio 2 gives factor 4; a preset leaves the new product at its own factor 1
        // and, below, at its browser width of 350.
        EXPECT_EQ (product->getOverSampler().getFactor(), c.setsSettings ? 4 : 1) << c.what;
        EXPECT_EQ (instrument().getLayoutState().browserWidth, c.setsSettings ? 123.0 : 350.0) << c.what;
        EXPECT_EQ (product->getUIState().getStringAttribute ("rows"), "7") << c.what;
        EXPECT_FALSE (product->isPreparePending()) << c.what;
        if (c.setsSettings)
            EXPECT_EQ (product->getId(), savedId) << "a session keeps its product's identity";
        EXPECT_FALSE (frame->isSuspended()) << c.what;
    }
}

TEST_F (ProductStateTest, theUiStateIsKeptWithoutOneReplacedWithOneAndCopiedIntoTheNextPreset)
{
    product->getUIState().setAttribute ("rows", "kept");
    auto without = product->createPreset (nullptr, XmlFlags::preset);
    // Removed by hand, because createPreset() writes the element itself.
    without->removeChildElement (without->getChildByName ("uistate"), true);

    product->applyPreset (nullptr, without.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (product->getUIState().getStringAttribute ("rows"), "kept");

    auto with = product->createPreset (nullptr, XmlFlags::preset);
    with->getChildByName ("uistate")->setAttribute ("rows", "replaced");
    product->applyPreset (nullptr, with.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (product->getUIState().getStringAttribute ("rows"), "replaced");
    EXPECT_EQ (product->getUIState().getTagName(), "uistate");

    auto next = product->createPreset (nullptr, XmlFlags::preset);
    ASSERT_NE (next->getChildByName ("uistate"), nullptr);
    EXPECT_EQ (next->getChildByName ("uistate")->getStringAttribute ("rows"), "replaced");
    EXPECT_EQ (next->getStringAttribute ("type"), "Vorn");
}

TEST_F (ProductStateTest, theOutputClientFindsItsOwnElementAndLetsGoOfWhatIsNoBus)
{
    auto& bus = addListBus ("one", 2);
    auto& client = product->getOutputClient();
    client.setItem (&bus, nullptr);

    juce::XmlElement parent ("parent");
    client.addToXml (&parent, XmlFlags::fullState);
    ASSERT_NE (parent.getChildByName ("outputbusclient"), nullptr);

    // Another client's element in the same parent is not this one's.
    auto* foreign = new juce::XmlElement (*parent.getChildByName ("outputbusclient"));
    foreign->setTagName ("inputbusclient");
    // Index 0 puts the copy ahead of the real element, so a search that merely took the first
    // child would fail here. The parent owns the copy from now on.
    parent.insertChildElement (foreign, 0);
    EXPECT_EQ (client.findXml (&parent), parent.getChildByName ("outputbusclient"));

    // Emptied first, so that finding the bus again proves the load set it.
    client.setItem (nullptr, nullptr);
    client.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (client.getTypedItem(), &bus);

    // An item that is no bus, and a deleted bus, give none at once.
    Send send (busses(), &bus, nullptr);
    client.setItem (&send, nullptr);
    EXPECT_EQ (client.getTypedItem(), nullptr);

    client.setItem (&bus, nullptr);
    // Taken out of its list before the delete, so the list keeps no pointer to a deleted bus.
    bus.moveToList (nullptr, -1, nullptr);
    delete &bus;
    EXPECT_EQ (client.getTypedItem(), nullptr);
}

TEST_F (ProductStateTest, readingKeepsAFramesSuspensionAndEndsOnlyItsOwn)
{
    auto preset = product->createPreset (nullptr, XmlFlags::preset);

    product->readXml (preset.get(), XmlFlags::productPreset, nullptr);
    EXPECT_FALSE (frame->isSuspended());

    // Suspended from outside this time: the read must leave that in place, whereas the read above
    // had to end with processing running.
    frame->suspendProcessing (true);
    product->readXml (preset.get(), XmlFlags::productPreset, nullptr);
    EXPECT_TRUE (frame->isSuspended()) << "the restore that suspended ends the suspension";
    frame->suspendProcessing (false);
}

TEST_F (ProductStateTest, theUsersDefaultIsReadAsAFullStateAndADamagedOneIsIgnored)
{
    makeDistinctState();
    ASSERT_TRUE (product->saveDefault());
    const auto file = product->getDefaultFile();
    ASSERT_TRUE (file.existsAsFile());

    // No load call follows: building the product is what reads the default file.
    remake();
    EXPECT_EQ (product->getOverSampler().getFactor(), 4);
    EXPECT_EQ (instrument().getLayoutState().browserWidth, 123.0);
    ASSERT_NE (findBus ("verb"), nullptr);
    EXPECT_EQ (product->getOutputClient().getTypedItem(), findBus ("verb"));
    EXPECT_EQ (grid().getVornPad (0, 0)->getLayers().size(), 1);
    EXPECT_EQ (product->getUIState().getStringAttribute ("rows"), "7");

    const auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // Three kinds of damage: a tag that is never closed, nesting 100000 levels deep, and two bytes
    // that are not valid UTF-8 before 9 characters of markup, 11 bytes in all.
    for (const auto& damaged : {bytes ("<preset type=\"Vorn\"><unclosed></preset>"),
                                bytes (nestedXmlText ("a", 100000, "<preset>", "</preset>")),
                                juce::MemoryBlock ("\xff\xfe<preset/>", 11)})
    {
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
        remake();
        // No buses and factor 1 are what a fresh product has, so nothing of the file was taken
        // over.
        EXPECT_EQ (busses().size(), 0);
        EXPECT_EQ (product->getOverSampler().getFactor(), 1);
    }
}

TEST_F (ProductStateTest, aDamagedOrHostileHostStateChangesNothing)
{
    makeDistinctState();
    prepare (64);
    const auto before = contentOf (*product);

    std::vector<juce::MemoryBlock> blocks{
        juce::MemoryBlock ("certainly not a state", 21),
        binaryState ("<Vorn><unclosed></Vorn>"),
        binaryState (nestedXmlText ("a", 100000, "<Vorn>", "</Vorn>")),
    };
    // Documents marked as accepted are skipped, since loading one may rightly change the product.
    for (const auto& c : hostileXmlDocuments ("<Vorn>", "</Vorn>"))
        if (!c.accepted)
            blocks.push_back (binaryState (c.text));

    // The blocks go into the same product one after another, so a change made by one of them still
    // shows in the single comparison at the end, unless a later one undoes it.
    for (const auto& block : blocks)
        frame->setStateInformation (block.getData(), (int)block.getSize());

    EXPECT_EQ (contentOf (*product), before);
    EXPECT_FALSE (frame->isSuspended());
    render (64);
}

TEST_F (ProductStateTest, clearingARestoredKitLeavesNoSendToAGoneBus)
{
    auto& bus = addListBus ("verb", 3);
    clickPad (0, 36).getBus().getTarget().setItem (&bus, nullptr);
    juce::MemoryBlock state;
    frame->getStateInformation (state);

    remake();
    frame->setStateInformation (state.getData(), (int)state.getSize());
    // Without a restored bus the checks below could pass with nothing to clear.
    ASSERT_NE (findBus ("verb"), nullptr);
    frame->clearAll();

    // Sends can sit on a pad's bus and on the effects of its layers, so both places are searched.
    for (auto* pad : grid().getVornPads())
    {
        EXPECT_EQ (pad->getBus().getSends().size(), 0);
        for (auto* layer : pad->getLayers().getTypedItems())
            EXPECT_EQ (layer->getLayerFX().getSends().size(), 0);
    }
}
