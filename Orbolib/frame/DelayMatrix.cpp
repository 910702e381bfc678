/*
 * Keeps a grid of one-channel delay lines and a list of those in use. setSize creates the cells
 * but activates none; setDelay then runs update on each, which sizes its line and adds it to or
 * drops it from the active list. A later change of gain or mode shows in that list only after
 * another update.
 */
#include "DelayMatrix.h"

DelayMatrixCell::DelayMatrixCell (DelayMatrix& owner, int cellRow, int cellColumn, float cellGain)
    : gain (cellGain)
    , row (cellRow)
    , column (cellColumn)
    , matrix (owner)
{
}

void DelayMatrixCell::setDelay (int samples)
{
    delay = juce::jmax (0, samples);
    update();
}

void DelayMatrixCell::update()
{
    // With mode 0 and the gains from setSize, a 2 by 2 matrix has two active cells, the diagonal
    // ones; with keepsSilentCells it has four.
    const bool active = row < matrix.numRows && column < matrix.numColumns &&
                        (gain != 0.0f || matrix.mode == DelayMatrix::keepsSilentCells);

    if (active)
    {
        writePosition = 0;
        matrix.activeCells.addIfNotAlreadyThere (this);
        delayLine.setSize (1, delay, false, false, true);
        // clear() only writes when the line is not flagged silent, and flags it afterwards.
        delayLine.clear();
    }
    else
    {
        matrix.activeCells.removeAllInstancesOf (this);
        delayLine.setSize (1, 0, false, false, true);
    }
}

DelayMatrix::~DelayMatrix()
{
    activeCells.clear();
    rows.clear();
}

void DelayMatrix::setSize (int newRows, int newColumns)
{
    // The active list points at cells that rows owns, so it is emptied before they are deleted.
    activeCells.clear();
    rows.clear();
    numRows = juce::jmax (0, newRows);
    numColumns = juce::jmax (0, newColumns);

    for (int r = 0; r < numRows; ++r)
    {
        auto* cells = rows.add (new juce::OwnedArray<DelayMatrixCell>());

        for (int c = 0; c < numColumns; ++c)
            cells->add (new DelayMatrixCell (*this, r, c, r == c ? 1.0f : 0.0f));
    }
}

void DelayMatrix::setDelay (int samples)
{
    for (auto* cells : rows)
        for (auto* cell : *cells)
            cell->setDelay (samples);
}

DelayMatrixCell* DelayMatrix::getCell (int row, int column) const
{
    if (!juce::isPositiveAndBelow (row, rows.size()) || !juce::isPositiveAndBelow (column, rows[row]->size()))
        return nullptr;

    return rows[row]->getUnchecked (column);
}
