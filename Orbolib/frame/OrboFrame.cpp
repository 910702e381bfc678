/*
 * Connects the host's calls to one exchangeable product and keeps the state that belongs to the
 * frame itself: power, help switch, editor size, key mappings and history. Most host calls test
 * for a product first, since the frame also works without one. State travels through
 * createStateXml and setStateFromXml, which must agree on attribute names and on the key mappings
 * being the first child. Changes reach listeners, the editor among them, through change messages.
 */
#include "OrboFrame.h"
#include "OrboFrameGUI.h"
#include "PitchTables.h"
#include "Product.h"
#include "ScopedMessageThreadLock.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"

namespace
{
struct ConfigurationEntry
{
    int inputs = 0;
    int outputs = 0;
};

// Turns "2_32__2_2__2_8__2_16" into "2_32;2_2;2_8;2_16" and then into the pairs (2, 32), (2, 2),
// (2, 8) and (2, 16). A missing number reads as an empty string and so becomes 0.
juce::Array<ConfigurationEntry> parseConfiguration (const juce::String& configuration)
{
    juce::Array<ConfigurationEntry> entries;

    for (const auto& entry : juce::StringArray::fromTokens (configuration.replace ("__", ";"), ";", {}))
    {
        const auto numbers = juce::StringArray::fromTokens (entry, "_", {});
        entries.add ({numbers[0].getIntValue(), numbers[1].getIntValue()});
    }

    return entries;
}
} // namespace

juce::AudioProcessor::BusesProperties
OrboFrame::createBusesFromConfiguration (const juce::String& configuration)
{
    // juce::Array returns a default entry for an index out of range, so an empty configuration
    // yields 0 and 0 and no buses.
    const auto first = parseConfiguration (configuration)[0];
    juce::AudioProcessor::BusesProperties buses;

    for (int k = 1; k <= first.inputs / 2; ++k)
        buses = buses.withInput ("input" + juce::String (k), juce::AudioChannelSet::stereo(), k == 1);

    // Two channels make one bus: 32 outputs give "output1" to "output16", of which only "output1"
    // starts active. An odd channel is dropped by the integer division.
    for (int k = 1; k <= first.outputs / 2; ++k)
        buses = buses.withOutput ("output" + juce::String (k), juce::AudioChannelSet::stereo(), k == 1);

    return buses;
}

OrboFrame::OrboFrame()
    : AudioProcessorLight (createBusesFromConfiguration (busConfiguration))
{
    // The history keeps using the callback lock, so the lock is declared before it and outlives
    // it.
    history = std::make_unique<OrboHistory> (&callbackLock);

    power.setIconName ("power");
    showHelp.setIconName ("help");
    power.setHelpText (Product::translateText (Product::getFrameTextSection(), juce::String (14)));

    contextEditors.setCurrentScene (&frameScene);
    channelCount = 2;

    // The format manager is shared, so the basic formats are registered only while it knows none;
    // a second frame finds them there.
    if (auto* formats = AudioFormatManagerEx::getInstance(); formats->getNumKnownFormats() == 0)
        formats->registerBasicFormats();

    setApplicationCommandManagerToWatch (this);
    // Registered before any state restore, so that restored key mappings are not reset later.
    OrboFrameGUI::registerCommands (*this);
    fillPitchTables();

    fullScreen = false;
    editorWidth = 900;
    editorHeight = 556;
    history->clearHistory();

    bypassSlot = std::make_unique<BypassParameterSlot> (power);
}

OrboFrame::~OrboFrame()
{
    holdMessageThreadUntilDestroyed();
    // The host list holds parameters its adders own (the product among them): it is emptied
    // before the product goes, so that emptying it never reaches a deleted parameter.
    getPluginParameters().clear();
    product.reset();
    masterReference.clear();
    bypassSlot.reset();
    history.reset();
    setApplicationCommandManagerToWatch (nullptr);
}

//==============================================================================
const juce::String OrboFrame::getName() const
{
    if (product != nullptr)
        return product->getProductName();

    return AudioProcessorLight::getName();
}

void OrboFrame::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Taken before the product is tested, so that the test and the call both happen under it.
    const ScopedMessageThreadLock messageThread;
    if (product != nullptr)
        product->prepareToPlay (sampleRate, samplesPerBlock);
}

void OrboFrame::releaseResources()
{
    const ScopedMessageThreadLock messageThread;
    if (product != nullptr)
        product->releaseResources();
}

juce::AudioProcessorEditor* OrboFrame::createEditor()
{
    return new OrboFrameGUI (*this);
}

const juce::String OrboFrame::getProgramName (int)
{
    return getName();
}

bool OrboFrame::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the first bus in each direction counts. 2 in and 8 out is accepted, 2 in and 6 out is
    // refused, and a missing bus counts as 0 channels, which matches no entry.
    const auto inputs = layouts.inputBuses.isEmpty() ? 0 : layouts.inputBuses.getReference (0).size();
    const auto outputs = layouts.outputBuses.isEmpty() ? 0 : layouts.outputBuses.getReference (0).size();
    const auto entries = parseConfiguration (busConfiguration);

    for (int i = entries.size(); --i >= 0;)
        if (entries[i].inputs == inputs && entries[i].outputs == outputs)
            return true;

    return false;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> OrboFrame::createStateXml()
{
    if (product == nullptr)
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (product->getProductName());

    // The mappings have to be added before any other child, because setStateFromXml takes the
    // first child element for them. release hands the element to its new parent.
    if (auto mappings = getKeyMappings()->createXml (true))
        element->addChildElement (mappings.release());

    element->setAttribute ("instanceid", getId().toString());
    element->setAttribute ("guiw", editorWidth);
    element->setAttribute ("guih", editorHeight);
    element->setAttribute ("bypassed", isBypassed() ? 1 : 0);
    showHelp.addToParentXml (*element, XmlFlags::fullState);
    product->getHelpDelay().addToParentXml (*element, XmlFlags::fullState);
    element->setAttribute ("version", product->getVersion());

    // A product with a preset list leaves the parameters to that list; otherwise the host
    // parameter list writes them directly.
    if (auto* list = product->getPresetList())
        list->addToXml (element.get(), XmlFlags::fullState);
    else
        getPluginParameters().writeToXml (*element, XmlFlags::fullState);

    product->writeXml (element.get(), XmlFlags::fullState);
    return element;
}

void OrboFrame::setStateFromXml (const juce::XmlElement& element)
{
    if (product == nullptr)
        return;

    // Sizes from a state are never trusted: an editor side outside what a window can be is clamped.
    if (element.hasAttribute ("guiw"))
        editorWidth = juce::jlimit (1, maxEditorSize, element.getIntAttribute ("guiw", editorWidth));
    if (element.hasAttribute ("guih"))
        editorHeight = juce::jlimit (1, maxEditorSize, element.getIntAttribute ("guih", editorHeight));

    showHelp.restoreFromParentXml (element, XmlFlags::fullState, nullptr);
    product->getHelpDelay().restoreFromParentXml (element, XmlFlags::fullState, nullptr);

    // A state without the attribute keeps the present setting. Power is the inverse of bypassed,
    // so a bypassed state sets it to 0.
    const auto bypassed = element.getBoolAttribute ("bypassed", isBypassed());
    if (bypassed != isBypassed())
    {
        power.setValue (bypassed ? 0.0 : 1.0);
        sendChangeMessage();
    }

    setId (juce::Uuid (element.getStringAttribute ("instanceid", getId().toString())));

    // Processing stays suspended while mappings and parameters are replaced. An early return added
    // before the matching call below would leave the frame suspended.
    suspendProcessing (true);

    if (auto* first = element.getFirstChildElement())
        getKeyMappings()->restoreFromXml (*first);

    if (auto* list = product->getPresetList())
    {
        list->loadFromXml (&element, XmlFlags::fullState, nullptr);
    }
    else
    {
        getPluginParameters().restoreFromXml (element, XmlFlags::fullState, nullptr);
        product->readXml (&element, XmlFlags::fullState, nullptr);
    }

    suspendProcessing (false);

    // Earlier undo steps describe values the restored state has just replaced.
    history->clearHistory();
    sendChangeMessage();
}

//==============================================================================
juce::StringArray OrboFrame::getMenuBarNames()
{
    return getCommandCategories();
}

juce::PopupMenu OrboFrame::getMenuForIndex (int, const juce::String& menuName)
{
    juce::PopupMenu menu;
    for (auto commandId : getCommandsInCategory (menuName))
        menu.addCommandItem (this, commandId);

    return menu;
}

//==============================================================================
void OrboFrame::setBypassed (bool bypassed)
{
    // Power on means not bypassed, so differing flags mean the wish is already met: power on
    // (true) and bypassed false returns here, without a change message.
    if (power.isOn() != bypassed)
        return;

    power.setValue (bypassed ? 0.0 : 1.0);
    sendChangeMessage();
}

void OrboFrame::setProduct (Product* newProduct)
{
    // Without this test, storing the attached product again would delete it through `old` while
    // the frame still points at it.
    if (newProduct == product.get())
        return;

    // The old product goes after the new one is stored, so nothing finds a dying product here.
    std::unique_ptr<Product> old (product.release());
    product.reset (newProduct);
    old.reset();
}

bool OrboFrame::clearAll()
{
    // The flag covers the product's clearing and the history's, so code running meanwhile can ask
    // isClearing. Without a product the history is still cleared and the result is true.
    clearing = true;
    sendChangeMessage();

    if (product != nullptr)
        product->clearAll();

    history->clearHistory();
    clearing = false;
    sendChangeMessage();
    return true;
}

void OrboFrame::requestAboutOverlay (bool show)
{
    // Any text that is not empty counts as a request; listeners read it through
    // isAboutOverlayRequested.
    aboutRequest = show ? "_" : "";
    sendChangeMessage();
}

void OrboFrame::sendParameterChange (int index, float newValue)
{
    // An index without a host slot is ignored.
    if (auto* slot = getHostSlot (index))
        slot->sendValueChangedMessageToListeners (newValue);
}

void OrboFrame::setEditorSize (int width, int height)
{
    // A side of 0 becomes 1 and a side of 20000 becomes 16384, the same limits a restored state
    // gets.
    editorWidth = juce::jlimit (1, maxEditorSize, width);
    editorHeight = juce::jlimit (1, maxEditorSize, height);
}
