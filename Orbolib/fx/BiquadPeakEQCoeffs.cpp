/*
 * Turns a band's type, gain, frequency and width parameters into normalised biquad coefficients,
 * and handles their text, XML, icons and type menu. A recalculation runs in a fixed order:
 * recalculate takes a generation number, derive computes a full result without touching the
 * members, publish stores it unless a newer one is already there, and the icons follow the
 * published type. The frequency parameter keeps its own angular frequency, which derive reads, so
 * it has to be up to date before a recalculation.
 */
#include "BiquadPeakEQCoeffs.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include "Orbolib/core/Translate.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
// One row of the type menu. The value is the band type itself and not the row's position: "high
// pass (18db)" is the seventh row but has value 8.
struct TypeOption
{
    const char* name;
    const char* icon;
    int value;
};

// Menu order; the 6 dB and 18 dB variants are filtered by the dynamic EQ itself.
const TypeOption typeOptions[] = {
    {"peak", "pk", 0},
    {"low shelf", "ls", 1},
    {"high shelf", "hs", 2},
    {"band pass", "bp", 3},
    {"low pass", "lp", 4},
    {"high pass", "hp", 5},
    {"high pass (18db)", "hp", 8},
    {"high pass (6db)", "hp", 9},
    {"low pass (6db)", "lp", 10},
    {"notch", "nt", 6},
    {"gain", "volume", 7},
};

// Prefixes the owner's name, so that the parameters of several bands can be told apart; a
// parameter without an owner uses the plain name.
juce::String ownedName (BiquadPeakEQCoeffs* owner, const char* suffix, const char* alone)
{
    return owner != nullptr ? owner->getName() + suffix : juce::String (alone);
}

// Accepts the element itself or one of its direct children, without searching deeper. Inside a
// "parameters" list a child with any tag can match by name; elsewhere it has to be a "parameter".
// Returns null if nothing matches.
const juce::XmlElement* findParameterElement (const juce::XmlElement& element, const juce::String& name)
{
    if (element.hasTagName ("parameter") && element.getStringAttribute ("name") == name)
        return &element;

    const bool list = element.hasTagName ("parameters");
    for (auto* child : element.getChildIterator())
        if ((list || child->hasTagName ("parameter")) && child->getStringAttribute ("name") == name)
            return child;

    return nullptr;
}

void setIconIfDifferent (Parameter& p, const char* icon)
{
    if (p.getIconName() != icon)
        p.setIconName (icon);
}
} // namespace

//==============================================================================
BandTypeParameter::BandTypeParameter (BiquadPeakEQCoeffs* o)
    : SimpleParameter ("type", 0.0, 10.0, 0.0)
    , owner (o)
{
    for (const auto& t : typeOptions)
        addOption (new ParameterOption (t.name, t.icon, t.value));

    setDisplayName ("type");
}

juce::String BandTypeParameter::getName() const
{
    return ownedName (owner, "-type", "type");
}

// Made on first use and without an owner, so its name is just "type". The menu functions at the
// end of the file read their options from it.
BandTypeParameter& BandTypeParameter::getSharedInstance()
{
    static std::atomic<BandTypeParameter*> instance{nullptr};
    static std::mutex mutex;
    static std::unique_ptr<BandTypeParameter> storage;

    if (auto* p = instance.load())
        return *p;

    const std::lock_guard<std::mutex> lock (mutex);
    // Checked again under the mutex, because another thread may have made the instance between the
    // first check and the lock.
    if (instance.load() == nullptr)
    {
        storage = std::make_unique<BandTypeParameter> (nullptr);
        // Stored only after construction has finished, so the lock-free check above cannot return
        // a half-built object.
        instance.store (storage.get());
    }

    return *instance.load();
}

//==============================================================================
BiquadGainParameter::BiquadGainParameter (BiquadPeakEQCoeffs* o)
    : DBParameter ("gain", -1.0, 1.0, 0.0)
    , owner (o)
{
    setDisplayName ("gain");
    setIconName ("eqGain");
}

juce::String BiquadGainParameter::getName() const
{
    return ownedName (owner, "-gain", "gain");
}

juce::String BiquadGainParameter::valueToText (Parameter& parameter)
{
    // The owner decides what its gain means in decibels. Without one, the range of -1 to 1 spans
    // 15 dB each way, so 0.5 reads "7.50db".
    const double db = owner != nullptr ? owner->getGainDecibels() : parameter.getValue() * 15.0;
    return juce::String (db, 2) + "db";
}

//==============================================================================
BiquadFrequencyParameter::BiquadFrequencyParameter (BiquadPeakEQCoeffs* o)
    : SimpleParameter ("freq", 0.0, 1.0, 0.5)
    , owner (o)
{
    setDisplayName ("frequency");
    setIconName ("eqFreq");
    setRecalculator (o);
    computeAudioValue (getValue());
}

juce::String BiquadFrequencyParameter::getName() const
{
    return ownedName (owner, "-frequency", "freq");
}

// Maps 0..1 exponentially onto the band's range, so equal steps are equal frequency ratios. With
// 20 to 20000 Hz the ratio is 1000, and 0.5 gives 20000 * 31.62 / 1000, about 632.5 Hz.
double BiquadFrequencyParameter::toFrequency (double v) const
{
    const double fmin = owner != nullptr ? owner->getMinFrequency() : 20.0;
    const double fmax = owner != nullptr ? owner->getMaxFrequency() : 20000.0;
    const double ratio = fmax / fmin;
    return fmax * std::pow (ratio, v) / ratio;
}

// Inverse of toFrequency. The result is not limited to 0..1, and 0 Hz or a negative frequency
// gives an infinity or NaN, so callers test it with std::isfinite.
double BiquadFrequencyParameter::fromFrequency (double hz) const
{
    const double fmin = owner != nullptr ? owner->getMinFrequency() : 20.0;
    const double fmax = owner != nullptr ? owner->getMaxFrequency() : 20000.0;
    return std::log (hz / fmin) / std::log (fmax / fmin);
}

double BiquadFrequencyParameter::getFrequency() const
{
    return toFrequency (getValue());
}

void BiquadFrequencyParameter::setSampleRate (double fs)
{
    sampleRate = fs;
    // The value is unchanged, but its angular frequency depends on the rate and has to be worked
    // out again.
    computeAudioValue (getValue());
}

void BiquadFrequencyParameter::computeAudioValue (double v)
{
    // Radians per sample: 1000 Hz at 48000 Hz gives about 0.131. It is set before the base call,
    // so anything that call triggers reads the new figure. Without a sample rate it is 0.
    angularFrequency =
        sampleRate > 0.0 ? toFrequency (v) / sampleRate * juce::MathConstants<double>::twoPi : 0.0;
    SimpleParameter::computeAudioValue (v);
}

juce::String BiquadFrequencyParameter::valueToText (Parameter&)
{
    return juce::String (getFrequency(), 2) + "hz";
}

double BiquadFrequencyParameter::textToValue (Parameter&, const juce::String& text)
{
    const double v = fromFrequency (readStoredNumber (text));
    // A number with no finite position on the scale leaves the parameter where it is.
    return std::isfinite (v) ? v : getValue();
}

std::unique_ptr<juce::XmlElement> BiquadFrequencyParameter::createParameterXml (const juce::String& suffix,
                                                                                int xmlFlags)
{
    auto element = SimpleParameter::createParameterXml (suffix, xmlFlags);
    // Stored in hertz and marked "absolute", so a saved band keeps its frequency even if the
    // minimum or maximum changes. toPlainValue undoes this on reading.
    element->setAttribute ("value", getFrequency());
    element->setAttribute ("absolute", 1);
    return element;
}

// Converts a stored element to the 0..1 value the base class reads. An element without the
// "absolute" mark passes through unchanged, its value taken as already on that scale.
juce::XmlElement BiquadFrequencyParameter::toPlainValue (const juce::XmlElement& stored) const
{
    juce::XmlElement copy (stored);
    if (copy.getBoolAttribute ("absolute"))
    {
        const double v = fromFrequency (readStoredNumber (copy, "value", 0.0));
        // A frequency of 0 Hz or below has no place on the scale: the current value stays.
        copy.setAttribute ("value", std::isfinite (v) ? v : getValue());
        // Without the mark, the copy cannot be converted from hertz a second time.
        copy.removeAttribute ("absolute");
    }
    return copy;
}

void BiquadFrequencyParameter::restoreFromParentXml (const juce::XmlElement& element, int xmlFlags,
                                                     juce::UndoManager* undoManager,
                                                     const juce::String& suffix)
{
    // The search is done here because the value has to be converted before the base class sees it.
    // If the element is missing, the parameter keeps its value.
    const auto* found = findParameterElement (element, getName() + suffix);
    if (found == nullptr)
        return;

    const auto plain = toPlainValue (*found);
    SimpleParameter::restoreFromParentXml (plain, xmlFlags, undoManager, suffix);
}

void BiquadFrequencyParameter::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    // The base class writes first, so that its plain value is then replaced by the frequency.
    SimpleParameter::writeXml (element, xmlFlags);
    element->setAttribute ("value", getFrequency());
    element->setAttribute ("absolute", 1);
}

void BiquadFrequencyParameter::readXml (const juce::XmlElement* element, int xmlFlags,
                                        juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    const auto plain = toPlainValue (*element);
    SimpleParameter::readXml (&plain, xmlFlags, undoManager);
}

//==============================================================================
BiquadWidthParameter::BiquadWidthParameter (BiquadPeakEQCoeffs* o)
    : SimpleParameter ("Q", -2.0, 2.0, 0.0)
    , owner (o)
{
    setDisplayName ("Q");
    setIconName ("q");
    setTextReader (this);
    computeAudioValue (getValue());
}

juce::String BiquadWidthParameter::getName() const
{
    return ownedName (owner, "-width", "Q");
}

// Sets the width directly and leaves the parameter's value alone, so the next computeAudioValue
// overwrites it.
void BiquadWidthParameter::setWidthValue (double newQ)
{
    q = newQ;
    sendChangeMessage();
}

void BiquadWidthParameter::computeAudioValue (double v)
{
    // The width falls as the value rises: -2 gives 100, 0 gives 1 and 2 gives 0.01.
    q = std::pow (0.1, v);
    SimpleParameter::computeAudioValue (v);
}

juce::String BiquadWidthParameter::valueToText (Parameter&)
{
    return juce::String (q, 2);
}

double BiquadWidthParameter::getStepSize (const juce::ModifierKeys& mods, bool forWheel)
{
    const bool modified =
        (mods.getRawFlags() & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                               juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier)) != 0;
    // Outside the wheel, and with no modifier held, the step is a fixed 0.02; other cases use the
    // base class's step.
    if (!forWheel && !modified)
        return 1.0 / 50.0;

    return SimpleParameter::getStepSize (mods, forWheel);
}

double BiquadWidthParameter::textToValue (Parameter&, const juce::String& text)
{
    // Inverse of computeAudioValue: 10 gives -1. The limits keep the logarithm finite and the
    // result within -2 to 2, so a typed 0 counts as 0.01 and gives 2.
    return -std::log10 (juce::jlimit (0.01, 100.0, readStoredNumber (text)));
}

//==============================================================================
BiquadPeakEQCoeffs::BiquadPeakEQCoeffs (int initialType)
    : bandType (initialType)
{
    const juce::String section = juce::String ("EQBand");
    type.setHelpText (Translate::translate (section, "5"));
    gain.setHelpText (Translate::translate (section, "0"));
    frequency.setHelpText (Translate::translate (section, "1"));
    width.setHelpText (Translate::translate (section, "2"));

    setName ("EQBand");

    // The parameter says what the band is from the start, so a later setBandType compares with it.
    type.setValue (initialType, nullptr, "");

    // Attached after the initial type is set, so setting it does not start a recalculation through
    // the type parameter.
    gain.setRecalculator (this);
    width.setRecalculator (this);
    type.setRecalculator (this);

    // A non-zero rate to start with, since getMagnitudeForFrequency divides by it.
    sampleRate = 1000.0;
}

BiquadPeakEQCoeffs::~BiquadPeakEQCoeffs() = default;

// Linear gain to decibels: 0.5 gives about -6.02. Zero, negative and vanishingly small gains give
// -1000 instead of an infinity or NaN.
double BiquadPeakEQCoeffs::gainToDecibels (double x)
{
    return x >= 9e-51 ? 20.0 * std::log10 (x) : -1000.0;
}

double BiquadPeakEQCoeffs::limitAngularFrequency (double w0) noexcept
{
    // A band above half the rate (20 kHz at 32 kHz) would put its poles outside the unit circle.
    constexpr double highest = 0.999 * juce::MathConstants<double>::pi;
    // Written as a negation so that NaN is caught here too. 20 kHz at 32 kHz is 3.927 and comes
    // back as about 3.138.
    if (!(w0 < highest))
        return highest;
    return w0 > 0.0 ? w0 : 0.0;
}

void BiquadPeakEQCoeffs::setSampleRate (double fs)
{
    // A preparation at the rate the band has must not look like an edit to its listeners.
    if (fs == sampleRate && fs == frequency.getSampleRate())
        return;

    sampleRate = fs;
    // Has to come before recalculate, because derive takes the angular frequency from this
    // parameter.
    frequency.setSampleRate (fs);
    frequency.sendChangeMessage();
    recalculate (nullptr);
}

void BiquadPeakEQCoeffs::setBandType (int newType, juce::UndoManager* undoManager)
{
    // Only the parameter is set here; bandType itself changes when a recalculation is published.
    if (newType != bandType)
        type.setValue (newType, undoManager, "");
}

void BiquadPeakEQCoeffs::recalculate (Parameter*)
{
    // Taken before the settings are read: of two recalculations on different threads, the later
    // one has read the later settings.
    const auto generation = generations.fetch_add (1) + 1;
    const auto derived = derive();
    publish (derived, generation);
    updateIconNames();
}

// Builds a whole result from the current settings without changing the band, so a result that
// turns out to be outdated can simply be dropped by publish.
BiquadPeakEQCoeffs::Derived BiquadPeakEQCoeffs::derive() const
{
    Derived d;

    // Clamped in double first: a restored 1e12 has no defined integer.
    d.bandType = juce::roundToInt ((float)juce::jlimit (0.0, 10.0, type.getValue()));
    d.widthValue = widthFor (d.bandType);

    // Types that do not use them keep the amplitude factor and the coefficients they had.
    d.amplitudeFactor = amplitudeFactor;
    d.coefficients = coefficients;

    const double g = getGainDecibels();
    // Peak and shelves use the square root of the linear gain, since their formulas apply it
    // twice; the plain gain type applies it once. At 6 dB the factor is about 1.41 for the first
    // group and 2.0 for type 7.
    if (d.bandType <= 2)
        d.amplitudeFactor = std::pow (10.0, g * 0.025);
    else if (d.bandType == 7)
        d.amplitudeFactor = std::pow (10.0, g * 0.05);

    if (d.bandType == 1 || d.bandType == 2)
    {
        // For shelves the width is a slope. Slopes above 1 are squeezed into a narrow range just
        // above 1, so 100 becomes 1.1, which keeps the root below from going negative: with an
        // amplitude factor of 2, a slope of 100 would give 0.05 - 1, while 1.1 gives about 4.55 -
        // 1.
        double s = d.widthValue;
        if (s > 1.0)
            s = 1.0 + 0.1 * std::sqrt (0.01 * s);

        const double a = d.amplitudeFactor;
        d.widthValue = std::sqrt ((a * a + 1.0) / s - (a - 1.0) * (a - 1.0));
    }

    if (d.bandType <= 7)
        d.coefficients =
            coefficientsFor (d.bandType, frequency.getAngularFrequency(), d.amplitudeFactor, d.widthValue);

    return d;
}

void BiquadPeakEQCoeffs::publish (const Derived& d, std::uint32_t generation)
{
    // The signed difference keeps the comparison right when the counter wraps: generation 2 after
    // 4294967295 differs by 3 and still counts as newer. An equal or older generation is dropped.
    if ((std::int32_t) (generation - publishedGeneration) <= 0)
        return;

    publishedGeneration = generation;
    bandType = d.bandType;
    widthValue = d.widthValue;
    amplitudeFactor = d.amplitudeFactor;
    coefficients = d.coefficients;
}

// Computes the coefficients of types 0 to 7 from angular frequency w, amplitude factor a and width
// b. For shelves, b is the value derive made from the slope; peak, band pass, low pass, high pass
// and notch use it as a Q.
BiquadPeakEQCoeffs::Coefficients BiquadPeakEQCoeffs::coefficientsFor (int t, double w, double a,
                                                                      double b) noexcept
{
    const double w0 = limitAngularFrequency (w);
    const double c = std::cos (w0);
    const double s = std::sin (w0);
    // Used by the peak and the types 3 to 6; the shelves use sb instead.
    const double alpha = s / (2.0 * b);
    const double sb = s * b;

    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;

    switch (t)
    {
        case 0:
            // With a at 1, numerator and denominator are equal and the band passes its input
            // unchanged.
            a0 = 1.0 + alpha / a;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / a;
            b0 = 1.0 + alpha * a;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * a;
            break;
        case 1:
            // At 0 Hz the numerator sums to a * a times the denominator, so the shelf reaches the
            // full gain there and returns to 1 at the top.
            a0 = (a + 1.0) + (a - 1.0) * c + sb;
            a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
            a2 = (a + 1.0) + (a - 1.0) * c - sb;
            b0 = a * ((a + 1.0) - (a - 1.0) * c + sb);
            b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
            b2 = a * ((a + 1.0) - (a - 1.0) * c - sb);
            break;
        case 2:
            // The low shelf mirrored: the signs of the cosine terms are swapped, so the full gain
            // lies at the top end.
            a0 = (a + 1.0) - (a - 1.0) * c + sb;
            a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
            a2 = (a + 1.0) - (a - 1.0) * c - sb;
            b0 = a * ((a + 1.0) + (a - 1.0) * c + sb);
            b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
            b2 = a * ((a + 1.0) + (a - 1.0) * c - sb);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            // These four types share their poles and differ only in the numerator. Band pass has
            // gain 1 at its centre, low pass at 0 Hz, high pass at half the rate, and notch has
            // gain 0 at its centre.
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            if (t == 3)
            {
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
            }
            else if (t == 4)
            {
                b0 = (1.0 - c) / 2.0;
                b1 = 1.0 - c;
                b2 = (1.0 - c) / 2.0;
            }
            else if (t == 5)
            {
                b0 = (1.0 + c) / 2.0;
                b1 = -(1.0 + c);
                b2 = (1.0 + c) / 2.0;
            }
            else
            {
                b0 = 1.0;
                b1 = -2.0 * c;
                b2 = 1.0;
            }
            break;
        case 7:
            // a0 stays 1 and the other terms 0, so this only scales the signal.
            b0 = a;
            break;
        default:
            return {};
    }

    Coefficients k;
    // Dividing by a0 makes the leading denominator term 1, so it is not stored;
    // getMagnitudeForFrequency relies on that.
    k.b0 = b0 / a0;
    k.b1 = b1 / a0;
    k.b2 = b2 / a0;
    k.a1 = a1 / a0;
    k.a2 = a2 / a0;
    return k;
}

// Linear gain of the published coefficients at f hertz. Numerator and denominator are squared
// magnitudes written out in cosines, so no complex arithmetic is needed. With b0 at 2 and the rest
// 0, n is 4, d is 1 and the result is 2.
double BiquadPeakEQCoeffs::getMagnitudeForFrequency (double f) const
{
    const double w = juce::MathConstants<double>::twoPi * f / sampleRate;
    const auto& k = coefficients;
    const double cw = std::cos (w), c2w = std::cos (2.0 * w);
    const double n =
        k.b0 * k.b0 + k.b1 * k.b1 + k.b2 * k.b2 + 2.0 * ((k.b0 + k.b2) * k.b1 * cw + k.b0 * k.b2 * c2w);
    const double d = 1.0 + k.a1 * k.a1 + k.a2 * k.a2 + 2.0 * ((k.a1 * k.a2 + k.a1) * cw + k.a2 * c2w);
    return std::sqrt (n / d);
}

void BiquadPeakEQCoeffs::updateIconNames()
{
    // Rows follow the band type, columns are frequency, gain and width. For types 3 to 6 the gain
    // parameter shows the "q" icon and the width shows "empty".
    static const char* const icons[8][3] = {
        {"pk-freq", "pk-gain", "q"}, {"ls-freq", "ls-gain", "q"},  {"hs-freq", "hs-gain", "q"},
        {"bp-freq", "q", "empty"},   {"lp-freq", "q", "empty"},    {"hp-freq", "q", "empty"},
        {"nt-freq", "q", "empty"},   {"empty", "volume", "empty"},
    };

    // The table has no rows for types 8 to 10, so those keep the icons already set.
    if (bandType < 0 || bandType > 7)
        return;

    setIconIfDifferent (frequency, icons[bandType][0]);
    setIconIfDifferent (gain, icons[bandType][1]);
    setIconIfDifferent (width, icons[bandType][2]);
}

// When one of gain and width is grabbed, the other one remembers its own starting value; the
// remaining parameters need nothing.
void BiquadPeakEQCoeffs::interactionStarted (Parameter& parameter, const juce::MouseEvent&)
{
    if (&parameter == &gain)
        width.rememberNormalisedStart();
    else if (&parameter == &width)
        gain.rememberNormalisedStart();
}

juce::PopupMenu BiquadPeakEQCoeffs::buildBandTypeMenu()
{
    juce::PopupMenu menu;
    BandTypeParameter::getSharedInstance().addOptionsToMenu (menu, 0);
    return menu;
}

int BiquadPeakEQCoeffs::bandTypeFromMenuResult (int result)
{
    // Menu results count from 1 and 0 means dismissed, hence the subtraction. Result 7 picks the
    // seventh option and returns its value, 8; a result without an option returns -1.
    const auto& options = BandTypeParameter::getSharedInstance().getOptions();
    if (auto* option = options[result - 1])
        return (int)option->getValue();

    return -1;
}

int BiquadPeakEQCoeffs::chooseBandTypeFromMenu()
{
    // Blocks until the menu closes. It only reports the choice, so the caller has to check for -1
    // and apply the type itself.
    return bandTypeFromMenuResult (buildBandTypeMenu().show());
}
