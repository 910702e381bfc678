/*
 * Tests a product pad grid from its creation to its end: pad map files, XML round trips, latency
 * alignment, mixing, selection and teardown. The alignment cases share one rule: a layer's delay,
 * its own chain and the chain of its pad's bus, which is skipped if the layer's bus has a target
 * of its own, add up to one total for all layers. The grid updates this on a direct call or after
 * change messages, so many tests make a change and pump messages until the new numbers appear.
 * Other tests send impulses through the mix and compare their arrival with the same total.
 */
#include "../AllocationCounter.h"
#include "GridFixtures.h"


#include <gtest/gtest.h>

using gridFixtures::GridInstrument;
using gridFixtures::ProductGridTest;

namespace
{
juce::String padMapText (int cols, int rows, int firstKey)
{
    // Keys and names count up together: 2 columns, 3 rows and first key 40 give six pads with keys
    // 40 to 45 and names m0 to m5.
    juce::String text = "<preset type='padmap' version='1'><keymap cols='" + juce::String (cols) +
                        "' rows='" + juce::String (rows) + "'>";
    for (int i = 0; i < cols * rows; ++i)
        text << "<pad key='" << (firstKey + i) << "' name='m" << i << "'/>";
    return text + "</keymap></preset>";
}

/** A product grid built in folders prepared by the case. */
struct BuiltGrid
{
    explicit BuiltGrid (const std::function<void (TestDataFolders&)>& prepareFolders, int cols = 4,
                        int rows = 4)
    {
        // The files must be in place before the grid is made, because its constructor is what
        // looks for the default map. The given size counts when no map is found.
        prepareFolders (folders);
        grid = std::make_unique<VornPadGrid> (instrument, cols, rows);
    }

    ~BuiltGrid() { grid.reset(); }

    // The order matters for teardown: the grid is declared last and refers to the instrument, so
    // it has to go first, and the folders stay until both are gone.
    TestDataFolders folders;
    GridInstrument instrument;
    std::unique_ptr<VornPadGrid> grid;
};

void writeDefault (const juce::File& root, const juce::String& text)
{
    // A failed ASSERT leaves this helper but not the calling test, which then fails on the grid's
    // size as well.
    const auto folder = root.getChildFile ("padmaps");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("default.xml").replaceWithText (text));
}
} // namespace

//==============================================================================
TEST (VornPadGrid, ANewGridTakesTheDefaultPadMapOrIsBuiltAsWithoutOne)
{
    // Size and first key describe the grid that should result, not what the files ask for; a case
    // whose file is refused expects the plain 4 × 4 grid.
    struct Case
    {
        const char* name;
        std::function<void (TestDataFolders&)> files;
        int cols, rows, firstKey; // firstKey -1: no notes, default names
    };

    // Well-formed but extremely deep: a parser that calls itself for each level could run out of
    // stack, so this has to end in the plain grid.
    const auto deep = "<preset type='padmap' version='1'>" + nestedXmlText ("keymap", 100000) + "</preset>";
    const Case cases[] = {
        {"no default", [] (TestDataFolders&) {}, 4, 4, -1},
        {"the user's default", [] (TestDataFolders& f) { writeDefault (f.user, padMapText (2, 3, 40)); }, 2,
         3, 40},
        {"the factory default", [] (TestDataFolders& f) { writeDefault (f.common, padMapText (3, 1, 50)); },
         3, 1, 50},
        {"the user's before the factory's",
         [] (TestDataFolders& f)
         {
             writeDefault (f.user, padMapText (1, 2, 60));
             writeDefault (f.common, padMapText (3, 1, 50));
         },
         1, 2, 60},
        {"an unparsable default",
         [] (TestDataFolders& f) { writeDefault (f.user, "<preset type='padmap'><keymap cols='2'"); }, 4, 4,
         -1},
        {"a default without a map",
         [] (TestDataFolders& f) { writeDefault (f.user, "<preset type='padmap' version='1'/>"); }, 4, 4, -1},
        {"a default nested 100000 deep", [&] (TestDataFolders& f) { writeDefault (f.user, deep); }, 4, 4, -1},
        {"a default with a DOCTYPE",
         [] (TestDataFolders& f) { writeDefault (f.user, "<!DOCTYPE x>" + padMapText (2, 2, 40)); }, 4, 4,
         -1},
        {"another file is no default",
         [] (TestDataFolders& f)
         {
             const auto folder = f.user.getChildFile ("padmaps");
             folder.createDirectory();
             folder.getChildFile ("a.xml").replaceWithText (padMapText (2, 2, 40));
         },
         4, 4, -1},
    };

    for (const auto& c : cases)
    {
        BuiltGrid built (c.files);
        auto& grid = *built.grid;
        EXPECT_EQ (grid.getNumColumns(), c.cols) << c.name;
        EXPECT_EQ (grid.getNumRowsValue(), c.rows) << c.name;
        ASSERT_EQ (grid.size(), c.cols * c.rows) << c.name;
        ASSERT_EQ (grid.getVornPads().size(), grid.size()) << c.name << ": every pad is a product pad";

        // The index runs down each column before it goes to the next one. For the 2 × 3 map from
        // key 40, pad (1, 0) is index 3 and must have key 43 and the name m3.
        int i = 0;
        for (int col = 0; col < c.cols; ++col)
            for (int r = 0; r < c.rows; ++r, ++i)
            {
                auto* pad = grid.getVornPad (col, r);
                ASSERT_NE (pad, nullptr) << c.name;
                EXPECT_EQ (pad->getNoteNumber(), c.firstKey < 0 ? -1 : c.firstKey + i)
                    << c.name << " pad " << i;
                EXPECT_EQ (pad->getName(), c.firstKey < 0 ? pad->getDefaultName() : "m" + juce::String (i))
                    << c.name << " pad " << i;
            }

        // A new grid starts with one pad selected, the one in the last column and row.
        EXPECT_EQ (grid.getSelectedPads(), juce::Array<Pad*> ({grid.getPad (c.cols - 1, c.rows - 1)}))
            << c.name;
        EXPECT_EQ (grid.getHub(), &built.instrument.hub) << c.name;
        EXPECT_EQ (&grid.getCallbackLock(), &built.instrument.resources.callbackLock) << c.name;

        // Whatever was built writes out whole.
        juce::XmlElement parent ("p");
        grid.addToXml (&parent, XmlFlags::fullState);
        EXPECT_EQ (parent.getChildByName ("padgrid")->getNumChildElements(), c.cols * c.rows) << c.name;
    }

    // Differs from the 4 × 4 used above, so a grid that ignored its arguments would be caught.
    BuiltGrid sized ([] (TestDataFolders&) {}, 2, 3);
    EXPECT_EQ (sized.grid->size(), 6) << "without a map the given size";
}

TEST_F (ProductGridTest, AGridElementRoundTripsNotesLayersAndPadValues)
{
    auto& source = makeGrid (2, 1);
    auto& first = *source.getVornPad (0, 0);
    // Two layers with different names, so the order of the list is tested and not just its length.
    addLayerTo (first).setName ("kick", false);
    addLayerTo (first).setName ("click", false);
    first.setNoteNumber (36);
    first.getVoiceParameters().getPitch().setValue (5.0);
    source.getVornPad (1, 0)->setNoteNumber (38);

    juce::XmlElement parent ("p");
    source.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("padgrid");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (childTags (*element), juce::StringArray ({"vornpad", "vornpad"}));

    // A second instrument keeps the copy apart from the source: the same notes can be taken in
    // both without one grid affecting the other.
    GridInstrument otherInstrument;
    // Starts with the default 4 × 4, so the load has to shrink it to 2 × 1.
    VornPadGrid target (otherInstrument);
    target.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (target.getNumColumns(), 2);
    ASSERT_EQ (target.getNumRowsValue(), 1);
    auto& copy = *target.getVornPad (0, 0);
    EXPECT_EQ (copy.getNoteNumber(), 36);
    EXPECT_EQ (target.getVornPad (1, 0)->getNoteNumber(), 38);
    ASSERT_EQ (copy.getLayers().size(), 2);
    EXPECT_EQ (copy.getLayers().getTypedItems()[0]->getName(), "kick");
    EXPECT_EQ (copy.getLayers().getTypedItems()[1]->getName(), "click");
    EXPECT_DOUBLE_EQ (copy.getVoiceParameters().getPitch().getValue(), 5.0);
    EXPECT_EQ (target.size(), 16) << "the hidden pads of the 4 × 4 start stay";
}

//==============================================================================
TEST_F (ProductGridTest, CompensationSumsAllPathsToTheSameTotal)
{
    // The pad and its chain latency describe one layer; targetsBus sends the layer past its pad's
    // bus.
    struct LayerCase
    {
        int pad, latency;
        bool targetsBus;
        int expectedDelay;
    };
    struct Case
    {
        const char* name;
        int padLatency0, padLatency1;
        std::vector<LayerCase> layers;
        // Total = A + B. In the third case A = 16 + 0 and B = 8 + 32, so the total is 56, and the
        // first layer waits 56 - 16 - 8 = 32. With a target of its own, as in the fourth case, the
        // 16 is not taken off and it waits 48.
        int expectedTotal;
    };

    // A = pad-bus latencies summed, B = each pad's largest layer-bus latency summed.
    const Case cases[] = {
        {"no latency anywhere", 0, 0, {{0, 0, false, 0}, {1, 0, false, 0}}, 0},
        {"layer chains only", 0, 0, {{0, 0, false, 64}, {1, 64, false, 0}}, 64},
        {"no targets: A + B - P - L", 16, 0, {{0, 8, false, 32}, {0, 0, false, 40}, {1, 32, false, 24}}, 56},
        {"a layer-bus target adds P", 16, 0, {{0, 8, true, 48}, {0, 0, false, 40}, {1, 32, true, 24}}, 56},
        {"a pad without layers still counts its bus", 10, 0, {{1, 5, false, 10}}, 15},
    };

    for (const auto& c : cases)
    {
        // The old grid goes before the new one is made, so no pad or layer of the previous case
        // counts in this total.
        grid.reset();
        auto& g = makeGrid (2, 1);
        auto& pad0 = *g.getVornPad (0, 0);
        auto& pad1 = *g.getVornPad (1, 0);
        if (c.padLatency0 > 0)
            addLatency (pad0.getBus(), c.padLatency0);
        if (c.padLatency1 > 0)
            addLatency (pad1.getBus(), c.padLatency1);

        // Filled in the order of the case's layers, since the check below pairs the two by index.
        juce::Array<SoundSetup*> made;
        for (const auto& want : c.layers)
        {
            auto& layer = addLayerTo (want.pad == 0 ? pad0 : pad1, want.latency);
            if (want.targetsBus)
                layer.getLayerFX().getTarget().setItem (product.resources.busses.getTypedItems()[0], nullptr);
            made.add (&layer);
        }

        // Called directly, so the result is there at once and no messages need to run.
        g.updateLatencyCompensation();
        EXPECT_EQ (g.getAlignmentLatency(), c.expectedTotal) << c.name;
        for (size_t i = 0; i < c.layers.size(); ++i)
        {
            EXPECT_EQ (made[(int)i]->getCompensationDelay(), c.layers[i].expectedDelay)
                << c.name << " layer " << i;

            // What every path adds up to: the delay, the layer chain, the pad chain unless it is bypassed.
            const auto& want = c.layers[i];
            // This part tests the table itself, without the grid: 32 + 8 + 16 = 56 for the first
            // layer of the third case. It fails if someone changes an expected delay without the
            // total.
            const auto padChain = want.pad == 0 ? c.padLatency0 : c.padLatency1;
            EXPECT_EQ (want.expectedDelay + want.latency + (want.targetsBus ? 0 : padChain), c.expectedTotal)
                << c.name << " layer " << i;
        }
    }
}

TEST_F (ProductGridTest, CompensationFollowsChainsLayersAndPadsWithoutBeingAsked)
{
    auto& g = makeGrid (2, 1);
    auto& pad0 = *g.getVornPad (0, 0);
    auto& pad1 = *g.getVornPad (1, 0);
    auto& a = addLayerTo (pad0);
    auto& b = addLayerTo (pad1);
    // Counts the grid's alignment messages, so the test also sees that listeners are told and not
    // just that the numbers change.
    ChangeCounter alignment (g.getAlignmentBroadcaster());

    // Pumps messages for up to 5 s until all three numbers are right at the same moment; a state
    // where only some have been updated does not pass.
    const auto settlesAt = [&] (int total, int delayA, int delayB)
    {
        return pumpUntil (
            [&]
            {
                return g.getAlignmentLatency() == total && a.getCompensationDelay() == delayA &&
                       b.getCompensationDelay() == delayB;
            },
            5000);
    };

    // A layer chain's latency added later.
    addLatency (b.getLayerFX(), 64);
    EXPECT_TRUE (settlesAt (64, 64, 0)) << g.getAlignmentLatency();
    EXPECT_GT (alignment.take(), 0);

    // A third layer.
    auto& c = addLayerTo (pad0, 32);
    // Pad 0 now has a largest layer latency of 32 and pad 1 has 64, which gives 96. The new layer
    // waits 96 - 32 = 64.
    EXPECT_TRUE (
        pumpUntil ([&] { return g.getAlignmentLatency() == 96 && c.getCompensationDelay() == 64; }, 5000));
    EXPECT_TRUE (settlesAt (96, 96, 32));

    // A pad bus chain.
    addLatency (pad1.getBus(), 10);
    // The total grows by 10 to 106, but b still waits 32, because its own path grew by the same
    // 10. Layer a does not pass that bus and takes the whole increase.
    EXPECT_TRUE (settlesAt (106, 106, 32));

    // A layer bus that gains a target skips the pad chain.
    b.getLayerFX().getTarget().setItem (product.resources.busses.getTypedItems()[0], nullptr);
    // Without the 10 of the pad bus, b has to wait 106 - 64 = 42. The total stays, since it counts
    // each pad's bus whether or not its layers use it.
    EXPECT_TRUE (settlesAt (106, 106, 42));
    b.getLayerFX().getTarget().setItem (nullptr, nullptr);
    EXPECT_TRUE (settlesAt (106, 106, 32));

    // A layer leaving its pad.
    c.moveToList (nullptr, -1, nullptr);
    // With c gone, pad 0 adds nothing, so the total is 10 + 64 = 74 and b, which passes both,
    // waits 0.
    EXPECT_TRUE (settlesAt (74, 74, 0));
    // Out of the list, the layer has no owner left, and a voice may still need it, so it is handed
    // over instead of deleted here.
    DeferredDeleter::deleteWhenUnused (&c);

    // A new pad whose bus has latency.
    g.setGridSize (3, 1);
    auto& pad2 = *g.getVornPad (2, 0);
    addLatency (pad2.getBus(), 6);
    // The pad has no layers, yet its bus counts: 10 + 6 + 64 = 80, and b waits 80 - 10 - 64 = 6.
    EXPECT_TRUE (settlesAt (80, 80, 6));

    // The bus a layer bus targets is deleted: the layer's path runs through its pad again.
    auto* doomed = new Bus (&product.resources.busses);
    doomed->moveToList (&product.resources.busses, -1, nullptr);
    b.getLayerFX().getTarget().setItem (doomed, nullptr);
    EXPECT_TRUE (settlesAt (80, 80, 16));
    // There is no history to keep the bus, so this test deletes it itself. It must be out of the
    // list before the delete, or the list would keep a dangling pointer.
    doomed->removeToTrash (nullptr);
    product.resources.busses.removeItem (doomed);
    delete doomed;
    EXPECT_EQ (b.getLayerFX().getTargetBus(), nullptr);
    // Back to 6, since the 10 of the pad bus is in b's path again; it was 16 while the target was
    // set.
    EXPECT_TRUE (settlesAt (80, 80, 6)) << b.getCompensationDelay();
}

// Plays the alignment instead of reading it: with one layer audible at a time, the impulse must
// come out of the master after exactly the expected total. Layers and latencies are also added
// after the first voices were made, so those voices must not keep an old delay.
TEST_F (ProductGridTest, ImpulsesThroughEveryLayerReachTheMasterAligned)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> layers;     // pad, chain latency
        std::vector<std::pair<int, int>> addedLater; // pad, chain latency
        int laterLatencyOnLayer;                     // index into layers, -1 for none
        int expected;
    };

    const Case cases[] = {
        {"chains of 0 and 64", {{0, 0}, {1, 64}}, {}, -1, 64},
        {"the 64 added later", {{0, 0}, {1, 0}}, {}, 1, 64},
        {"a third layer added", {{0, 0}, {1, 64}}, {{0, 32}}, -1, 96},
    };

    for (const auto& c : cases)
    {
        grid.reset();
        auto& g = makeGrid (2, 1);
        VornPad* pads[] = {g.getVornPad (0, 0), g.getVornPad (1, 0)};
        juce::Array<SoundSetup*> layers;
        for (auto [pad, latency] : c.layers)
            layers.add (&addLayerTo (*pads[pad], latency));
        // Voices have to exist before the later changes, so that the changes meet ready voices;
        // new layers then need a second fill.
        ASSERT_TRUE (fillPools()) << c.name;
        g.updateLatencyCompensation();

        if (c.laterLatencyOnLayer >= 0)
            addLatency (layers[c.laterLatencyOnLayer]->getLayerFX(), 64);
        for (auto [pad, latency] : c.addedLater)
            layers.add (&addLayerTo (*pads[pad], latency));
        ASSERT_TRUE (fillPools()) << c.name;
        // No update is called after the later changes; the grid has to notice them itself. In the
        // third case that means 32 + 64 = 96.
        ASSERT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == c.expected; }, 5000))
            << c.name << ": " << g.getAlignmentLatency();

        // Each layer alone, the others muted: every one arrives after the same total.
        for (auto* sounding : layers)
        {
            // With one layer left audible, the first sound at the master belongs to it. If all
            // played, an early layer would hide a late one.
            for (auto* layer : layers)
                layer->setMuted (layer != sounding);
            // Unmuting takes effect through messages, so the test waits until the layer can sound.
            ASSERT_TRUE (pumpUntil ([&] { return sounding->isPlayable(); }, 5000));
            // The pad is found through the layer's list, because the array holds layers of both
            // pads without saying which.
            auto* pad = dynamic_cast<VornPad*> (sounding->getLayerList()->getPadVoiceHost());
            ASSERT_NE (pad, nullptr);
            EXPECT_EQ (onsetOf (*pad), c.expected) << c.name << " layer " << layers.indexOf (sounding);
        }
    }
}

TEST_F (ProductGridTest, AMutedPadIsNotMixedAHiddenOneIsAndTheMixAllocatesNothing)
{
    auto& g = makeGrid (2, 1);
    auto& pad0 = *g.getVornPad (0, 0);
    auto& pad1 = *g.getVornPad (1, 0);
    addLayerTo (pad0, 0, 100000);
    addLayerTo (pad1, 16, 100000);
    ASSERT_TRUE (fillPools());
    ASSERT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == 16; }, 5000));

    pad1.setMuted (true);
    // The list of active items follows the mute by message, so the test waits for it before it
    // listens.
    ASSERT_TRUE (pumpUntil ([&] { return !g.getActiveItems().contains (&pad1); }, 5000));
    EXPECT_EQ (onsetOf (pad1), -1) << "a muted pad reaches nothing";
    // The muted pad still counts in the alignment: pad 0 has no latency of its own and is held
    // back by the full 16. Muting a pad therefore does not shift the others in time.
    EXPECT_EQ (onsetOf (pad0), 16);

    pad1.setMuted (false);
    ASSERT_TRUE (pumpUntil ([&] { return g.getActiveItems().contains (&pad1); }, 5000));
    EXPECT_EQ (onsetOf (pad1), 16);

    // A pad the grid no longer shows keeps playing and mixing.
    g.setGridSize (1, 1);
    EXPECT_EQ (onsetOf (pad1), 16);

    // A sounding block, from the first one on, allocates nothing.
    {
        // Triggers change voice state that the render code uses, so they run under the callback
        // lock as the blocks do.
        const juce::ScopedLock sl (product.resources.callbackLock);
        pad0.trigger (100, 1);
        pad1.trigger (100, 1);
    }
    block();
    // One length well below the other, so that neither a small block nor a larger one after it
    // makes a buffer grow.
    for (const int n : {64, 512})
    {
        const juce::ScopedLock sl (product.resources.callbackLock);
        // Made after the lock is taken, so what it counts is the four calls of the mix. They run
        // in the order a block needs: busses begin, pad busses begin, voices render, pads are
        // mixed into the master.
        AllocationCounter counter;
        product.resources.busses.beginBlock (n);
        g.beginPadBusses (n);
        product.resources.groups.renderVoiceGroups (0, n, run.transport, true);
        g.renderPads (n, &product.resources.busses.getMasterMix());
        EXPECT_EQ (counter.getCount(), 0) << n;
    }
}

TEST_F (ProductGridTest, APadWhoseBusTargetsAListBusLeavesTheMasterAlone)
{
    auto& g = makeGrid (2, 1);
    auto& pad0 = *g.getVornPad (0, 0);
    addLayerTo (pad0, 0, 100000);
    ASSERT_TRUE (fillPools());
    auto* listBus = product.resources.busses.getTypedItems()[0];
    pad0.getBus().getTarget().setItem (listBus, nullptr);

    {
        const juce::ScopedLock sl (product.resources.callbackLock);
        pad0.trigger (100, 1);
    }
    const auto master = block();
    // Compared with exact zero: the pad must not be added at all, not merely be very quiet.
    EXPECT_TRUE (std::all_of (master.begin(), master.end(), [] (double v) { return v == 0.0; }));
    // Guards against an empty success, as a pad that did not sound would leave the master at zero
    // too.
    EXPECT_GT (listBus->writeMark, 0) << "the pad went to its target";
}

//==============================================================================
TEST_F (ProductGridTest, TheSelectionSelectsTheFirstSelectedPadsFirstLayersSound)
{
    auto& g = makeGrid (3, 1);
    auto& pad0 = *g.getVornPad (0, 0);
    auto& pad1 = *g.getVornPad (1, 0);
    auto& pad2 = *g.getVornPad (2, 0);
    auto& kick = addLayerTo (pad0);
    auto& snare = addLayerTo (pad1);
    // The second layer of pad 1, and the one selected there below, so picking a pad's first layer
    // and picking its first selected layer give different sounds.
    auto& hat = addLayerTo (pad1);
    auto& sounds = product.resources.soundPool;
    const auto soundOf = [] (SoundSetup& layer) { return layer.getProvider().getSoundLink().getItem(); };
    const auto selectedSounds = [&]
    {
        // The sound selection follows the pads by message, so messages run before it is read.
        pumpMessages (30);
        juce::Array<AudioItem*> items;
        for (int i = 0; i < sounds.getSelection().getNumSelected(); ++i)
            items.add (dynamic_cast<AudioItem*> (sounds.getSelection().getSelectedItem (i)));
        return items;
    };

    // Each pad's layer list has its selection first: a pad picks its first layer for a list
    // without one, and a layer picked that way selects its own sound.
    pad0.getLayers().select (&kick);
    pad1.getLayers().select (&hat);
    pumpMessages (30);

    g.selectOnlyPad (pad1);
    EXPECT_EQ (selectedSounds(), juce::Array<AudioItem*> ({soundOf (hat)})) << "its first selected layer";

    // The sound chosen before has to be dropped here; keeping the last one would show a sound that
    // belongs to no selected pad.
    g.getSelection().deselectAll();
    EXPECT_TRUE (selectedSounds().isEmpty()) << "no pad: no sound";

    g.selectOnlyPad (pad2);
    EXPECT_TRUE (selectedSounds().isEmpty()) << "a pad without layers: no sound";

    // Of three selected pads the first one picks the sound (the instrument shows the last one's scene).
    g.selectOnlyPad (pad0);
    g.getSelection().addToSelection (&pad2);
    // Pad 1 joins last and has a selected layer with a sound, so code that took the last selected
    // pad would give the hat here.
    g.getSelection().addToSelection (&pad1);
    EXPECT_EQ (selectedSounds(), juce::Array<AudioItem*> ({soundOf (kick)}));
    // The snare has no check of its own; it is there to be the first layer of pad 1 that is not
    // selected.
    juce::ignoreUnused (snare);
}

TEST_F (ProductGridTest, DestroyingTheGridFreesTheNotesAndLeavesTheHub)
{
    auto& g = makeGrid (2, 1);
    g.getVornPad (0, 0)->setNoteNumber (40);
    // Puts the pad in learn mode, so the grid is destroyed while one pad waits for a note.
    g.getVornPad (1, 0)->getLearn().setValue (1.0);
    ASSERT_TRUE (g.getVornPad (1, 0)->isListening());
    ASSERT_NE (g.getNoteMap().getPad (40), nullptr);

    // One listener for each of the two pads, whether it is learning or not.
    ASSERT_EQ (product.hub.getNumListeners(), 2);
    grid.reset();

    // The hub's dispatch reaches no pad any more.
    EXPECT_EQ (product.hub.getNumListening(), 0);
    EXPECT_EQ (product.hub.getNumListeners(), 0);
    juce::MidiBuffer midi;
    // A listener left behind would now be called on a deleted pad, which a memory checker or a
    // crash would show. The counts above catch the same mistake without relying on that.
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8)100), 0);
    product.hub.dispatchMidi (midi);
}

//==============================================================================
TEST_F (ProductGridTest, PadChainsAndLayerBusTargetsReachTheOutputsAligned)
{
    // The flag sends the layer's bus to the list bus, so that its sound leaves on the second
    // output pair and passes its pad's chain by.
    struct LayerSpec
    {
        int pad, latency;
        bool toListBus;
    };
    struct Case
    {
        const char* name;
        int padLatency0, padLatency1;
        std::vector<LayerSpec> layers;
        // All pad chains plus each pad's largest layer chain. The second case gives 16 + 8 + 64 =
        // 88, and the third 24 + 40 = 64, where the two layers share a pad and just the larger one
        // counts.
        int expected;
    };

    // The list bus plays on pair 2 (channels 2, 3); the master on pair 1.
    const Case cases[] = {
        {"pad chains of 16 and 0", 16, 0, {{0, 0, false}, {1, 64, false}}, 80},
        {"a layer bus to the list bus skips its pad chain", 16, 8, {{0, 0, false}, {1, 64, true}}, 88},
        {"both layers of one pad, one to the list bus", 0, 24, {{1, 0, false}, {1, 40, true}}, 64},
    };

    for (const auto& c : cases)
    {
        grid.reset();
        auto& g = makeGrid (2, 1);
        VornPad* pads[] = {g.getVornPad (0, 0), g.getVornPad (1, 0)};
        auto* listBus = product.resources.busses.getTypedItems()[0];
        // The pairs are set before the output is chosen, so that pair 2 exists by then. The
        // instrument outlives the grid of a case, so this is simply set again for the next one.
        product.resources.busses.setNumOutputPairs (2);
        listBus->getOut().setValue (2.0);
        // Left on channel 0, the list bus would play on the master's pair, and the onset measured
        // on pair 2 would mean nothing.
        ASSERT_EQ (listBus->getLeftChannel(), 2);
        if (c.padLatency0 > 0)
            addLatency (pads[0]->getBus(), c.padLatency0);
        if (c.padLatency1 > 0)
            addLatency (pads[1]->getBus(), c.padLatency1);

        juce::Array<SoundSetup*> layers;
        for (const auto& spec : c.layers)
        {
            auto& layer = addLayerTo (*pads[spec.pad], spec.latency);
            if (spec.toListBus)
                layer.getLayerFX().getTarget().setItem (listBus, nullptr);
            layers.add (&layer);
        }
        ASSERT_TRUE (fillPools()) << c.name;
        ASSERT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == c.expected; }, 5000))
            << c.name << ": " << g.getAlignmentLatency();

        for (int i = 0; i < layers.size(); ++i)
        {
            auto* sounding = layers[i];
            for (auto* layer : layers)
                layer->setMuted (layer != sounding);
            ASSERT_TRUE (pumpUntil ([&] { return sounding->isPlayable(); }, 5000));
            auto& pad = *pads[c.layers[(size_t)i].pad];
            // Pairs count from 0 here, so 1 is the list bus on channels 2 and 3, and 0 is the
            // master.
            const auto pair = c.layers[(size_t)i].toListBus ? 1 : 0;
            // The same total is expected on both pairs: in the second case the layer to the list
            // bus waits 88 - 64 = 24, and the other one waits 88 - 16 = 72 before its pad's chain.
            EXPECT_EQ (outputOnsetOf (pad, pair), c.expected) << c.name << " layer " << i;
        }
    }
}

// Follows one layer through a move to another pad and its removal with messages still pending. The
// grid must listen to it at its new place and let go of it at the end, or a late message would
// bring in a layer that has left.
TEST_F (ProductGridTest, ALayerMovedToAnotherPadIsFollowedAndLeftCleanlyWhenItGoes)
{
    auto& g = makeGrid (2, 1);
    auto& pad0 = *g.getVornPad (0, 0);
    auto& pad1 = *g.getVornPad (1, 0);
    addLatency (pad0.getBus(), 16);
    auto& stays = addLayerTo (pad1);
    auto& moved = addLayerTo (pad0, 64);
    ASSERT_TRUE (
        pumpUntil ([&] { return g.getAlignmentLatency() == 80 && moved.getCompensationDelay() == 0; }, 5000));

    // In the other pad its path skips the 16 of the first pad's bus.
    moved.moveToList (&pad1.getLayers(), -1, nullptr);
    EXPECT_TRUE (
        pumpUntil ([&] { return g.getAlignmentLatency() == 80 && moved.getCompensationDelay() == 16; }, 5000))
        << moved.getCompensationDelay();
    // Unchanged by the move: this layer has no chain and its pad's bus has none, so it waits for
    // the whole total.
    EXPECT_EQ (stays.getCompensationDelay(), 80);

    // Its chain still counts where it is now.
    addLatency (moved.getLayerFX(), 8);
    // The moved layer's chain is now 64 + 8 = 72, and with the 16 of the first pad's bus that
    // makes 88.
    EXPECT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == 88; }, 5000));

    // Gone while its bus and target had messages on the way: the grid follows what is left.
    addLatency (moved.getLayerFX(), 8);
    moved.getLayerFX().getTarget().setItem (product.resources.busses.getTypedItems()[0], nullptr);
    // No messages are pumped between the last two changes and this move, so their notices can
    // arrive after the layer has left.
    moved.moveToList (nullptr, -1, nullptr);
    DeferredDeleter::deleteWhenUnused (&moved);
    EXPECT_TRUE (pumpUntil (
        [&] { return g.getAlignmentLatency() == 16 && stays.getCompensationDelay() == 16; }, 5000));

    // Shows that the grid still listens to the remaining layer: 16 + 4 = 20.
    addLatency (stays.getLayerFX(), 4);
    EXPECT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == 20; }, 5000));
    // Gives messages that are still on the way a chance to arrive while the grid exists, so that a
    // wrong reaction shows in this test.
    pumpMessages (20);
}
