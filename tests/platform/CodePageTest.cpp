/*
 * Checks the byte-to-text conversion for device data in both directions, and a 32-bit millisecond
 * counter. The counter is tested by sleeping and by pushing it forward, with lower bounds a little
 * under the time slept.
 */
#include "platform/CodePage.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>
#include <thread>

TEST(CodePage, EveryByteRoundTripsAsTheCharacterOfTheSameCode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromDeviceBytes(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(text.at(b).unicode(), b);
    EXPECT_EQ(ToDeviceBytes(text), all);
}

TEST(CodePage, CharactersBeyondTheCodePageBecomeTheDefaultCharacter)
{
    // U+00B3 fits in one byte and stays 0xB3; U+65E5 does not and becomes a question mark.
    EXPECT_EQ(ToDeviceBytes(QStringLiteral("m\u00b3/\u65e5")), QByteArray("m\xb3/?"));
}

TEST(TickCount, AdvancesInMilliseconds)
{
    const uint32_t start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction keeps the span right even when the counter wraps between the reads.
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - start), 25u);
}

TEST(TickCount, AdvancingMovesTheCountOnAtOnceAndKeepsItRunning)
{
    const uint32_t start = GetTickCount();
    AdvanceTickCount(2000);
    const uint32_t advanced = GetTickCount();
    EXPECT_GE(static_cast<uint32_t>(advanced - start), 2000u);
    EXPECT_LT(static_cast<uint32_t>(advanced - start), 60000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - advanced), 25u);
}
