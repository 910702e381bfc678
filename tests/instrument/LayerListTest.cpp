/*
 * Tests a pad's list of layers and the template files that new layers can start from. The list
 * tests build a ListRig on one FakeInstrument, drive the list through drops, the add action,
 * muting, latency compensation and XML, and mostly compare layer names in order. Templates are
 * made by saving a temporary layer with a known predelay, so the predelay found on a new layer
 * tells which template it got. The template tests write preset files to the user and factory
 * folders of a TemplateRig and ask the shared SoundSetupTemplates instance what it finds.
 */
#include "LayerFakes.h"

#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "fx/ChainTestTypes.h"

#include "instrument/LayerTemplates.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/fx/MultiOverSampler.h"

#include <gtest/gtest.h>

namespace
{
// The instrument is declared first because the layers are built on it and the history takes its
// callback lock; it is also destroyed last.
struct ListRig
{
    ListRig()
        : layers (instrument)
        , history (&instrument.callbackLock)
    {
    }

    SoundSetup* add (const juce::String& name)
    {
        auto* layer = new SoundSetup (instrument);
        layer->setName (name, false);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        List* target = &layers;
        layer->moveToList (target, -1, nullptr);
        // The voice pool may reach its target size only some time after the layer joins the list,
        // so this waits until the two agree and tests start from a settled layer. EXPECT is used
        // because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE (pumpUntil ([&] { return layer->getPoolSize() == layer->getTargetPoolSize(); }, 5000));
        return layer;
    }

    // Keeps the list's order, so one comparison checks order, missing layers and duplicates
    // together.
    juce::StringArray names (const juce::Array<SoundSetup*>& items) const
    {
        juce::StringArray n;
        for (auto* l : items)
            n.add (l->getName());
        return n;
    }

    FakeInstrument instrument;
    TestLayerList layers;
    OrboHistory history;
};

std::unique_ptr<Preset> templateWithPredelay (FakeInstrument& instrument, double predelay, juce::Uuid* idOut = nullptr)
{
    SoundSetup source (instrument);
    source.getPredelay().setValue (predelay);
    if (idOut != nullptr)
        *idOut = source.getId();
    // addToXml puts the preset into this element as a child, and the Preset is made from a copy of
    // that child. The temporary layer can then go away; idOut keeps its id for tests that compare
    // it.
    auto element = source.createXml();
    source.addToXml (element.get(), XmlFlags::preset);
    return std::make_unique<Preset> (*element->getChildElement (0));
}
} // namespace

TEST (LayerList, DroppedFilesGiveLayersInFileOrderWithTemplateAndOwnSound)
{
    ListRig rig;
    rig.layers.defaultTemplate = templateWithPredelay (rig.instrument, 0.25);

    const juce::StringArray files{"/s/kick.wav", "/s/snare.wav", "/s/hat.wav"};
    // The sounds arrive as hat, snare, kick, so the names expected below show that
    // addLayersForSounds restores file order.
    const auto sounds = rig.instrument.createSoundsFromFiles (files, &rig.history);
    rig.layers.addLayersForSounds (sounds, &rig.history, false);

    EXPECT_EQ (rig.names (rig.layers.getTypedItems()), juce::StringArray ({"kick", "snare", "hat"}));
    EXPECT_EQ (rig.layers.menus, 0);
    for (auto* layer : rig.layers.getTypedItems())
    {
        EXPECT_DOUBLE_EQ (layer->getPredelay().getValue(), 0.25) << layer->getName();
        auto* sound = providerOf (*layer).sound.getItem();
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getName(), layer->getName());
    }
    // The selected layer is hat, the last in file order, although its sound came first in the
    // array.
    EXPECT_EQ (rig.layers.getSelectedItem(), rig.layers.getTypedItems().getLast());
}

TEST (LayerList, TemplateMenuIsAskedWhenThereIsNoDefaultOrWhenChosen)
{
    struct Case
    {
        bool hasDefault, choose;
        double menuPredelay;
        int menus;
        double expected;
    };
    // A default is used without asking, so the first row gets 0.1 and no menu even though a menu
    // choice of 0.5 is set. Asking for a choice overrides the default, and a missing default
    // brings up the menu by itself. In the last row the menu is counted but gives nothing, and the
    // layer is still added with predelay 0.0.
    const Case cases[] = {
        {true, false, 0.5, 0, 0.1},
        {true, true, 0.5, 1, 0.5},
        {false, false, 0.5, 1, 0.5},
        {false, false, -2.0, 1, 0.0}, // -2 stands for a dismissed menu: defaults
    };

    for (const auto& c : cases)
    {
        ListRig rig;
        if (c.hasDefault)
            rig.layers.defaultTemplate = templateWithPredelay (rig.instrument, 0.1);
        if (c.menuPredelay > -2.0)
            rig.layers.menuChoice = templateWithPredelay (rig.instrument, c.menuPredelay);

        const auto sounds = rig.instrument.createSoundsFromFiles ({"/s/a.wav"}, nullptr);
        rig.layers.addLayersForSounds (sounds, nullptr, c.choose);
        ASSERT_EQ (rig.layers.size(), 1);
        EXPECT_EQ (rig.layers.menus, c.menus);
        EXPECT_DOUBLE_EQ (rig.layers.getTypedItems()[0]->getPredelay().getValue(), c.expected);
    }
}

TEST (LayerList, NewLayerFromTheAddActionTakesTheChosenTemplateOrDefaults)
{
    ListRig rig;
    juce::Uuid templateId;
    rig.layers.menuChoice = templateWithPredelay (rig.instrument, 0.75, &templateId);
    auto* a = dynamic_cast<SoundSetup*> (rig.layers.addNewItem (nullptr));
    auto* b = dynamic_cast<SoundSetup*> (rig.layers.addNewItem (nullptr));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_DOUBLE_EQ (a->getPredelay().getValue(), 0.75);
    // Layers from one template keep its id; nothing looks layers up by id.
    EXPECT_EQ (a->getId(), templateId);
    EXPECT_EQ (b->getId(), templateId);

    // With no choice set, the menu returns null; the add action must still make a layer.
    rig.layers.menuChoice.reset();
    auto* plain = dynamic_cast<SoundSetup*> (rig.layers.addNewItem (nullptr));
    ASSERT_NE (plain, nullptr);
    EXPECT_DOUBLE_EQ (plain->getPredelay().getValue(), 0.0);

    // Each new layer without a sound got one of its own at the end of the sound list.
    EXPECT_EQ (rig.instrument.sounds.size(), 3);
    EXPECT_NE (providerOf (*a).sound.getItem(), providerOf (*b).sound.getItem());
    EXPECT_EQ (providerOf (*plain).sound.getItem(), rig.instrument.sounds.getTypedItems().getLast());
}

TEST (LayerList, DroppedLayerIsCopiedWithAltElseMovedToTheEnd)
{
    struct Case
    {
        bool alt;
        bool ownList;
        juce::StringArray target;
        juce::StringArray source;
    };
    // The dragged layer is always a. Within its own list a move turns a, b, c into b, c, a, while
    // a copy leaves the three in place and appends "a copy". Into the other list, a move takes a
    // out of the source and a copy leaves the source unchanged.
    const Case cases[] = {
        {false, true, {"b", "c", "a"}, {"b", "c", "a"}},
        {true, true, {"a", "b", "c", "a copy"}, {"a", "b", "c", "a copy"}},
        {false, false, {"x", "a"}, {"b", "c"}},
        {true, false, {"x", "a copy"}, {"a", "b", "c"}},
    };

    for (const auto& c : cases)
    {
        ListRig rig;
        auto* a = rig.add ("a");
        rig.add ("b");
        rig.add ("c");
        // Declared after the rig, so this second list is destroyed before the instrument it uses.
        TestLayerList other (rig.instrument);
        auto* x = new SoundSetup (rig.instrument);
        x->setName ("x", false);
        List* otherList = &other;
        x->moveToList (otherList, -1, nullptr);

        auto& target = c.ownList ? static_cast<SoundSetups&> (rig.layers) : static_cast<SoundSetups&> (other);
        LayerPayload drag ({}, &rig.history, a);
        // The payload carries no modifiers, so Alt comes only from this override, which has to
        // stay in scope until the drop is done.
        const HeldModifiers::Override keys ({false, false, c.alt, false});
        ASSERT_TRUE (target.canLoadDroppedPresets (&drag));
        target.loadDroppedPresets (0, 0, &drag);

        EXPECT_EQ (rig.names (target.getTypedItems()), c.target) << c.alt << c.ownList;
        EXPECT_EQ (rig.names (rig.layers.getTypedItems()), c.source) << c.alt << c.ownList;
        EXPECT_EQ (rig.names (target.getActiveItems()), c.target) << "active follow the list";
    }
}

TEST (LayerList, UnmutingRestoresTheListPosition)
{
    ListRig rig;
    rig.add ("a");
    auto* b = rig.add ("b");
    rig.add ("c");

    b->setMuted (true);
    // Called directly so that the mute takes effect now, without waiting for the message loop.
    rig.layers.getMuteSoloSet().handleAsyncUpdate();
    EXPECT_EQ (rig.names (rig.layers.getActiveItems()), juce::StringArray ({"a", "c"}));
    // Read after the mute has been handled, so the final check can only pass if unmuting itself
    // updates the latency.
    const auto updates = rig.instrument.latencyUpdates;

    b->setMuted (false);
    rig.layers.getMuteSoloSet().handleAsyncUpdate();
    EXPECT_EQ (rig.names (rig.layers.getActiveItems()), juce::StringArray ({"a", "b", "c"}));
    EXPECT_GT (rig.instrument.latencyUpdates, updates);
}

TEST (LayerList, CompensationSubtractsTheLayerBusAndAddsThePadChainForTargetedBusses)
{
    struct Case
    {
        int busLatency;
        bool targetsBus;
        int base, padChain, expected;
    };
    // The expected delay is the base minus the layer's own effect latency, plus the pad chain when
    // the layer targets a bus. With base 100, latency 48 and pad chain 30 that is 100 - 48 = 52
    // without a target and 52 + 30 = 82 with one.
    const Case cases[] = {
        {0, false, 100, 30, 100},
        {48, false, 100, 30, 52},
        {48, true, 100, 30, 82},
        {0, true, 0, 64, 64},
    };

    for (const auto& c : cases)
    {
        ListRig rig;
        auto* layer = rig.add ("l");
        if (c.busLatency > 0)
        {
            // Linear-phase oversampling by 2 is the latency the chain reports.
            auto* e = makeElement ("TestPlain");
            e->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
            e->getRealtimeOverSampler().getRatio().setValue (1.0);
            e->moveToList (&layer->getLayerFX(), -1, nullptr);
            // Prepared after the oversampler is set, so that the latency read next reflects it;
            // the ASSERT stops the test if the row's assumed latency doesn't hold.
            rig.layers.prepare (512, 44100.0);
            ASSERT_EQ (layer->getLayerFX().getLatencySamples(), c.busLatency);
        }
        if (c.targetsBus)
            layer->getLayerFX().getTarget().setItem (rig.instrument.busses.getTypedItems()[0], nullptr);

        EXPECT_EQ (rig.layers.getMaxLayerLatency(), layer->getLayerFX().getLatencySamples());
        rig.layers.setLayerCompensation (c.base, c.padChain);
        EXPECT_EQ (layer->getCompensationDelay(), c.expected) << c.busLatency << " " << c.targetsBus;
        EXPECT_EQ (layer->getStartDelay(), c.expected);
    }

    // Without layers there is no maximum to take, and the answer has to be 0.
    ListRig empty;
    EXPECT_EQ (empty.layers.getMaxLayerLatency(), 0);
}

TEST (LayerList, SavesLayersWithoutSelectionAndReadsThemInOrder)
{
    ListRig rig;
    rig.add ("one");
    rig.add ("two");
    // A selection is made on purpose: the exact list of child tags below would fail if saving
    // wrote it out.
    rig.layers.select (rig.layers.getTypedItems()[1]);

    juce::XmlElement pad ("pad");
    rig.layers.addToXml (&pad, XmlFlags::fullState);
    auto* e = pad.getChildByName ("soundsetups");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("type"), "soundsetups");
    EXPECT_EQ (childTags (*e), juce::StringArray ({"soundsetup", "soundsetup"}));

    TestLayerList back (rig.instrument);
    // Loading takes the parent element, as saving did, and finds the list's own element inside it.
    back.loadFromXml (&pad, XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.names (back.getTypedItems()), juce::StringArray ({"one", "two"}));
}

//==============================================================================
namespace
{
// The folder is created first because the rig's template folders may not exist yet. A failed
// ASSERT only leaves this helper; the calling test goes on.
void writeTemplate (const juce::File& file, double predelay, FakeInstrument& instrument)
{
    auto preset = templateWithPredelay (instrument, predelay);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (static_cast<juce::XmlElement&> (*preset).writeTo (file, {}));
}

// The folders come first, so they are in place before the instrument is built and remain until it
// is gone.
struct TemplateRig
{
    juce::File userFolder() const { return folders.user.getChildFile ("Vorn/soundsetup"); }
    juce::File factoryFolder() const { return folders.common.getChildFile ("Vorn/soundsetup"); }

    TestDataFolders folders;
    FakeInstrument instrument;
};
} // namespace

TEST (LayerTemplates, WithoutFilesTheMenuHasEmptyFactoryAndUser)
{
    TemplateRig rig;
    auto* templates = SoundSetupTemplates::getInstance();
    EXPECT_EQ (templates->getUserFolder(), rig.userFolder());
    EXPECT_EQ (templates->getFactoryFolder(), rig.factoryFolder());

    juce::PopupMenu menu;
    juce::StringArray files;
    templates->buildMenu (menu, files, 1);
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // Both submenus are present even when empty, so the check is for a submenu with no items
        // and not for a missing one.
        names.add (it.getItem().text);
        ASSERT_NE (it.getItem().subMenu, nullptr);
        EXPECT_EQ (it.getItem().subMenu->getNumItems(), 0);
    }
    EXPECT_EQ (names, juce::StringArray ({"factory", "user"}));
    EXPECT_TRUE (files.isEmpty());
    EXPECT_EQ (templates->loadDefault(), nullptr);
    EXPECT_EQ (SoundSetupTemplates::getInstance(), templates);
}

TEST (LayerTemplates, UserDefaultWinsElseTheFirstFileFound)
{
    struct Case
    {
        juce::StringArray userFiles, factoryFiles;
        const char* expected; // "user/..." or "factory/..."
    };
    // A file named default.xml wins, with the user folder asked before the factory one; a factory
    // default still beats other user files, as in the second row. Without any default, the first
    // file by name is taken, user folder first: b.xml and a.xml give a.xml, although b.xml was
    // written first.
    const Case cases[] = {
        {{"default.xml", "a.xml"}, {"default.xml"}, "user/default.xml"},
        {{"b.xml"}, {"default.xml"}, "factory/default.xml"},
        {{"b.xml", "a.xml"}, {"c.xml"}, "user/a.xml"},
        {{}, {"z.xml", "m.xml"}, "factory/m.xml"},
    };

    for (const auto& c : cases)
    {
        // Each case needs a fresh rig, since a default.xml left over from the first row would win
        // in the second.
        TemplateRig rig;
        for (auto& f : c.userFiles)
            writeTemplate (rig.userFolder().getChildFile (f), 0.1, rig.instrument);
        for (auto& f : c.factoryFiles)
            writeTemplate (rig.factoryFolder().getChildFile (f), 0.2, rig.instrument);

        const juce::String expected (c.expected);
        const auto folder = expected.startsWith ("user") ? rig.userFolder() : rig.factoryFolder();
        // The part after the slash is the file name, so "user/a.xml" is looked up as a.xml in the
        // user folder.
        EXPECT_EQ (SoundSetupTemplates::getInstance()->findDefaultFile(),
                   folder.getChildFile (expected.fromFirstOccurrenceOf ("/", false, false)))
            << c.expected;
        EXPECT_NE (SoundSetupTemplates::getInstance()->loadDefault(), nullptr);
    }
}

TEST (LayerTemplates, RefusedTemplateLeavesTheLayerAsItWas)
{
    TemplateRig rig;
    const auto file = rig.userFolder().getChildFile ("default.xml");
    file.getParentDirectory().createDirectory();
    // The text is a soundsetup with a predelay of 0.9 behind a DOCTYPE that declares an entity. A
    // value of 0.9 on the layer would show that the file had been applied.
    file.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]>"
                          "<soundsetup type=\"soundsetup\"><parameter name=\"predelay\" value=\"0.9\"/></soundsetup>");

    SoundSetup layer (rig.instrument);
    layer.getPredelay().setValue (0.3);
    auto refused = SoundSetupTemplates::getInstance()->loadDefault();
    // A refusal may come back as null or as a preset that reports failure. In the second case it
    // is applied anyway, to show that applying it changes nothing and the 0.3 stays.
    if (refused != nullptr)
    {
        EXPECT_TRUE (refused->failedToLoad());
        layer.getPresetList().applyPreset (std::move (refused), nullptr, XmlFlags::soundSetupPreset);
    }
    EXPECT_DOUBLE_EQ (layer.getPredelay().getValue(), 0.3);

    // Dropped sounds with that default get layers at their defaults.
    TestLayerList layers (rig.instrument);
    // Goes back to the SoundSetups version of the default lookup, so the file on disk is read and
    // not the defaultTemplate member. The menu remains the test's own and has no choice set, so
    // asking it wouldn't supply a template either.
    struct RealDefault : TestLayerList
    {
        using TestLayerList::TestLayerList;
        std::unique_ptr<Preset> loadDefaultTemplate() override { return SoundSetups::loadDefaultTemplate(); }
    } real (rig.instrument);
    real.addLayersForSounds (rig.instrument.createSoundsFromFiles ({"/s/a.wav"}, nullptr), nullptr, false);
    ASSERT_EQ (real.size(), 1);
    EXPECT_DOUBLE_EQ (real.getTypedItems()[0]->getPredelay().getValue(), 0.0);
}
