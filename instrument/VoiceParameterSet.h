#pragma once

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/TunParameter.h"

/**
    The volume, pan, pitch and predelay that every pad and every sound carries. A pad may bring
    its own volume and pan parameters; the owned ones exist then too, unused.
*/
class VoiceParameterSet
{
public:
    /** Either parameter may be null; the set then uses its own. */
    explicit VoiceParameterSet (Parameter* externalVolume = nullptr, Parameter* externalPan = nullptr);
    ~VoiceParameterSet();

    /** The parameters in use: external when given (and alive), else the owned ones. */
    Parameter& getVolume() const;
    Parameter& getPan() const;
    TunParameter& getPitch() noexcept { return pitch; }
    SimpleParameter& getPredelay() noexcept { return predelay; }
    const TunParameter& getPitch() const noexcept { return pitch; }
    const SimpleParameter& getPredelay() const noexcept { return predelay; }

    DBParameter& getOwnVolume() noexcept { return ownVolume; }
    PanParameter& getOwnPan() noexcept { return ownPan; }

    /** Appends the parameter elements: volume, pan, pitch, predelay. */
    void writeXml (juce::XmlElement* element, int xmlFlags);

    /** Restores the four parameters from their elements in element; missing ones stay. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager);

    /** Each of the four takes the other's normalised value. */
    void copyFrom (const VoiceParameterSet& other, juce::UndoManager* undoManager);

    /** Exchanges the four values of the two sets. */
    void swapWith (VoiceParameterSet& other, juce::UndoManager* undoManager);

    /** A predelay value v counts as v × |v| seconds (negative: earlier); a restored value is
        used within -1..1 (0 when not finite), as it sizes a voice's delay. */
    static double predelaySeconds (double value) noexcept
    {
        const auto v = Parameter::limitedValue (value, -1.0, 1.0, 0.0);
        return v * std::abs (v);
    }

private:
    juce::Array<Parameter*> inUse() const;

    juce::WeakReference<Parameter> volume;
    DBParameter ownVolume{"volume", -128.0, 128.0, 0.0};
    juce::WeakReference<Parameter> pan;
    PanParameter ownPan{"pan"};
    TunParameter pitch;
    SimpleParameter predelay{"predelay", -1.0, 1.0, 0.0};

    JUCE_DECLARE_NON_COPYABLE (VoiceParameterSet)
};
