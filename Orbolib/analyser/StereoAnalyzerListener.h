#pragma once

/** Told by a stereo analyser, on the audio thread and under its lock, that frames arrived. */
class StereoAnalyzerListener
{
public:
    virtual ~StereoAnalyzerListener() = default;

    /** Must only set a flag: it runs on the audio thread under the analyser's lock. */
    virtual void samplesArrived() = 0;
};
