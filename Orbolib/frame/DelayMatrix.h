#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class DelayMatrix;

/** One one-channel delay line of a delay matrix, from one source channel (row) to one target channel
 * (column). */
class DelayMatrixCell
{
public:
    DelayMatrixCell (DelayMatrix& owner, int row, int column, float gain);

    /** Stores the delay in samples and updates the line. */
    void setDelay (int samples);

    /** Active cells join the matrix's active list with a silent line of the delay's length; others
        leave it with an empty line. */
    void update();

    int getDelay() const noexcept { return delay; }
    float getGain() const noexcept { return gain; }
    void setGain (float newGain) noexcept { gain = newGain; }
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    int getWritePosition() const noexcept { return writePosition; }
    const juce::AudioBuffer<float>& getDelayLine() const noexcept { return delayLine; }

private:
    juce::AudioBuffer<float> delayLine{1, 0};
    int writePosition = 0;
    int delay = 0;
    float gain;
    int row;
    int column;
    DelayMatrix& matrix;

    JUCE_DECLARE_NON_COPYABLE (DelayMatrixCell)
};

/** The rows by columns of delay cells of an audio connection. */
class DelayMatrix
{
public:
    /** In this mode a cell stays active at zero gain. */
    static constexpr int keepsSilentCells = 2;

    DelayMatrix() = default;
    ~DelayMatrix();

    /** Rebuilds the cells: rows by columns, gain 1 where row and column meet on the diagonal, 0 elsewhere. */
    void setSize (int numRows, int numColumns);

    /** Every cell, row by row and column by column, gets the delay. */
    void setDelay (int samples);

    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }
    int getNumRows() const noexcept { return numRows; }
    int getNumColumns() const noexcept { return numColumns; }

    /** The cell at row and column, or null outside the matrix. */
    DelayMatrixCell* getCell (int row, int column) const;
    const juce::Array<DelayMatrixCell*>& getActiveCells() const noexcept { return activeCells; }

private:
    friend class DelayMatrixCell;

    juce::OwnedArray<juce::OwnedArray<DelayMatrixCell>> rows;
    juce::Array<DelayMatrixCell*> activeCells;
    int mode = 0;
    int numRows = 0;
    int numColumns = 0;

    JUCE_DECLARE_NON_COPYABLE (DelayMatrix)
};
