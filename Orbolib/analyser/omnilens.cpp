/*
 * Feeds one analyser from an audio tap and ties it to the group of its name, its references and
 * its stored state. The constructor builds the analyser, then the references on top of it, and
 * joins the group last; the destructor undoes this in reverse. Audio passes through pushAudio,
 * which converts float channels to interleaved double pairs in the frames buffer and hands them to
 * the analyser. State and sample rate go to the analyser and its partners in a fixed order.
 */
#include "omnilens.h"

#include "omnilensUI.h"

#include "Orbolib/gui/ParameterPropertyComp.h"

omnilens::omnilens (const juce::String& name, omnilensSettings& s)
    : XmlAble (name)
    , tapName (name)
    , settings (&s.getAnalyserSettings())
    , group (AnalyzerList::getForGroup (name))
    , analyser (std::make_unique<StereoAnalyzer> (&s.getAnalyserSettings()))
{
    analyser->setNameSource (&s.getNameObject());
    references = std::make_unique<AnalyserReferences> (analyser.get(), group.get());
    analyser->setPrefix (name);
    references->setPrefix (name);
    frames.setSize (defaultBlockFrames);

    if (auto* g = group.get())
        g->addAnalyser (analyser.get());
}

omnilens::~omnilens()
{
    // Cleared first, so that weak holders such as an open view read null before the members go.
    masterReference.clear();

    if (auto* g = group.get())
        g->removeAnalyser (analyser.get());

    // The references were built with a pointer to the analyser, so they go before it.
    references.reset();
    analyser.reset();
}

void omnilens::prepare (int maximumBlockFrames)
{
    // Resizes the buffer that pushAudio writes into, so it must not run at the same time as a
    // push. The minimum of 1 keeps the chunk size positive; with 0, pushAudio would drop each
    // block.
    frames.setSize (juce::jmax (1, maximumBlockFrames));
}

void omnilens::pushAudio (const juce::AudioBuffer<float>& block) noexcept
{
    const int channels = block.getNumChannels();
    const int total = block.getNumSamples();
    const int chunk = frames.getSize();
    if (channels <= 0 || total <= 0 || chunk <= 0)
        return;

    const float* left = block.getReadPointer (0);
    const float* right = block.getReadPointer (channels > 1 ? 1 : 0);
    __m128d* out = frames.getData();

    // With a buffer of 1024 frames, a block of 2500 goes out as 1024, 1024 and 452.
    for (int start = 0; start < total; start += chunk)
    {
        const int count = juce::jmin (chunk, total - start);
        const float* l = left + start;
        const float* r = right + start;
        int i = 0;
        // Two frames at a time: [r0 r1] and [l0 l1] become the pairs (r0, l0) and (r1, l1).
        for (; i + 2 <= count; i += 2)
        {
            // The 64-bit load reads exactly two floats and needs no alignment, so it neither runs
            // past the end of the channel nor depends on where the chunk starts.
            const __m128d rr = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (r + i))));
            const __m128d ll = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l + i))));
            out[i] = _mm_unpacklo_pd (rr, ll);
            out[i + 1] = _mm_unpackhi_pd (rr, ll);
        }
        // Takes the last frame of an odd count. _mm_set_pd names the high lane first, so left
        // lands in the second lane as in the paired loop.
        for (; i < count; ++i)
            out[i] = _mm_set_pd ((double) l[i], (double) r[i]);
        analyser->pushSamples (out, count);
    }
}

// The message goes out last, when settings and analyser both have the new rate, so a view that
// redraws on it finds them in agreement.
void omnilens::setSampleRate (double rate)
{
    auto* s = settings.get();
    if (s != nullptr)
        s->setSampleRate (rate);
    analyser->setSampleRate (rate);

    // The grid draws from the rate; only the settings' message redraws it.
    if (s != nullptr)
        s->notifyChanged();
}

void omnilens::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("bgimage", backgroundImage.getFile().getFullPathName());
    analyser->addToXml (element, xmlFlags);
    references->addToXml (element, xmlFlags);
}

void omnilens::readState (const juce::XmlElement& element, int xmlFlags, juce::UndoManager* undoManager)
{
    const auto path = element.getStringAttribute ("bgimage");
    // juce::File expects an absolute path, so a relative or missing one becomes the empty file,
    // which also replaces a picture set earlier.
    backgroundImage.setFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    analyser->loadFromXml (&element, xmlFlags, undoManager);
    // A restored id may clash with another member: the group renews it; no name is cleared.
    if (auto* g = group.get())
        g->addAnalyser (analyser.get());
    // Loaded after the group has settled the analyser's id.
    references->loadFromXml (&element, xmlFlags, undoManager);
}

void omnilens::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element != nullptr)
        readState (*element, xmlFlags, undoManager);
}

juce::Component* omnilens::createUI()
{
    return new omnilensUI (*this);
}

juce::Array<juce::PropertyComponent*> omnilens::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;
    if (auto* s = settings.get())
        rows.add (new ParameterPropertyComp (s->getRefreshRateParameter()));
    return rows;
}
