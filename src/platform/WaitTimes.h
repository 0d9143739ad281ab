#pragma once

// How long the program waits, in milliseconds: for the next byte of a
// device's answer, for a line to fall quiet, for a lost port to come back,
// before a download leaves the setting mode, after a poll that failed, and
// for the picture of a run. One source for all of them, so that the tests
// can shorten every wait at once; in normal use these are the program's own
// values and nothing changes them.
struct CWaitTimes
{
    // No byte for this long ends a read: the device does not answer.
    int nReadTimeoutMs = 1000;
    // The line stays quiet this long after a second attempt that may have
    // taken a late answer for its own.
    int nLateAnswerQuietMs = 200;
    // A lost port is opened again for up to this long, a try every
    // nPortRetryMs.
    int nPortReturnMs = 3000;
    int nPortRetryMs = 100;
    // The device stores the settings of a download before it leaves the
    // setting mode.
    int nSettleMs = 1000;
    // Pause after a failed or impossible poll.
    int nPollPauseMs = 200;
    // A picture run takes its picture at the latest after this long.
    int nPictureWaitMs = 10000;

    // Every wait multiplied by factor (above 0, at most 1), none shorter
    // than 1 ms.
    CWaitTimes Scaled(double factor) const;

    // The waits in force: the program's own, multiplied by the factor in
    // the environment variable below when it holds one (read once, at the
    // first call), or what SetCurrent gave last.
    static CWaitTimes Current();
    static void SetCurrent(const CWaitTimes& times);

    // A test aid, never set in normal use: ORVANTO_TEST_TIME_SCALE=0.2 makes
    // every wait a fifth as long, in the tests' child processes too.
    static constexpr const char* kTimeScaleVariable = "ORVANTO_TEST_TIME_SCALE";
    // The factor a text of that variable gives, or 1 when it gives none
    // (not a number, not above 0, or above 1).
    static double ScaleOf(const char* text);
};
