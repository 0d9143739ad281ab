// The simulator as a calibrator drives it: a held input, a reading that is
// off and corrected by the fine adjustment, and a FIFO that moves the input.
#include "tools/CliRun.h"
#include "tools/DevSimLine.h"

#include "devsim/DeviceSimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using clitest::StartSimulator;
const auto Read = &DevSimRead;
const auto Write = &DevSimWrite;

// Writes text into the FIFO as a writer that comes and goes.
void WriteFifo(const QString& path, const QByteArray& text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.constData(), static_cast<size_t>(text.size())), text.size());
    ::close(fd);
}
} // namespace

TEST(DevSimInput, OptionsHoldTheInputAndPutTheReadingOff)
{
    const struct
    {
        QStringList args;
        std::optional<int> held;
        int error;
    } cases[] = {
        {{"--input", "25"}, 250000, 0},
        {{"--input=62.5"}, 625000, 0},
        {{"--input", "-10", "--input-error", "-0.4"}, -100000, -4000},
        {{"--input", "110", "--input-error=10"}, 1100000, 100000},
        {{"--input-error", "0.0001"}, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        CSimOptions options;
        QString error;
        ASSERT_TRUE(ParseSimOptions(c.args, &options, &error)) << c.args.join(' ').toStdString();
        EXPECT_EQ(options.m_nInputPercent, c.held) << c.args.join(' ').toStdString();
        EXPECT_EQ(options.m_nInputError, c.error) << c.args.join(' ').toStdString();
    }
    for (const QStringList& args :
         {QStringList{"--input", "110.01"}, QStringList{"--input", "1e1"}, QStringList{"--input", "50.00001"},
          QStringList{"--input", "inf"}, QStringList{"--input-error", "10.5"}, QStringList{"--input", ""},
          QStringList{"--control", ""}, QStringList{"--input", "5,5"}}) {
        CSimOptions options;
        QString error;
        EXPECT_FALSE(ParseSimOptions(args, &options, &error)) << args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(args.at(0))) << error.toStdString();
    }
}

TEST(DevSimInput, ReadingIsOffAndTheInputAdjustmentCorrectsIt)
{
    CSimOptions options;
    options.m_nInputPercent = 250000;
    options.m_nInputError = 4000; // 0.4 % of span
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    // 25.4 % of 4..20 mA is 8.064 mA; the outputs follow the reading.
    EXPECT_EQ(Read(line, 1, 2), "D254000");
    EXPECT_EQ(Read(line, 1, 1), "D80640");
    EXPECT_EQ(Read(line, 2, 5), "D254000");
    EXPECT_EQ(Read(line, 2, 4), "D80640");
    // The fine adjustment's input zero of -0.4 % puts it right.
    Write(line, 1, 81, "-4000 1000000");
    EXPECT_EQ(Read(line, 1, 2), "D250000");
    EXPECT_EQ(Read(line, 1, 1), "D80000");
    EXPECT_EQ(Read(line, 3, 4), "D80000");
    // A span trim scales the reading.
    Write(line, 1, 81, "0 1010000");
    EXPECT_EQ(Read(line, 1, 2), "D256540");
    // The held input stays still: no wave, no noise.
    simulator->SetInputError(0);
    Write(line, 1, 81, "0 1000000");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Read(line, 1, 2), "D250000");
}

TEST(DevSimInput, TypeMReadingFollowsTheSameAdjustment)
{
    CSimOptions options;
    options.m_chType = 'M';
    options.m_nInputPercent = 500000;
    options.m_nInputError = -2500;
    auto simulator = StartSimulator(options);
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(Read(line, 1, 5), "D497500");
    Write(line, 1, 81, "2500 1000000");
    EXPECT_EQ(Read(line, 1, 5), "D500000");
    EXPECT_EQ(Read(line, 2, 3), "D500000");
}

TEST(DevSimInput, ControlFifoMovesTheInputWhileItRuns)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("control"));
    CSimOptions options;
    options.m_nInputPercent = 0;
    options.m_strControl = fifo;
    auto simulator = StartSimulator(options);
    // Made when missing, and a FIFO.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    CDevSimLine line(simulator->SlavePath());
    EXPECT_EQ(Read(line, 1, 2), "D0");

    // One writer, then another after the first closed (the FIFO is opened
    // again); bad lines change nothing; a last line without its line end
    // counts.
    WriteFifo(fifo, "input 62.5\n");
    EXPECT_TRUE(DevSimWaitFor([&] { return Read(line, 1, 2) == "D625000"; }, 10000));
    WriteFifo(fifo, "input 200\nbogus\ninput\ninput 1e2\n");
    WriteFifo(fifo, "input 75");
    EXPECT_TRUE(DevSimWaitFor([&] { return Read(line, 1, 2) == "D750000"; }, 10000));
    EXPECT_EQ(Read(line, 4, 4), "D160000");

    simulator->Stop();
    // The FIFO it made goes with it.
    EXPECT_FALSE(QFileInfo::exists(fifo));
}

TEST(DevSimInput, ControlLinesThatAreRefused)
{
    CDeviceSimulator simulator(CSimOptions{});
    for (const char* line : {"input", "input x", "input 62.5 7", "Input 5", "input 110.5", "output 5", ""})
        EXPECT_FALSE(simulator.ApplyControlLine(line)) << line;
    EXPECT_TRUE(simulator.ApplyControlLine("  input   -2.25 "));
    EXPECT_EQ(simulator.ReadAnswer(1, 2), "D-22500");
}

TEST(DevSimInput, ControlPathThatIsNoFifoIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CSimOptions options;
    options.m_strControl = path;
    CDeviceSimulator simulator(options);
    QString error;
    EXPECT_FALSE(simulator.Start(&error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // What was there stays.
    EXPECT_TRUE(QFileInfo(path).isFile());
}
