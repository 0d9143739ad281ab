/*
 * Sends the loop test's commands over a link whose mutex nothing here locks. Each function selects
 * its group before it reads or writes: group 0 for the operating mode, channel + 1 for an output's
 * held value.
 */
#include "device/LoopTestCommands.h"

#include "link/CommInterface.h"
#include "parameters/ValueConversion.h"

namespace LoopTestCommands
{
QString ReadHeldOutput(CCommInterface& comm, int channel)
{
    comm.SelectGroup(channel + 1);
    int32_t value = 0;
    ScanIntegers(comm.ReadItem(5), 1, &value);
    return FormatScaled(value, 2);
}

// Appends to held channel by channel, so a read that throws leaves the earlier channels' values in
// it.
void FixOutputs(CCommInterface& comm, int channels, QStringList* held)
{
    comm.SelectGroup(0);
    comm.WriteItem(0, QStringLiteral("2"));
    for (int ch = 0; ch < channels; ++ch)
        held->append(ReadHeldOutput(comm, ch));
}

void ReturnToNormal(CCommInterface& comm)
{
    comm.SelectGroup(0);
    comm.WriteItem(0, QStringLiteral("0"));
}

HELDWRITE WriteHeldOutputs(CCommInterface& comm, const std::array<int, 4>& values, int channels, int total)
{
    HELDWRITE result;
    // Fewer values than outputs counts as a failure at the first output without one: with 2 of 4,
    // outputs 0 and 1 are written and output 2 is read back. A write that throws puts its own
    // channel here instead.
    result.nFailed = channels < total ? channels : -1;
    for (int ch = 0; ch < channels; ++ch) {
        try {
            comm.SelectGroup(ch + 1);
            comm.WriteItem(5, QString::number(values[size_t(ch)]));
        } catch (...) {
            result.nFailed = ch;
            result.pFailure = std::current_exception();
            break;
        }
    }
    if (result.nFailed < 0)
        return result;
    // The channel takes what the device holds.
    try {
        result.strHeld = ReadHeldOutput(comm, result.nFailed);
    } catch (...) {
        result.pReadFailure = std::current_exception();
    }
    return result;
}
} // namespace LoopTestCommands
