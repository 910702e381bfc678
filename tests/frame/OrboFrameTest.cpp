/*
 * Checks the frame as a host sees it: channels and buses, saving and restoring state, bypass, and
 * the fixed row of host parameter slots. Fixture tests start from a frame with a product attached,
 * change a value on one side and read it back on the other. State travels either as XML
 * (createStateXml, setStateFromXml) or as bytes (getStateInformation, setStateInformation), where
 * an eight-byte header precedes the text. Restores are judged by content, identity, editor size,
 * undo history and change messages, so a half-applied state shows up.
 */
#include "HostileXml.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "TestProduct.h"

#include <Orbolib/audiodata/AudioFormatManagerEx.h>
#include <Orbolib/core/ParameterListener.h>
#include <Orbolib/frame/OrboFrameGUI.h>

#include <gtest/gtest.h>

namespace
{
// Members are built in this order and destroyed in reverse: the folders exist before the frame and
// outlive it, and the frame must exist before the product that is constructed on it.
class OrboFrameTest : public ::testing::Test
{
protected:
    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame = std::make_unique<OrboFrame>();
    // No delete belongs here: constructing a product on the frame hands it over, and the frame
    // deletes it when another one is attached. After that this pointer dangles, so a test that
    // attaches a second product must use its own pointer.
    TestProduct* product = new TestProduct (*frame);
};

struct ListenerCount : ParameterListener
{
    void parameterChanged (Parameter&, juce::UndoManager*) override { ++count; }
    int count = 0;
};

// Counts display updates only. The flag check keeps out notifications about other things, such as
// latency or program changes.
struct HostDisplayCount : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++count;
    }
    int count = 0;
};

struct SlotValueListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        ++count;
        last = newValue;
    }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
    // Starts outside the normalised range of 0 to 1, so a callback that did not come cannot pass
    // for a real value.
    float last = -1.0f;
};

// Works on a copy, so one saved state can serve several cases. A void value, passed as {}, removes
// the attribute, while 0 is a value and is stored as "0".
std::unique_ptr<juce::XmlElement> withAttribute (juce::XmlElement state, const juce::String& name,
                                                 const juce::var& value)
{
    auto copy = std::make_unique<juce::XmlElement> (state);
    if (value.isVoid())
        copy->removeAttribute (name);
    else
        copy->setAttribute (name, value.toString());
    return copy;
}
} // namespace

TEST_F (OrboFrameTest, channelNamesCountPairsFromOne)
{
    // Two channels make a pair and pairs count from one: 31 / 2 = 15 gives pair 16, and the odd
    // index is its right side. Index 2 opens the second pair.
    EXPECT_EQ (frame->getOutputChannelName (31), "Out 16 R");
    EXPECT_EQ (frame->getInputChannelName (0), "In 1 L");
    EXPECT_EQ (frame->getOutputChannelName (2), "Out 2 L");
    EXPECT_TRUE (frame->isOutputChannelStereoPair (5));
}

TEST_F (OrboFrameTest, theProductNamesTheProcessorAndItsOneProgram)
{
    EXPECT_EQ (frame->getName(), "Testprod");
    EXPECT_EQ (frame->getNumPrograms(), 1);
    EXPECT_EQ (frame->getProgramName (0), "Testprod");
    EXPECT_EQ (frame->getProduct(), product);

    frame->prepareToPlay (48000.0, 256);
    EXPECT_EQ (product->preparedRate, 48000.0);
}

TEST_F (OrboFrameTest, busesAreOneStereoInputAndSixteenStereoOutputs)
{
    ASSERT_EQ (frame->getBusCount (true), 1);
    ASSERT_EQ (frame->getBusCount (false), 16);
    EXPECT_EQ (frame->getBus (true, 0)->getName(), "input1");
    EXPECT_EQ (frame->getBus (false, 15)->getName(), "output16");
    EXPECT_TRUE (frame->getBus (false, 0)->isEnabled());
    // Only the first output bus starts enabled, which is why the totals below are two channels
    // each way and not 32 outputs.
    EXPECT_FALSE (frame->getBus (false, 1)->isEnabled());
    EXPECT_EQ (frame->getTotalNumInputChannels(), 2);
    EXPECT_EQ (frame->getTotalNumOutputChannels(), 2);
}

// Input has to be exactly stereo. Outputs go by a list of accepted counts, not by being even: 4 is
// refused while 2, 8, 16 and 32 pass.
TEST_F (OrboFrameTest, layoutsAreAcceptedByTheirMainChannelCounts)
{
    struct Case
    {
        int inputs, outputs;
        bool supported;
    };
    const Case cases[] = {{2, 2, true},  {2, 8, true},  {2, 16, true}, {2, 32, true},
                          {1, 2, false}, {0, 2, false}, {2, 4, false}, {2, 0, false}};

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A count of zero adds no bus at all, so those cases test a layout with an empty bus list.
        if (c.inputs > 0)
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
        if (c.outputs > 0)
            layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (c.outputs));

        EXPECT_EQ (frame->isBusesLayoutSupported (layout), c.supported)
            << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST_F (OrboFrameTest, stateElementHoldsAttributesAndChildrenInOrder)
{
    auto state = frame->createStateXml();
    ASSERT_NE (state, nullptr);

    EXPECT_EQ (state->getTagName(), "Testprod");
    EXPECT_EQ (state->getStringAttribute ("instanceid"), frame->getId().toString());
    EXPECT_EQ (state->getIntAttribute ("guiw"), 900);
    EXPECT_EQ (state->getIntAttribute ("guih"), 556);
    EXPECT_EQ (state->getStringAttribute ("bypassed"), "0");
    EXPECT_DOUBLE_EQ (state->getDoubleAttribute ("version"), 1.8);
    EXPECT_EQ (state->getStringAttribute ("content"), "initial");

    ASSERT_NE (state->getFirstChildElement(), nullptr);
    EXPECT_EQ (state->getFirstChildElement()->getTagName(), "KEYMAPPINGS");

    // The frame's own switches are direct "parameter" children, in a fixed order, whereas the host
    // parameters sit together in one "parameters" element, checked further down.
    juce::StringArray parameterNames;
    for (auto* child : state->getChildWithTagNameIterator ("parameter"))
        parameterNames.add (child->getStringAttribute ("name"));
    EXPECT_EQ (parameterNames, juce::StringArray ({"showHelp", "helpDelay"}));

    auto* parameters = state->getChildByName ("parameters");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getStringAttribute ("name"), "pluginParameters");
}

TEST_F (OrboFrameTest, productWithPresetListStoresTheListInsteadOfTheParameters)
{
    // This deletes the fixture's product, so the rest of the test goes through listed alone.
    auto* listed = new TestProduct (*frame, true);
    ASSERT_EQ (frame->getProduct(), listed);
    ASSERT_NE (listed->getPresetList(), nullptr);
    EXPECT_EQ (listed->getPresetList()->getType(), "Testprod");
    EXPECT_EQ (listed->getPresetList()->getPresetSource(), listed);

    listed->content = "kept by the list";
    auto state = frame->createStateXml();
    EXPECT_EQ (state->getChildByName ("parameters"), nullptr);
    ASSERT_NE (listed->getPresetList()->findXml (state.get()), nullptr);

    // Content and read counter are reset after the state was made, so both checks below can only
    // be met by the restore itself. The product has to be read while processing is suspended, and
    // the suspension must be lifted afterwards.
    listed->content = "changed";
    listed->reads = 0;
    frame->setStateFromXml (*state);
    EXPECT_EQ (listed->content, "kept by the list");
    EXPECT_GT (listed->reads, 0);
    EXPECT_TRUE (listed->suspendedWhileReading);
    EXPECT_FALSE (frame->isSuspended());
}

TEST_F (OrboFrameTest, roundTripKeepsIdentityAndLeavesHistoryEmpty)
{
    product->content = "saved";
    frame->setEditorSize (1000, 700);
    juce::MemoryBlock data;
    frame->getStateInformation (data);
    // Eight bytes are the header alone, so anything useful must be longer.
    ASSERT_GT (data.getSize(), 8u);

    TestDataFolders otherFolders;
    OrboFrame restored;
    auto* other = new TestProduct (restored);
    ASSERT_NE (restored.getId(), frame->getId());

    // Puts an entry into the undo history and moves the delay off its default. The restore must
    // bring back the saved 0.2 and empty the history, since undo steps from before would apply to
    // a state that is gone.
    other->getHelpDelay().setValue (1.5, &restored.getHistory(), "change");
    ASSERT_TRUE (restored.getHistory().canUndo());

    ChangeCounter changes (restored);
    restored.setStateInformation (data.getData(), (int)data.getSize());

    EXPECT_EQ (restored.getId(), frame->getId());
    EXPECT_EQ (other->content, "saved");
    EXPECT_EQ (restored.getEditorWidth(), 1000);
    EXPECT_EQ (restored.getEditorHeight(), 700);
    EXPECT_DOUBLE_EQ (other->getHelpDelay().getValue(), 0.2);
    EXPECT_FALSE (restored.getHistory().canUndo());
    EXPECT_TRUE (other->suspendedWhileReading);
    EXPECT_FALSE (restored.isSuspended());
    // Identity, size, content and parameters all change, yet listeners get one message for the
    // whole restore.
    EXPECT_EQ (changes.take(), 1);
}

// A host may restore a state before it prepares the processor. The product is then read once and
// no sample rate is made up for it: the rate stays 0.
TEST_F (OrboFrameTest, restoringBeforePrepareNeedsNoSampleRate)
{
    auto state = frame->createStateXml();
    OrboFrame fresh;
    auto* other = new TestProduct (fresh);
    fresh.setStateFromXml (*state);
    EXPECT_EQ (other->preparedRate, 0.0);
    EXPECT_EQ (other->reads, 1);
}

TEST_F (OrboFrameTest, restoredEditorSizesAreClamped)
{
    struct Case
    {
        const char* stored;
        int expected;
    };
    // Width and height get the same stored text. Values below 1 become 1, too large ones become
    // the maximum, and 1200 lies within the range and is kept.
    const Case cases[] = {{"0", 1}, {"-40", 1}, {"100000", OrboFrame::maxEditorSize}, {"1200", 1200}};
    const auto state = frame->createStateXml();

    for (const auto& c : cases)
    {
        auto changed = withAttribute (*state, "guiw", c.stored);
        changed->setAttribute ("guih", c.stored);
        frame->setStateFromXml (*changed);
        EXPECT_EQ (frame->getEditorWidth(), c.expected) << c.stored;
        EXPECT_EQ (frame->getEditorHeight(), c.expected) << c.stored;
    }

    // With both attributes gone the current size stays, here 800 by 500, and does not fall back to
    // a default.
    frame->setEditorSize (800, 500);
    auto missing = withAttribute (*state, "guiw", {});
    missing->removeAttribute ("guih");
    frame->setStateFromXml (*missing);
    EXPECT_EQ (frame->getEditorWidth(), 800);
    EXPECT_EQ (frame->getEditorHeight(), 500);
}

TEST_F (OrboFrameTest, bypassedAttributeSwitchesPowerOnlyWhenItDiffers)
{
    const auto state = frame->createStateXml();
    ListenerCount powerListener;
    frame->getPower().addParameterListener (&powerListener);
    ChangeCounter changes (*frame);

    // The frame starts with power on, so "0" matches what is already set and the power parameter
    // must stay silent.
    frame->setStateFromXml (*withAttribute (*state, "bypassed", 0));
    EXPECT_EQ (powerListener.count, 0);
    EXPECT_FALSE (frame->isBypassed());
    // Discards what the first restore sent, so the next take() counts the second restore alone.
    changes.take();

    frame->setStateFromXml (*withAttribute (*state, "bypassed", 1));
    EXPECT_EQ (powerListener.count, 1);
    EXPECT_TRUE (frame->isBypassed());
    EXPECT_EQ (changes.take(), 1);

    // A state without the attribute says nothing about bypass, so the frame stays bypassed as the
    // previous restore left it.
    frame->setStateFromXml (*withAttribute (*state, "bypassed", {}));
    EXPECT_TRUE (frame->isBypassed());
    EXPECT_EQ (powerListener.count, 1);

    // The listener is a local while the frame lives on until teardown, so it has to be
    // unregistered before the scope ends.
    frame->getPower().removeParameterListener (&powerListener);
}

TEST_F (OrboFrameTest, setBypassedSendsAChangeMessageOnlyForAChange)
{
    ChangeCounter changes (*frame);
    frame->setBypassed (false);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_FALSE (frame->isBypassed());

    frame->setBypassed (true);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_TRUE (frame->isBypassed());
}

// Bypass is the power switch seen the other way round: power on reads as 0, and a host value of 1
// turns power off. Both sides share one state, so either may change it.
TEST_F (OrboFrameTest, hostBypassParameterIsInvertedPower)
{
    auto* bypass = frame->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getValue(), 0.0f);

    SlotValueListener hostSide;
    bypass->addListener (&hostSide);

    bypass->setValue (1.0f);
    EXPECT_TRUE (frame->isBypassed());
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (hostSide.count, 0); // the host's own change is not echoed back

    // A change from the frame's side is news to the host, so this one is reported, with the new
    // value 0.
    frame->setBypassed (false);
    EXPECT_EQ (hostSide.count, 1);
    EXPECT_EQ (hostSide.last, 0.0f);

    bypass->removeListener (&hostSide);
}

TEST_F (OrboFrameTest, unreadableStateDataChangesNothing)
{
    product->content = "untouched";
    frame->setEditorSize (640, 480);
    const auto id = frame->getId();

    // The length 21 covers the characters without the terminating zero.
    const juce::MemoryBlock notXml ("certainly not a state", 21);
    // The root carries a width of 10, so if any part of a refused document were applied, the
    // editor width would no longer be 640. The first document nests 100000 levels deep, the second
    // has an element that is not closed.
    const auto deep = binaryState (nestedXmlText ("a", 100000, "<Testprod guiw=\"10\">", "</Testprod>"));
    const auto broken = binaryState ("<Testprod guiw=\"10\"><unclosed></Testprod>");
    const juce::MemoryBlock* blocks[] = {&notXml, &deep, &broken};

    ChangeCounter changes (*frame);
    // A null pointer with size zero counts as unreadable data like the rest and must be ignored.
    frame->setStateInformation (nullptr, 0);
    for (auto* block : blocks)
        frame->setStateInformation (block->getData(), (int)block->getSize());

    EXPECT_EQ (product->content, "untouched");
    EXPECT_EQ (product->reads, 0);
    EXPECT_EQ (frame->getEditorWidth(), 640);
    EXPECT_EQ (frame->getId(), id);
    EXPECT_FALSE (frame->isSuspended());
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (OrboFrameTest, hostileStatesAreRefusedWithTheirReasonNotAStackOverflow)
{
    for (const auto& c : hostileXmlDocuments ("<Testprod guiw=\"10\">", "</Testprod>"))
    {
        const auto data = binaryState (c.text);
        juce::String error;
        // Parsing is called directly because setStateInformation returns nothing. Here a refusal
        // gives a null element, and its reason arrives in error.
        const auto element = AudioProcessorLight::parseStateData (data.getData(), (int)data.getSize(), &error);
        EXPECT_EQ (element != nullptr, c.accepted) << c.name << ": " << error;
        if (! c.accepted)
            EXPECT_TRUE (error.contains (c.errorPart)) << c.name << ": " << error;
    }
}

TEST_F (OrboFrameTest, stateBytesAreReadWithinTheirLengthAndAsUtf8Only)
{
    // The magic number, the stated length and then exactly the bytes given, nothing after them.
    const auto state = [] (const std::string& bytes, size_t statedLength)
    {
        // Sized to the header plus the given bytes, with no terminating zero, so reading on past
        // the end would leave the buffer.
        std::vector<char> data (8 + bytes.size());
        // Both header words are little-endian on every platform, the magic number first and the
        // length second.
        const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian ((juce::uint32)0x21324356),
                                       juce::ByteOrder::swapIfBigEndian ((juce::uint32)statedLength)};
        std::memcpy (data.data(), header, 8);
        std::memcpy (data.data() + 8, bytes.data(), bytes.size());
        return data;
    };

    struct Case
    {
        const char* name;
        // A std::string and not a char pointer, because one case contains a zero byte in the
        // middle.
        std::string bytes;
        int lengthChange; // stated length minus the number of bytes
        const char* errorPart; // empty: read
    };

    const std::string element = "<Testprod guiw=\"1234\"/>";
    const Case cases[] = {
        {"exact", element, 0, ""},
        {"lengthBeyondTheData", element, 1000, ""},
        {"zeroEndsTheText", element + std::string ("\0\xc3\xff", 3), 0, ""},
        {"incompleteLeadByteAtTheEnd", element + "\xc3", 0, "UTF-8"},
        {"incompleteLeadByteBeyondTheLength", element + "\xc3", -1, ""},
        {"latin1Text", "<Testprod name=\"caf\xe9\"/>", 0, "UTF-8"},
        {"surrogate", "<Testprod name=\"\xed\xa0\x80\"/>", 0, "UTF-8"},
        {"lengthCutsTheText", element, -3, "line 1"},
    };

    for (const auto& c : cases)
    {
        // Added as signed numbers first, because the change may be negative: 23 - 3 = 20.
        const auto data = state (c.bytes, (size_t) ((int)c.bytes.size() + c.lengthChange));
        juce::String error;
        const auto read = AudioProcessorLight::parseStateData (data.data(), (int)data.size(), &error);

        if (juce::String (c.errorPart).isEmpty())
        {
            ASSERT_NE (read, nullptr) << c.name << ": " << error;
            EXPECT_EQ (read->getIntAttribute ("guiw"), 1234) << c.name;
        }
        else
        {
            EXPECT_EQ (read, nullptr) << c.name;
            EXPECT_TRUE (error.contains (c.errorPart)) << c.name << ": " << error;
        }

        // The same bytes also go through the frame, accepted or not. Nothing is compared here; the
        // call just has to return.
        frame->setStateInformation (data.data(), (int)data.size());
    }
}

TEST_F (OrboFrameTest, ownBinaryFormOfAValidStateIsRead)
{
    const auto data = binaryState ("<Testprod guiw=\"1234\" content=\"from text\"/>");
    frame->setStateInformation (data.getData(), (int)data.getSize());
    EXPECT_EQ (frame->getEditorWidth(), 1234);
    EXPECT_EQ (product->content, "from text");
}

// The number of slots is fixed, so the host sees the same list and ids whether or not a product
// uses them. A slot without a parameter shows "--" and takes on name, text and default once one is
// added.
TEST_F (OrboFrameTest, sixtyFourSlotsWithDistinctIdsReadPlaceholdersUntilBound)
{
    const auto& hostParameters = frame->getParameters();
    ASSERT_EQ (hostParameters.size(), AudioProcessorLight::numHostSlots);

    juce::StringArray ids;
    for (int i = 0; i < hostParameters.size(); ++i)
    {
        auto* slot = dynamic_cast<juce::HostedAudioProcessorParameter*> (hostParameters[i]);
        ASSERT_NE (slot, nullptr);
        // Duplicates are not added, so reaching 64 entries proves that the ids are distinct.
        ids.addIfNotAlreadyThere (slot->getParameterID());
        EXPECT_EQ (slot->getName (100), "--");
    }
    EXPECT_EQ (ids.size(), 64);
    EXPECT_EQ (ids[0], "parameter-0");
    EXPECT_EQ (ids[63], "parameter-63");

    // Slots speak in the range 0 to 1, parameters in their own. On 0 to 10 the default 5 reads as
    // 0.5, and a slot value of 0.75 sets 7.5.
    auto& gain = product->addHostParameter ("gain", 0.0, 10.0, 5.0);
    gain.setValue (2.0);
    auto* slot0 = frame->getHostSlot (0);
    EXPECT_EQ (slot0->getName (100), gain.getDisplayName());
    EXPECT_EQ (slot0->getText (slot0->getValue(), 100), gain.getText());
    EXPECT_FLOAT_EQ (slot0->getDefaultValue(), 0.5f);
    EXPECT_EQ (frame->getHostSlot (1)->getName (100), "--");

    slot0->setValue (0.75f);
    EXPECT_DOUBLE_EQ (gain.getValue(), 7.5);
    EXPECT_FLOAT_EQ (slot0->getValue(), 0.75f);

    EXPECT_TRUE (slot0->isAutomatable());
    // The slot asks its parameter each time, so turning it read-only takes effect at once, without
    // binding it again.
    gain.setReadOnly (true);
    EXPECT_FALSE (slot0->isAutomatable());
    EXPECT_FALSE (frame->isHostAutomatable (0));
}

TEST_F (OrboFrameTest, projectQueriesAnswerFromTheHostList)
{
    // On -10 to 10 the value 5 becomes (5 + 10) / 20 = 0.75 and the default 0 becomes 0.5.
    // Backwards, 0.25 gives -10 + 0.25 * 20 = -5.
    auto& level = product->addHostParameter ("level", -10.0, 10.0, 0.0);
    level.setValue (5.0);

    EXPECT_EQ (frame->getNumPluginParameters(), 1);
    EXPECT_EQ (frame->getPluginParameterName (0), level.getDisplayName());
    EXPECT_FLOAT_EQ (frame->getPluginParameterValue (0), 0.75f);
    EXPECT_EQ (frame->getPluginParameterText (0), level.getText());
    EXPECT_FLOAT_EQ (frame->getPluginParameterDefaultValue (0), 0.5f);

    frame->setPluginParameterValue (0, 0.25f);
    EXPECT_DOUBLE_EQ (level.getValue(), -5.0);
}

TEST_F (OrboFrameTest, addingOrReplacingASlotsParameterUpdatesTheHostDisplay)
{
    HostDisplayCount host;
    // The qualified name picks the processor's own listener list, the one a host registers with.
    frame->juce::AudioProcessor::addListener (&host);

    auto& first = product->addHostParameter ("first", 0.0, 1.0, 0.0);
    // Messages are pumped before each count is read, so that updates delivered through the message
    // loop have arrived.
    pumpMessages();
    EXPECT_EQ (host.count, 1);

    // A local that the slot will point to, so the slot must be given another parameter before this
    // scope ends.
    SimpleParameter replacement ("replacement", 0.0, 1.0, 0.0);
    frame->getPluginParameters().setParameter (0, &replacement, false);
    pumpMessages();
    EXPECT_EQ (host.count, 2);
    EXPECT_EQ (frame->getHostSlot (0)->getName (100), replacement.getDisplayName());

    // The slot's own parameter goes back, as a host-automation binding does when it ends.
    frame->getPluginParameters().setParameter (0, &first, false);
    pumpMessages();
    EXPECT_EQ (host.count, 3);

    frame->juce::AudioProcessor::removeListener (&host);
}

TEST_F (OrboFrameTest, sendParameterChangeNotifiesTheHostThroughTheSlot)
{
    product->addHostParameter ("gain", 0.0, 1.0, 0.0);
    SlotValueListener hostSide;
    frame->getHostSlot (0)->addListener (&hostSide);

    // Unlike a plain setValue from the host, as in the bypass test, this call must reach the
    // slot's listeners.
    frame->sendParameterChange (0, 0.3f);
    EXPECT_EQ (hostSide.count, 1);
    EXPECT_FLOAT_EQ (hostSide.last, 0.3f);

    frame->getHostSlot (0)->removeListener (&hostSide);
}

TEST_F (OrboFrameTest, clearAllClearsProductAndHistory)
{
    product->content = "something";
    // Fills the undo history first, since an empty one would prove nothing.
    product->getHelpDelay().setValue (1.0, &frame->getHistory(), "change");
    ChangeCounter changes (*frame);

    EXPECT_TRUE (frame->clearAll());
    EXPECT_EQ (product->content, "");
    EXPECT_FALSE (frame->getHistory().canUndo());
    // The clearing flag holds only during the call and must be down again when it returns.
    EXPECT_FALSE (frame->isClearing());
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (OrboFrameTest, frameSwitchesAndServicesExistFromConstruction)
{
    EXPECT_TRUE (frame->getPower().isOn());
    EXPECT_EQ (frame->getPower().getIconName(), "power");
    EXPECT_FALSE (frame->getShowHelp().isOn());
    EXPECT_EQ (frame->getShowHelp().getIconName(), "help");
    EXPECT_EQ (frame->getContextEditorManager().getCurrentScene(), &frame->getFrameScene());
    EXPECT_EQ (frame->getChannelCount(), 2);
    EXPECT_TRUE (frame->showsUndoButtons());
    EXPECT_GT (AudioFormatManagerEx::getInstance()->getNumKnownFormats(), 0);

    frame->requestAboutOverlay (true);
    EXPECT_TRUE (frame->isAboutOverlayRequested());
    frame->requestAboutOverlay (false);
    EXPECT_FALSE (frame->isAboutOverlayRequested());
}

TEST_F (OrboFrameTest, editorIsTheEditorFrame)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (frame->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<OrboFrameGUI*> (editor.get()), nullptr);
    // The editor has to be gone before the processor it belongs to, which the fixture destroys at
    // teardown.
    editor.reset();
}

TEST_F (OrboFrameTest, attachingAnotherProductDeletesTheFirst)
{
    // A weak reference turns null when its object is deleted, so the deletion can be checked
    // without touching freed memory.
    juce::WeakReference<Product> first (product);
    auto* second = new TestProduct (*frame);
    EXPECT_EQ (first.get(), nullptr);
    EXPECT_EQ (frame->getProduct(), second);
}

TEST (StateData, treesWithTextBeforeNestedElementsAreWrittenAndReadBack)
{
    // JUCE's one-line writer crashes on text followed by an element that has children.
    const char* documents[] = {
        "<Testprod>t<b><c/></b></Testprod>",
        "<Testprod><a>x<b y=\"1\"><c>z</c><d/></b>w</a></Testprod>",
        "<Testprod guiw=\"10\" name=\"a&amp;b&#10;c\"/>",
    };

    for (const auto* text : documents)
    {
        const auto original = juce::parseXML (juce::String (text));
        ASSERT_NE (original, nullptr) << text;

        juce::MemoryBlock data;
        AudioProcessorLight::writeStateData (*original, data);
        juce::String error;
        const auto read = AudioProcessorLight::parseStateData (data.getData(), (int)data.getSize(), &error);

        ASSERT_NE (read, nullptr) << text << ": " << error;
        // Passing false makes the order of attributes count too, so the tree must return exactly
        // as it was.
        EXPECT_TRUE (read->isEquivalentTo (original.get(), false)) << text << " read as " << read->toString();
    }
}
