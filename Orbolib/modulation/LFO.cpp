/*
 * Renders a table-shaped oscillation whose phase comes from the song position, so it keeps step
 * with the host. The LFO turns tempo and freq into a cycle length in quarter notes; a renderer
 * combines that with the phase offset and the shape's table and fills the mono or the per-voice
 * buffer. The table is read at control points about 1 ms apart, with straight ramps between them.
 * prepare() has to supply the sample rate first: until then a renderer holds its last value.
 */
#include "LFO.h"
#include "LFOGUI.h"
#include "LFOInlineGUI.h"
#include "NodeDeleteMenu.h"

#include "Orbolib/core/HistorySource.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ParameterOption.h"

#include <cmath>

namespace
{
// Brings a phase into the range from 0 up to, but not including, 1: -0.25 becomes 0.75, and a
// non-finite phase becomes 0.
float wrapUnit (float p) noexcept
{
    p -= std::floor (p);
    // Rounding can leave exactly 1.
    return p >= 1.0f || !std::isfinite (p) ? 0.0f : p;
}

// Interpolates between neighbouring steps and stretches 0..1 to -1..1. The table is a ring: at
// 511.5 the result mixes steps 511 and 0.
float readTable (const double* table, float a) noexcept
{
    constexpr int e = LFO::tableSize;
    a -= (float)e * std::floor (a / (float)e);
    if (!std::isfinite (a))
        a = 0.0f;

    auto i = (int)a;
    const float f = a - (float)i;
    i = juce::jlimit (0, e - 1, i);
    const int j = i + 1 == e ? 0 : i + 1;
    return 2.0f * ((1.0f - f) * (float)table[i] + f * (float)table[j]) - 1.0f;
}
} // namespace

//==============================================================================
LFOPolyClient::LFOPolyClient (LFO& l, bool voice)
    : lfo (l)
    , forVoice (voice)
{
    if (forVoice)
        lfo.retainForAudio();
}

LFOPolyClient::~LFOPolyClient()
{
    if (forVoice)
        lfo.releaseFromAudio();
}

void LFOPolyClient::start()
{
    phaseAtControlPoint = lfo.getPhaseValue();
    // Zero makes the next sample a control point, so a ramp left from earlier is dropped.
    sampleCounter = 0;
}

bool LFOPolyClient::render (int n, int start, const juce::AudioPlayHead::PositionInfo* position)
{
    if (n <= 0 || start < 0)
        return false;

    auto& target = forVoice ? lfo.polyBuffer : lfo.buffer;
    if (start + n > target.size)
        target.ensure (start + n);

    // Without a position both stay 0, and the output rests at the shape's value for the phase
    // offset.
    double ppq = 0.0, bpm = 0.0;
    if (position != nullptr)
    {
        ppq = position->getPpqPosition().orFallback (0.0);
        bpm = position->getBpm().orFallback (0.0);
    }

    // Sample start lies start samples after the block's position.
    const double rate = lfo.getSampleRate();
    // At 120 bpm and 44100 Hz, a start of 4410 adds 0.2 quarters.
    if (rate > 0.0 && std::isfinite (bpm) && std::isfinite (ppq))
        ppq += (double)start * bpm / (60.0 * rate);

    renderInto (target.data + start, n, ppq, bpm);

    // An LFO never runs out; the flag still describes the voice rendered last.
    if (forVoice)
        lfo.setEnded (false);

    return false;
}

void LFOPolyClient::renderInto (double* out, int n, double ppq, double bpm) noexcept
{
    const double rate = lfo.getSampleRate();
    if (rate <= 0.0)
    {
        // Not prepared: the last value holds.
        std::fill (out, out + n, (double)value);
        return;
    }

    if (!std::isfinite (ppq))
        ppq = 0.0;
    if (!std::isfinite (bpm) || bpm < 0.0)
        bpm = 0.0;

    const auto& tableArray = lfo.getShape().getTable();
    if (tableArray.size() < LFO::tableSize)
    {
        std::fill (out, out + n, (double)value);
        return;
    }

    const double* table = tableArray.getRawDataPointer();
    constexpr auto e = (float)LFO::tableSize;
    const int c = lfo.getControlInterval();
    const auto g = (float)lfo.getCycleQuarters();
    const auto quartersPerSample = (float)(bpm / (rate * 60.0));
    const float s = quartersPerSample / g;
    // The table steps covered in one control interval. With a one-quarter cycle at 120 bpm and
    // 48000 Hz, s is 1/24000 and c is 48, so o is about 1.02.
    const float o = s * (float)c * e;
    // Taken afresh from the song position in each call, so errors from adding s don't build up
    // over blocks. A negative position gives a negative remainder, which wrapUnit() brings into
    // range.
    float p = std::fmod ((float)ppq, g) / g + lfo.getPhaseValue();

    // Counter, value and slope carry over from the last call, so a ramp cut by the end of a block
    // goes on in the next.
    int k = sampleCounter;
    float t = value;
    float d = increment;

    for (int i = 0; i < n; ++i)
    {
        k %= c;
        if (k == 0)
        {
            p = wrapUnit (p);
            phaseAtControlPoint = p;
            const float a = p * e;
            t = readTable (table, a);
            // The ramp aims at the value one interval ahead, so the next control point meets it
            // without a step while tempo and phase hold.
            const float t2 = readTable (table, a + o);
            d = (t2 - t) / (float)c;
        }

        out[i] = (double)t;
        t += d;
        ++k;
        p += s;
    }

    sampleCounter = k;
    value = t;
    increment = d;
}

//==============================================================================
LFO::LFO()
    : phase (nullptr, {})
{
    polyphonic = true;
    voiceCapable = true;
    setName ("LFO");

    // The values are cycles per quarter note: "1/4" is 1.0, one cycle per quarter, and "1" is
    // 0.25, one cycle in four quarters.
    static const struct
    {
        const char* label;
        double value;
    } options[] = {{"64", 0.00390625}, {"32", 0.0078125}, {"16", 0.015625}, {"8", 0.03125}, {"4", 0.0625},
                   {"2", 0.125},       {"1", 0.25},       {"1/2", 0.5},     {"1/4", 1.0},   {"1/8", 2.0},
                   {"1/16", 4.0},      {"1/32", 8.0},     {"1/64", 16.0}};

    for (const auto& option : options)
        tempo.addOption (new ParameterOption (option.label, juce::String(), option.value));

    tempo.setIconName ("tempo");
    phase.setIconName ("phase");
    loop.addMarker (&phase);

    freq.setRecalculator (this);
    freq.setTextConverter (this);

    shape.setMode (VeloMap::drawMode);
    {
        auto& map = shape.getDrawableMap();
        const juce::ScopedLock sl (map.lock);
        // The default shape is one sine cycle within 0..1: step 0 is 0.5 and step 128 is 1, which
        // readTable() turns into 0 and 1.
        map.steps.clearQuick();
        for (int i = 0; i < tableSize; ++i)
            map.steps.add (
                0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * (double)(float)i / tableSize));
    }
    shape.refresh();
    shape.getLoop().addLoopListener (this);
}

LFO::~LFO()
{
    shape.getLoop().removeLoopListener (this);
    // phase is declared after loop and so destroyed before it; it has to leave the loop here.
    loop.removeMarker (&phase, false);
}

double LFO::getCycleQuarters() const
{
    auto t = tempo.getValue();
    if (!std::isfinite (t))
        t = 1.0;

    // A tempo of 2 with freq at 0 gives 0.5 quarters. The clamp keeps the divisor above zero, and
    // the result too, by which renderInto() divides.
    return 1.0 / juce::jlimit (minTempo, maxTempo, t) * periodFactor;
}

float LFO::getPhaseValue() const
{
    return (float)phase.getValueWithin (0.0, 1.0, 0.0);
}

void LFO::prepare (int blockSize, double rate)
{
    sampleRate = rate;
    ModulationSource::prepare (blockSize, rate);
    // One millisecond: 48 samples at 48000 Hz, and at least one sample at very low rates.
    controlInterval = juce::jmax (1, (int)(rate * 0.001));
    recalculate (freq);
}

void LFO::recalculate (Parameter&)
{
    auto f = freq.getValue();
    if (!std::isfinite (f))
        f = 0.0;

    // freq is a power of ten: 1 makes the cycle ten times shorter, -1 ten times longer.
    periodFactor = 1.0 / std::pow (10.0, juce::jlimit (-1.0, 1.0, f));
}

juce::String LFO::valueToText (Parameter& p)
{
    return "x" + juce::String (std::pow (10.0, p.getValue()));
}

void LFO::processBlock (int n, double ppq, double bpm)
{
    if (!getMonoConnections().isEmpty() && n > 0)
    {
        if (n > buffer.size)
            buffer.ensure (n);

        monoRenderer.renderInto (buffer.data, n, ppq, bpm);

        // After a render, getValue() is the ramp's value just past the block's last sample.
        const auto& constants = getVoiceConstantConnections();
        for (int i = constants.size(); --i >= 0;)
            constants.getUnchecked (i)->value = monoRenderer.getValue();
    }

    processConnections (n);
}

juce::Component* LFO::createEditor()
{
    auto* editor = new LFOGUI (*this);
    editor->setSize (200, 200);
    return editor;
}

juce::Component* LFO::createComponent()
{
    return new LFOInlineGUI (*this);
}

void LFO::nodeClicked (AutomationNode* node, const juce::MouseEvent& event)
{
    if (node == nullptr || !event.mods.isPopupMenu())
        return;

    auto menu = NodeDeleteMenu::build (*node);
    NodeDeleteMenu::apply (shape.getLoop(), runNodeMenu (menu), findHistory (event.eventComponent));
}

juce::Array<ModulationConnection*> LFO::getInnerConnections()
{
    auto result = freq.getConnections();
    result.addArray (tempo.getConnections());
    result.addArray (phase.getConnections());
    return result;
}

ModulationConnection* LFO::createConnection (ModulationTarget* target, int targetIndex)
{
    return new ModulationConnection (this, target, targetIndex);
}

void LFO::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    ModulationSource::writeXml (element, xmlFlags);
    // readXml() takes the first child element for the shape, so the shape goes in before the
    // parameters.
    element->addChildElement (shape.createXml (xmlFlags).release());
    freq.addToParentXml (*element, xmlFlags);
    tempo.addToParentXml (*element, xmlFlags);
    phase.addToParentXml (*element, xmlFlags);
}

void LFO::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    ModulationSource::readXml (element, xmlFlags, um);
    if (auto* first = element->getFirstChildElement())
        shape.readXml (first, xmlFlags, um);

    freq.restoreFromParentXml (*element, xmlFlags, um);
    tempo.restoreFromParentXml (*element, xmlFlags, um);
    phase.restoreFromParentXml (*element, xmlFlags, um);
    shape.refresh();
    // periodFactor isn't stored; it has to be derived again from the restored freq.
    recalculate (freq);
}

//==============================================================================
LFOList::LFOList (juce::ChangeBroadcaster* listOwner)
    : OwnedModulationSourceList (listOwner)
{
    setName ("lfos");
    setListName ("lfos");
}

ModulationSource* LFOList::createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um)
{
    if (element == nullptr || !element->hasTagName (LFO::getXmlClassName().toLowerCase()))
        return nullptr;

    return OwnedModulationSourceList::createSourceFromXml (element, um);
}

void LFOList::processBlock (int n, double ppq, double bpm)
{
    const auto& lfos = getTypedItems();
    for (int i = lfos.size(); --i >= 0;)
        if (auto* lfo = dynamic_cast<LFO*> (lfos.getUnchecked (i)))
            lfo->processBlock (n, ppq, bpm);
}

void LFOList::setProcessingLock (juce::CriticalSection* lock)
{
    // Kept for LFOs that join later, which get it in addItem().
    processingLock = lock;

    for (auto* source : getTypedItems())
        if (auto* lfo = dynamic_cast<LFO*> (source))
            lfo->getShape().setCallbackLock (lock);
}

void LFOList::addItem (ListItem* item, int index)
{
    // Before it joins: audio reads the shape's table from the first block it renders the LFO.
    if (auto* lfo = dynamic_cast<LFO*> (item))
        lfo->getShape().setCallbackLock (processingLock);

    OwnedModulationSourceList::addItem (item, index);
}
