#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// How one simulated transmitter behaves: its type, where its port appears,
// how fast it talks and which faults it shows. Filled from the command line
// of orvanto-devsim or directly by a test.
class CSimOptions
{
public:
    // Device type letter: 'V', 'T', 'R', 'M' or 'S'.
    char m_chType = 'V';
    // Symbolic link to the pseudo-terminal's slave side; empty for none.
    QString m_strLink;
    // Wire trace file (appended to); empty for none.
    QString m_strTrace;
    // Line speed in bit/s for pacing; 0 = unpaced.
    int m_nBaud = 0;
    // With pacing: each answer arrives in one piece once its last byte is
    // through (as a USB adapter hands over a packet), and the simulator
    // sleeps instead of spinning for exact byte times. Far less CPU for many
    // simulators on one machine; the line's time per answer is the same.
    bool m_bWholeAnswers = false;
    // Pause between the end of a command and the start of its answer.
    int m_nTurnaroundMs = 0;
    // Answer the first N commands, then nothing at all; -1 = off.
    int m_nNoAnswerAfter = -1;
    // Ignore every Nth command silently; 0 = off.
    int m_nDropEvery = 0;
    // Answer every Nth command with bytes that are not a valid answer; 0 = off.
    int m_nGarbageEvery = 0;
    // Each fault of m_nDropEvery and m_nGarbageEvery lasts this many commands
    // in a row (commands N to N + K - 1, 2N to 2N + K - 1, ...): a read the
    // program sends once more meets the fault again.
    int m_nFaultRun = 1;
    // Answer command number N (counted from 1) MS ms late; the device takes
    // no command meanwhile, as a busy device does; N = 0: off.
    int m_nLateAnswer = 0;
    int m_nLateAnswerMs = 0;
    // Answer group selections with a lower-case "denter item".
    bool m_bLowercaseG = false;
    // Send answers byte by byte with this pause between bytes; 0 = off.
    int m_nSplitBytesMs = 0;
    // After N commands the port disappears; -1 = off.
    int m_nHangupAfter = -1;
    // After a hang-up a new port appears after this many ms; -1 = never.
    int m_nReturnAfterMs = -1;
    // Identity text answered instead of the type's own; used when m_bIdentitySet.
    QByteArray m_baIdentity;
    bool m_bIdentitySet = false;
    // Settings locked: status bit 3 set, writes answered but not applied.
    bool m_bLocked = false;
    // The input signal held at this percentage of the input range
    // (ten-thousandths), without the slow wave; nullopt lets it move.
    std::optional<int> m_nInputPercent;
    // How far the device's own reading of its input is off, in
    // ten-thousandths of a percent of span, as a device out of calibration
    // is; its input zero and span adjustment correct it.
    int m_nInputError = 0;
    // A FIFO (made when missing) whose lines "input PERCENT" change the held
    // input while the simulator runs; empty for none.
    QString m_strControl;
    // --help was given.
    bool m_bHelp = false;
    bool m_bVersion = false;
};

// Parses the arguments that follow the program name. On failure returns false
// and puts a one-line reason in *error (if error is not null); *out is then
// left in an unspecified state.
bool ParseSimOptions(const QStringList& args, CSimOptions* out, QString* error);

// A percentage such as "62.5" or "-0.4" (at most four decimals) in
// ten-thousandths, when it lies within minimum..maximum percent.
std::optional<int> ParsePercent(const QString& text, int minimum, int maximum);

// The held input a control line "input PERCENT" asks for (ten-thousandths),
// or nullopt for a line that is not one.
std::optional<int> ParseControlLine(const QByteArray& line);

// The full help text: usage line, every option, examples.
QString SimUsageText();
