#pragma once

/** The sample rate at which its owner processes; envelope followers and the saturation and
    channel-strip effects derive their attack and release coefficients from it. */
class EnvelopeTimebase
{
public:
    EnvelopeTimebase() = default;
    ~EnvelopeTimebase() = default;

    void setSampleRate (double rate) { sampleRate = rate; }
    double getSampleRate() const { return sampleRate; }

private:
    double sampleRate = 44100.0;
};
