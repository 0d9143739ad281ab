#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <exception>

class CCommInterface;

// The loop test's command sequences, run as jobs of the device session: the
// operating mode (group 0, item 0: 2 holds the outputs fixed, 0 is normal
// operation) and each output's held value (item 5 of the output's group, in
// hundredths of a percent).
namespace LoopTestCommands
{
// The value output channel holds, as a percentage text with two decimals.
QString ReadHeldOutput(CCommInterface& comm, int channel);
// Holds the outputs fixed, then reads what channels of them hold into held
// (as far as the reads went when one fails).
void FixOutputs(CCommInterface& comm, int channels, QStringList* held);
// Back to normal operation.
void ReturnToNormal(CCommInterface& comm);

// What WriteHeldOutputs did: the channel that was not written (-1: all
// were), why (its failure), and what the device holds there, or why that
// could not be read either.
struct HELDWRITE
{
    int nFailed = -1;
    std::exception_ptr pFailure;
    QString strHeld;
    std::exception_ptr pReadFailure;
};
// Writes values to the first channels of total outputs; stops at the first
// that fails and reads what the device holds there. A channel below total
// not written (its value was refused before anything was sent) is read back
// as a failed one is.
HELDWRITE WriteHeldOutputs(CCommInterface& comm, const std::array<int, 4>& values, int channels, int total);
} // namespace LoopTestCommands
