/*
 * Builds one complete group member for the analyser tests and reads channel switches back as text.
 * The constructor names the analyser, creates its references and then joins the group; the
 * destructor leaves the group first and drops the references before the analyser they point to.
 * The group is held by reference, so it has to outlive its members.
 */
#pragma once

#include "Orbolib/analyser/AnalyserReferences.h"
#include "Orbolib/analyser/AnalyzerList.h"
#include "Orbolib/analyser/StereoAnalyzer.h"
#include "Orbolib/analyser/StereoAnalyzerReference.h"

#include <memory>

namespace analyserTest
{
/** One instance of a group: its name, analyser and references; it leaves the group when it goes. */
template <class AnalyserType = StereoAnalyzer> struct Member
{
    Member (AnalyserSettings& settings, AnalyzerList& g, const juce::String& instanceName)
        : group (g)
        , analyser (&settings)
    {
        name.setName (instanceName);
        analyser.setNameSource (&name);
        references = std::make_unique<AnalyserReferences> (&analyser, &group);
        group.addAnalyser (&analyser);
    }

    ~Member()
    {
        group.removeAnalyser (&analyser);
        references.reset();
    }

    StereoAnalyzerReference* own() const
    {
        // The cast yields null for a missing reference as well as for one of another type, so
        // callers check for null.
        return dynamic_cast<StereoAnalyzerReference*> (references->getOwnReference());
    }

    StereoAnalyzerReference* entryFor (Analyser& other) const
    {
        return dynamic_cast<StereoAnalyzerReference*> (references->findReference (&other));
    }

    AnalyzerList& group;
    SimpleNamableObject name;
    // Declared after the name, so it is destroyed first and its name source stays valid to the
    // end.
    AnalyserType analyser;
    std::unique_ptr<AnalyserReferences> references;
};

/** Left, right, mid, side as '1' and '0'. */
inline juce::String switchStates (ChannelSwitches& s)
{
    // With only the side switch on, the text is "0001".
    juce::String text;
    for (auto* p : {&s.getLeft(), &s.getRight(), &s.getMid(), &s.getSide()})
        text << (p->isOn() ? "1" : "0");
    return text;
}

} // namespace analyserTest
