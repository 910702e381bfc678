/*
 * Processes stereo frames through a character stage, a five band equaliser and a compressor, with
 * optional saturation before, between and after them. processingRateChanged prepares the bands,
 * the compressor and the work buffers; processStereoFrames then reads the parameters block by
 * block. All live strips share one registry, whose lock keeps their blocks apart and guards the
 * ids by which one strip references another. Styles from a JSON file reach recalculate through an
 * atomic pointer, so the audio thread can apply one without reading a file. A timer carries the
 * compressor's reduction to the meter parameter.
 */
#include "CompStrip.h"
#include "MultiFXChainElemtentManager.h"
#include "NoiseGenerator.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Every live strip, in construction order, with its own re-entrant lock. The audio thread takes
// the lock inside the element's oversampler locks; the message thread holds it only while it
// reads or changes the list, so it never waits for a lock the audio thread could hold.
struct StripRegistry
{
    juce::CriticalSection lock;
    juce::Array<CompStrip*> strips;
};

StripRegistry& getRegistry()
{
    // Built on first use, so the first strip finds it whenever it is made.
    static StripRegistry registry;
    return registry;
}

// Marks a number the file does not give. Zero could not serve, since it is a valid setting.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Accepts JSON numbers alone. A quoted "-20", a true or an absent key gives NaN, and applyStyle
// then leaves that parameter alone.
double styleNumber (const juce::var& entry, const char* key)
{
    const auto& v = entry[key];
    if (!(v.isInt() || v.isInt64() || v.isDouble()))
        return notANumber;

    const auto d = static_cast<double> (v);
    return std::isfinite (d) ? d : notANumber;
}

// A stored id is taken only as the 32 hexadecimal digits it is written as.
juce::Uuid parseId (const juce::String& text, const juce::Uuid& fallback)
{
    // An absent attribute fails this test too, so a preset without ids leaves the strip's present
    // ones in place.
    if (text.length() != 32 || !text.containsOnly ("0123456789abcdefABCDEF"))
        return fallback;

    return juce::Uuid (text);
}

void addSwitchOptions (SimpleParameter& p, const char* off, const char* on)
{
    p.addOption (new ParameterOption (off, juce::String(), 0.0));
    p.addOption (new ParameterOption (on, juce::String(), 1.0));
}

// Sets no size itself: both buffers must already hold n frames, so callers size the work buffer
// first.
void copyFrames (const SSE2Buffer& from, SSE2Buffer& to, int n) noexcept
{
    std::copy (from.getData(), from.getData() + n, to.getData());
}
} // namespace

//==============================================================================

CompStrip::Factory* CompStrip::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("dynamic");
}

//==============================================================================
void CompStrip::Band::setFrequencyIcon (const juce::String& icon)
{
    frequencyIcon = icon;
    updateIconNames();
}

void CompStrip::Band::updateIconNames()
{
    // The base class chooses its icons first, then the wanted one is put over its choice.
    EQBand::updateIconNames();

    // Checked first: every recalculation comes here, and an icon change sends a message.
    if (frequencyIcon.isNotEmpty() && frequency.getIconName() != frequencyIcon)
        frequency.setIconName (frequencyIcon);
}

//==============================================================================
juce::File CompStrip::getStylesFile()
{
    return getCommonDataFolder().getChildFile ("KA-V-E-L").getChildFile ("styles.json");
}

std::unique_ptr<CompStrip::StyleList> CompStrip::loadStripStyles()
{
    // Returned empty on each failure below, so callers get a list and never null.
    auto list = std::make_unique<StyleList>();

    const auto file = getStylesFile();
    if (!file.existsAsFile())
        return list;

    juce::var document;
    if (GuardedReader::parseJson (file, document).failed())
        return list;

    const auto* entries = document.getArray();
    if (entries == nullptr)
        return list;

    // "style" can select no more than its range holds, so a huge file cannot grow the options.
    const int count = std::min (entries->size(), maxStyles);
    list->styles.reserve ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = entries->getReference (i);
        const auto& name = entry["name"];
        // An entry without a name still takes its place. The value of "style" is an index, and
        // leaving an entry out would shift all later styles by one.
        list->styles.push_back ({name.isVoid() ? juce::String() : name.toString(),
                                 styleNumber (entry, "noise"), styleNumber (entry, "odd"),
                                 styleNumber (entry, "even")});
    }

    return list;
}

//==============================================================================
CompStrip::CompStrip()
    : MultiFXChainElement (6)
{
    // One row for each band. The range of "hs" starts and ends at 12000, so its frequency cannot
    // move, and the parameter list below offers its gain alone.
    struct BandSetup
    {
        Band& band;
        const char* name;
        int type;
        double low, high, frequency, width;
        bool highPassIcon;
    };
    const BandSetup setups[] = {
        {scBand, "sc", 5, 20.0, 320.0, 0.0, 0.1333, true},  {hp, "hp", 5, 20.0, 320.0, 0.0, 0.1333, true},
        {ls, "ls", 1, 40.0, 520.0, 0.5, 0.001, false},      {pk1, "pk1", 0, 80.0, 2200.0, 0.5, 0.25, false},
        {pk2, "pk2", 0, 1200.0, 15000.0, 0.5, 0.25, false}, {hs, "hs", 2, 12000.0, 12000.0, 0.0, 0.5, false},
    };
    for (const auto& s : setups)
    {
        s.band.setName (s.name);
        s.band.setBandType (s.type);
        s.band.setFrequencyRange (s.low, s.high);
        s.band.setFrequency (s.frequency);
        s.band.setWidth (s.width);
        if (s.highPassIcon)
            s.band.setFrequencyIcon ("hp");

        // The strip runs the bands inside its own block, under its own locks.
        s.band.setCoefficientLock (realtimeOverSampler.getLock());
    }
    scBand.setPrefix ("sc-hp");
    hp.getFrequency().setDefault (0.0);

    noise = std::make_unique<DBParameter> ("noise", -200.0, 0.0, -96.0);
    even = std::make_unique<DBParameter> ("even", -200.0, 36.0, -200.0);
    odd = std::make_unique<DBParameter> ("odd", -200.0, 36.0, 25.0);

    bypass = std::make_unique<SimpleParameter> ("---KIVA-bypass---", 0.0, 1.0, 1.0);
    addSwitchOptions (*bypass, "bypassed", "enabled");
    compressorState = std::make_unique<SimpleParameter> ("compressor-state", 0.0, 1.0, 0.0);
    addSwitchOptions (*compressorState, "bypassed", "enabled");
    compressorState->setIconName ("power");
    eqState = std::make_unique<SimpleParameter> ("eq-state", 0.0, 1.0, 1.0);
    addSwitchOptions (*eqState, "bypassed", "enabled");
    eqState->setIconName ("power");
    // Has the same parameter name as link further down. In the list they are told apart by the
    // entry names "isMaster" and "master".
    masterRole = std::make_unique<SimpleParameter> ("master", 0.0, 1.0, 0.0);
    addSwitchOptions (*masterRole, "channel", "bus");
    optimized = std::make_unique<SimpleParameter> ("optimized", 0.0, 1.0, 0.0);
    addSwitchOptions (*optimized, "off", "on");
    style = std::make_unique<SimpleParameter> ("style", 0.0, 100.0, 0.0);
    style->setIconName ("saturation");
    eqGain = std::make_unique<DBParameter> ("gain", -15.0, 15.0, 0.0);
    // Written by timerCallback, hence read-only for the user. Its range of 0 to 12 matches the
    // clamp there.
    reduction = std::make_unique<DBParameter> ("reduction", 0.0, 12.0, 0.0);
    reduction->setIconName ("gauge");
    reduction->setReadOnly (true);
    reduction->setDisplayOnly (true);
    order = std::make_unique<SimpleParameter> ("order", 0.0, 1.0, 0.0);
    addSwitchOptions (*order, "ce", "ec");
    order->setIconName ("star");
    preSat = std::make_unique<SimpleParameter> ("pre-sat", 0.0, 1.0, 0.0);
    compSat = std::make_unique<SimpleParameter> ("comp-sat", 0.0, 1.0, 0.0);
    postSat = std::make_unique<SimpleParameter> ("post-sat", 0.0, 1.0, 0.0);
    link = std::make_unique<SimpleParameter> ("master", 0.0, 1.0, 0.0);

    // "order" stays out of the list: neither saved nor modulated.
    const std::pair<Parameter*, const char*> entries[] = {
        {even.get(), "even"},
        {odd.get(), "odd"},
        {noise.get(), "noise"},
        {bypass.get(), "---KIVA-bypass---"},
        {link.get(), "master"},
        {&hp.getFrequency(), "High Pass Frequency"},
        {&ls.getGain(), "Low Shelf Gain"},
        {&ls.getFrequency(), "Low Shelf Frequency"},
        {&pk1.getGain(), "Peak I Gain"},
        {&pk1.getFrequency(), "Peak I Frequency"},
        {&pk2.getGain(), "Peak II Gain"},
        {&pk2.getFrequency(), "Peak II Frequency"},
        {&hs.getGain(), "High Shelf Gain"},
        {eqGain.get(), "EQ Gain"},
        {eqState.get(), "EQ Power"},
        {&comp.getThreshold(), "Threshold"},
        {&comp.getRatio(), "Ratio"},
        {masterRole.get(), "isMaster"},
        {&comp.getAttack(), "Attack"},
        {&comp.getRelease(), "Release"},
        {&scBand.getFrequency(), "SC High Pass Frequency"},
        {&comp.getMakeup(), "makeup"},
        {&comp.getHardness(), "Hardness"},
        {&comp.getMix(), "mix"},
        {reduction.get(), "reduction"},
        {compressorState.get(), "Compressor Power"},
        {optimized.get(), "optimized"},
        {&comp.getMs(), "ms"},
        {preSat.get(), "pre-sat"},
        {compSat.get(), "comp-sat"},
        {postSat.get(), "post-sat"},
        {style.get(), "style"},
    };
    for (const auto& e : entries)
        parameters.addParameter (e.first, e.second);

    // These three report to recalculate from the start. "style" joins them in
    // getPropertyComponents, once there are styles to choose from.
    order->setRecalculator (this);
    bypass->setRecalculator (this);
    masterRole->setRecalculator (this);

    // Must come first: rebuildStyleOptions takes its names from the list kept here.
    publishStyles (loadStripStyles());
    rebuildStyleOptions();

    // Members run at the start rate until the first rate change.
    prepareMembers();

    instanceId = juce::Uuid();
    // A new strip references itself until a stored id or the link menu names another.
    referencedId = instanceId;
    {
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);
        registry.strips.add (this);
        instanceLabel = juce::String (registry.strips.size());
        // All strips rebuild their link options, so the new one also appears in the menus of the
        // others.
        resolveAll();
    }

    // 25 ticks a second, for the reduction meter and for freeing retired styles.
    startTimer (40);
}

CompStrip::~CompStrip()
{
    stopTimer();

    {
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);
        // Taken out before resolving. Strips that referenced this one no longer find its id and
        // fall back to themselves, and no rebuilt link option keeps a pointer to it.
        registry.strips.removeAllInstancesOf (this);
        resolveAll();
    }

    // The parameters are members or owned here: the list must not delete them.
    parameters.clear();
}

//==============================================================================
void CompStrip::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("instance_id", instanceId.toString());
    element->setAttribute ("referenced_id", referencedId.toString());
    MultiFXChainElement::writeXml (element, xmlFlags);
}

void CompStrip::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    {
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);

        const auto stored = parseId (element->getStringAttribute ("instance_id"), instanceId);
        bool taken = false;
        for (auto* s : registry.strips)
            taken = taken || (s != this && s->instanceId == stored);

        // Two strips made from one preset must not share an identity.
        instanceId = taken ? juce::Uuid() : stored;
        referencedId = parseId (element->getStringAttribute ("referenced_id"), referencedId);
        // Resolves every strip, not just this one: another may have been loaded earlier with a
        // reference to the id that exists only now.
        resolveAll();
    }

    // Outside the registry lock: reading the oversamplers changes rates under their own locks.
    MultiFXChainElement::readXml (element, xmlFlags, undoManager);
}

//==============================================================================
juce::Array<CompStrip*> CompStrip::getLiveStrips()
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);
    // A copy, so callers can walk it without the lock. It does not keep the strips alive.
    return registry.strips;
}

// Walks the registry without locking it, so the caller must hold the lock.
void CompStrip::resolveAll()
{
    for (auto* s : getRegistry().strips)
        s->resolveReference();
}

// Finds the strip with referencedId and rebuilds the link menu. If no live strip has that id, the
// strip references itself but keeps the id. So when A is loaded before the B it refers to, A
// points to itself until B's readXml resolves all strips again.
void CompStrip::resolveReference()
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);

    referencedStrip = nullptr;
    CompStrip* found = nullptr;
    for (auto* s : registry.strips)
        if (s->instanceId == referencedId)
            found = s;

    // The link options are message-thread data; no block reads them.
    link->clearOptions();
    // The strip's address is the key of its option, and optionSelected casts it back.
    for (auto* s : registry.strips)
        link->addOption (new ParameterOption (s->instanceLabel, this, s, -1.0));

    referencedStrip = found != nullptr ? found : this;
    link->setCurrentOptionKey (referencedStrip);
    notifyChange();
}

bool CompStrip::optionSelected (Parameter& parameter, ParameterOption& option)
{
    if (&parameter != link.get())
        return false;

    // Read before resolving: resolving replaces the options, this one among them.
    auto* chosen = static_cast<CompStrip*> (option.getKey());

    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);
    // The address is looked up before it is used, so a key whose strip has gone is never
    // dereferenced and the old reference stays.
    if (registry.strips.contains (chosen))
        referencedId = chosen->instanceId;
    resolveReference();
    return true;
}

//==============================================================================
juce::Array<juce::PropertyComponent*> CompStrip::getPropertyComponents()
{
    auto rows = MultiFXChainElement::getPropertyComponents();

    // Read again each time the rows are built, so an edited style file shows up then. An empty
    // list gives no style row.
    publishStyles (loadStripStyles());
    rebuildStyleOptions();

    if (keptStyles != nullptr && !keptStyles->styles.empty())
    {
        rows.add (new ParameterPropertyComp (*style));

        // Set once: a host thread setting "style" reads the recalculator.
        if (style->getRecalculator() != this)
            style->setRecalculator (this);
    }

    return rows;
}

// Gives each style an option whose value is its index. New noise, odd or even numbers under the
// same names need no new options, since applyStyle reads them from the published list.
void CompStrip::rebuildStyleOptions()
{
    juce::StringArray names;
    if (keptStyles != nullptr)
        for (const auto& s : keptStyles->styles)
            names.add (s.name);

    // Only when the names change: a setter of "style" may be reading the options.
    if (names == styleOptionNames)
        return;

    style->clearOptions();
    for (int i = 0; i < names.size(); ++i)
        style->addOption (new ParameterOption (names[i], juce::String(), (double)i));
    styleOptionNames = names;
}

void CompStrip::publishStyles (std::unique_ptr<StyleList> styles)
{
    // Moved aside first. Assigning over keptStyles would delete the old list at once, while
    // another thread might still be reading it.
    auto previous = std::move (keptStyles);
    keptStyles = std::move (styles);
    // The store has to come before the reader count is tested, and both use the default sequential
    // order. With a weaker order the count could read 0 while a reader was still picking up the
    // old pointer.
    publishedStyles.store (keptStyles.get());

    if (previous != nullptr)
        retiredStyles.push_back (std::move (previous));
    freeRetiredStyles();
}

void CompStrip::freeRetiredStyles()
{
    // A reader announces itself before it loads the pointer, so once none is counted after the
    // swap, none can still hold a retired list.
    if (!retiredStyles.empty() && styleReaders.load() == 0)
        retiredStyles.clear();
}

// Copies three numbers out while counted as a reader, and sets the parameters after signing off,
// so slow listeners do not hold back the freeing of old lists. The value is cut to a whole index:
// with three styles 2.9 picks index 2, -0.5 picks 0, and 3.0 or NaN picks nothing.
void CompStrip::applyStyle (double value)
{
    double values[3] = {notANumber, notANumber, notANumber};

    styleReaders.fetch_add (1);
    if (const auto* kept = publishedStyles.load())
    {
        // An index past the list (or a restored value far outside the range) selects nothing.
        if (value > -1.0 && value < (double)kept->styles.size())
        {
            const auto& s = kept->styles[(size_t)(int)value];
            values[0] = s.noise;
            values[1] = s.odd;
            values[2] = s.even;
        }
    }
    styleReaders.fetch_sub (1);

    // A missing key leaves its parameter as it is: 0 dB noise would be full-scale noise.
    DBParameter* targets[3] = {noise.get(), odd.get(), even.get()};
    for (int i = 0; i < 3; ++i)
        if (std::isfinite (values[i]))
            targets[i]->setValue (values[i]);
}

//==============================================================================
bool CompStrip::isAltHeld() const
{
    return HeldModifiers::isAltHeld();
}

void CompStrip::notifyChange()
{
    // Parameters may change on the audio thread, where posting a JUCE message could block, so
    // other threads go through the relay.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
    else
        changeRelay.requestNotification();
}

// Gives this strip's bypass value to all other strips. It collects those that differ under the
// lock, then sets them one by one without it.
void CompStrip::synchroniseBypass()
{
    const double value = bypass->getValue();

    juce::Array<CompStrip*> others;
    {
        auto& registry = getRegistry();
        const juce::ScopedLock sl (registry.lock);
        for (auto* s : registry.strips)
            if (s != this && s->bypass->getValue() != value)
                others.add (s);
    }

    // Set outside the lock: a parameter's listeners may take any lock. A strip is looked up
    // again first, in case one of them went meanwhile.
    for (auto* s : others)
    {
        bool alive;
        {
            auto& registry = getRegistry();
            const juce::ScopedLock sl (registry.lock);
            alive = registry.strips.contains (s);
        }
        // Compared again because a strip set earlier in this loop may have spread the value itself
        // while Alt is held.
        if (alive && s->bypass->getValue() != value)
            s->bypass->setValue (value);
    }
}

void CompStrip::recalculate (Parameter& parameter)
{
    const bool messageThread = juce::MessageManager::existsAndIsCurrentThread();

    if (&parameter == bypass.get())
    {
        // Alt is a gesture of the editor's user; a host writing the value does not spread it.
        if (messageThread && isAltHeld())
            synchroniseBypass();
    }
    else if (&parameter == style.get())
    {
        // Host automation may set "style" on the audio thread: no file is read there.
        if (messageThread)
            publishStyles (loadStripStyles());
        // Off the message thread this uses the list published last.
        applyStyle (parameter.getValue());
    }

    // For "order" and the "isMaster" switch, which have no branch above, this notice is all that
    // happens.
    notifyChange();
}

void CompStrip::timerCallback()
{
    freeRetiredStyles();

    // The hold is written here without a lock: a lost update only moves the meter.
    auto* h = reinterpret_cast<double*> (&comp.getReductionHold());
    // The hold has one value per lane, zero or negative, and the deeper one counts: -4 and -2.5
    // give 4.
    const double r = -std::min (h[0], h[1]);
    if (!std::isfinite (r))
        return;

    if (reduction->getValue() < r)
        releaseStep = 0.1;
    // Shows the value, then lets the hold fall back in steps that double: 0.1, 0.2, 0.4 and so on.
    // A single peak of 6 reads 6, 5.9, 5.7, 5.3, 4.5, 2.9 and then 0, about a quarter of a second
    // in all. A higher reading starts again at 0.1.
    reduction->setValue (juce::jlimit (0.0, 12.0, r));

    for (int l = 0; l < 2; ++l)
        h[l] = std::min (h[l] + releaseStep, 0.0);
    // With nothing to reduce, the doubling can run up to infinity; the min above still brings the
    // hold to 0.
    releaseStep *= 2.0;
}

//==============================================================================
juce::Array<Parameter*> CompStrip::getParameters()
{
    // Contains "order", which the saved list leaves out, but not the style, saturation, noise,
    // link or bypass parameters.
    return {&hp.getFrequency(),  &pk1.getGain(),         &pk1.getFrequency(),
            &pk2.getGain(),      &pk2.getFrequency(),    &hs.getGain(),
            &ls.getGain(),       &ls.getFrequency(),     eqGain.get(),
            eqState.get(),       &comp.getThreshold(),   &comp.getRatio(),
            &comp.getAttack(),   &comp.getRelease(),     &comp.getMakeup(),
            &comp.getHardness(), &scBand.getFrequency(), &comp.getMix(),
            &comp.getMs(),       compressorState.get(),  order.get(),
            reduction.get()};
}

// Reads rate, so a new rate must be stored before this is called.
void CompStrip::prepareMembers()
{
    noiseSource.prepare (128, rate);
    for (auto* b : {&scBand, &hp, &ls, &pk1, &pk2, &hs})
        b->prepare (128, rate);
    comp.setSampleRate (rate);
}

void CompStrip::reserveWork (int frames)
{
    for (auto* b : {&w, &x, &y})
        b->reserve (frames);
}

void CompStrip::processingRateChanged (double newRate)
{
    MultiFXChainElement::processingRateChanged (newRate);
    // Written so that NaN fails as well as zero and negative rates. The previous rate then stays,
    // as inverseRate would otherwise be useless to the fades and the noise stage.
    if (!(newRate > 0.0) || !std::isfinite (newRate))
        return;

    // Under the oversampler locks the audio thread also holds; the registry lock is not needed.
    fadePosition = 0.0;
    rate = newRate;
    inverseRate = 1.0 / newRate;
    // Starts the even part close to silence. Each frame closes 1/rate of the gap to 1, about 63
    // percent in the first second, which covers the time the running mean in characterStage needs
    // to settle.
    evenFade = 1e-25;

    prepareMembers();
    allocateState();

    // Oversampling multiplies the frames in a block: 512 frames at factor 4 need room for 2048.
    // Reserving them here spares the audio thread from growing the buffers.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    reserveWork (getBlockSize() * factor);
}

//==============================================================================
void CompStrip::saturate (SSE2Buffer& frames, double v) noexcept
{
    // Zero means off, and it would also make the inverse below a division by zero.
    if (v == 0.0)
        return;

    // Small samples pass almost unchanged, while the output stays within 1/g. At v = 1, g is 10
    // and the ceiling 0.1, so a sample of 0.1 leaves as tanh(1)/10, about 0.076. At v = 0.5 the
    // ceiling is 0.4.
    const double g = 10.0 * v * v;
    const double inverse = 1.0 / g;
    double* d = frames.getDoubles();
    for (int i = 0; i < 2 * frames.getSize(); ++i)
        d[i] = std::tanh (g * d[i]) * inverse;
}

// Adds an even part, an odd part and noise to each sample. meanR holds one running mean per lane;
// it comes in from the last block and goes back updated, so the even part does not jump at block
// borders.
void CompStrip::characterStage (SSE2Buffer& frames, double* meanR) noexcept
{
    const double evenGain = even->getGain();
    const double oddGain = odd->getGain() * 1e5;
    const double noiseGain = noise->getGain();
    // Scaled by the rate so that the mean follows at the same speed everywhere, with a time
    // constant of 1/441 second: 0.01 per frame at 44100, 0.0025 at 176400.
    const double k = 441.0 * inverseRate;
    const double pi = juce::MathConstants<double>::pi;

    auto& noiseBlock = noiseSource.getStateBlock();
    __m128d seed = noiseBlock.getSize() > 0 ? noiseBlock[0] : _mm_setzero_pd();

    double* d = frames.getDoubles();
    const int n = frames.getSize();
    for (int f = 0; f < n; ++f)
    {
        evenFade += (1.0 - evenFade) * inverseRate;

        const __m128d s = NoiseGenerator::next (seed);
        const double lanes[2] = {_mm_cvtsd_f64 (s), _mm_cvtsd_f64 (_mm_unpackhi_pd (s, s))};

        for (int l = 0; l < 2; ++l)
        {
            const double v = d[2 * f + l];
            const double t = 0.001 * v;
            const double c = juce::jlimit (-pi, pi, t);
            const double s2 = std::sin (2.0 * c);
            // Equals 1 / (2 cos c), which is the same for c and -c and so gives the even part. At
            // c = 0 the quotient would be 0/0, and 0.5 is its limit.
            const double R = s2 == 0.0 ? 0.5 : std::sin (c) / s2;
            meanR[l] = meanR[l] * (1.0 - k) + R * k;
            // Taking the mean away leaves the movement without its constant 0.5. For v = 1 against
            // a mean of 0.5, R is larger by about 2.5e-7, which gives 0.00125 times the even gain.
            // The limits keep this part within 1 either way.
            const double e = juce::jlimit (-1.0, 1.0, (R - meanR[l]) * 5000.0 * evenGain);
            // The odd part comes to 0.0001 times v cubed times the odd gain, as t is a thousandth
            // of v and oddGain holds a factor of 1e5.
            d[2 * f + l] = v + evenFade * e + oddGain * t * t * t + lanes[l] * noiseGain;
        }
    }

    // Carries the generator on to the next block; otherwise each block would start again from the
    // same seed and repeat its noise.
    if (noiseBlock.getSize() > 0)
        noiseBlock[0] = seed;
}

// Applies the gain first and then the five bands in series, each with its own state block.
void CompStrip::processEqStage (SSE2Buffer& frames) noexcept
{
    if (eqState->getValue() != 0.0)
    {
        const auto g = _mm_set1_pd (eqGain->getGain());
        for (int i = 0; i < frames.getSize(); ++i)
            frames[i] = _mm_mul_pd (frames[i], g);

        for (auto* b : {&hp, &ls, &pk1, &pk2, &hs})
            b->processStereoFrames (frames, b->getStateBlock().getData());
    }

    // Outside the switch above, so this saturation works even with the equaliser off.
    saturate (frames, postSat->getValue());
}

void CompStrip::processCompressorStage (SSE2Buffer& frames) noexcept
{
    if (compressorState->getValue() == 0.0)
        return;

    const int n = frames.getSize();
    x.setSize (n);
    y.setSize (n);
    // The side-chain band filters this copy, which serves to work out the gain; the frames
    // themselves do not pass through that filter.
    copyFrames (frames, x, n);
    scBand.processStereoFrames (x, scBand.getStateBlock().getData());
    comp.computeGain (x, y);
    comp.applyMakeupAndMix (frames, y);

    // Unlike the saturation after the equaliser, this one is skipped along with its stage.
    saturate (frames, compSat->getValue());
}

void CompStrip::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    const int n = frames.getSize();
    if (n <= 0)
        return;

    // Only a block longer than the prepared one grows them, and never under the registry lock.
    if (getWorkCapacity() < n)
        reserveWork (n);

    // The bands swap their coefficients in under the strip's realtime oversampler lock, which
    // the processing path already holds: no lock per band.

    // Blocks of different strips never overlap, nor a registry change.
    const juce::ScopedLock registryLock (getRegistry().lock);

    // Everything below works on this copy, and the caller's frames are written once, at the end.
    w.setSize (n);
    copyFrames (frames, w, n);

    const bool midSide = comp.getMs().getValue() != 0.0;
    double* d = w.getDoubles();
    // Turns the lanes into half difference and half sum, so the stages below work on side and mid.
    // Lanes of 0.8 and 0.2 become 0.3 and 0.5, and the loop near the end turns them back: 0.3 +
    // 0.5 = 0.8 and 0.5 - 0.3 = 0.2.
    if (midSide)
        for (int f = 0; f < n; ++f)
        {
            const double a = d[2 * f], b = d[2 * f + 1];
            d[2 * f] = (a - b) * 0.5;
            d[2 * f + 1] = (a + b) * 0.5;
        }

    // Aligned to 16 bytes, as the aligned SSE load and store require. Without a state the means
    // start at 0 in each block.
    alignas (16) double meanR[2] = {0.0, 0.0};
    if (state != nullptr)
        _mm_store_pd (meanR, state[0]);

    // The value 1 means enabled. At 0 the character stage is skipped and the means go back to the
    // state unchanged; the later stages have switches of their own.
    if (bypass->getValue() != 0.0)
        characterStage (w, meanR);

    saturate (w, preSat->getValue());

    // 1 is the option "ec", equaliser first; 0 is "ce", compressor first.
    if (order->getValue() != 0.0)
    {
        processEqStage (w);
        processCompressorStage (w);
    }
    else
    {
        processCompressorStage (w);
        processEqStage (w);
    }

    // Fades in after a rate change over 10 ms: 480 frames at 48000, the first of them silent. Once
    // fadePosition reaches 1 the loop ends at its first test.
    for (int f = 0; f < n && fadePosition < 1.0; ++f)
    {
        w[f] = _mm_mul_pd (w[f], _mm_set1_pd (fadePosition));
        fadePosition += 100.0 * inverseRate;
    }

    if (midSide)
        for (int f = 0; f < n; ++f)
        {
            const double a = d[2 * f], b = d[2 * f + 1];
            d[2 * f] = a + b;
            d[2 * f + 1] = b - a;
        }

    copyFrames (w, frames, n);
    if (state != nullptr)
        state[0] = _mm_load_pd (meanR);
}
