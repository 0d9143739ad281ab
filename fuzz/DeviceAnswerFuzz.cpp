// Device answers from outside: the input is what the device says. A
// pseudo-terminal stands in for the port; a responder thread answers each
// command the program sends with the next answer of the input and hangs up
// when they are used up, so the next read fails at once instead of after
// the read time-out. Through it runs an upload of the settings and, when
// asked, a status poll, each into a set of the type the first byte names.
//
// Input: byte 0 bits 0-2 the set's type (modulo 5), bit 3 poll after the
// upload, bits 4-7 the upload's selection (kSelections); the rest are the
// answers, each ending with a carriage return (a last one without gets it).
#include "FuzzSupport.h"

#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
using FuzzSupport::Finding;

constexpr int kSelections[16] = {0x0F00, -1, 0x0100, 0x0200, 0x0400, 0x0800, 0, 1, 2, 5, 6, 8, 10, 20, 21, 24};

// Set on the thread that runs one input: its pauses (the retry pause after a
// failed poll) end at once, so every run stays fast. Other threads, among
// them libFuzzer's own, sleep as usual.
thread_local bool t_skipPauses = false;
} // namespace

// The program's pauses reach nanosleep through the inline std::this_thread
// ::sleep_for; the link step wraps that symbol (fuzz/CMakeLists.txt).
extern "C" int __real_nanosleep(const struct timespec* request, struct timespec* remaining);
extern "C" int __wrap_nanosleep(const struct timespec* request, struct timespec* remaining)
{
    if (t_skipPauses)
        return 0;
    return __real_nanosleep(request, remaining);
}

namespace
{
// The device side of one run.
class CAnswerFeeder
{
public:
    explicit CAnswerFeeder(QList<QByteArray> answers) : m_answers(std::move(answers))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, name, sizeof name) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            std::perror("fuzz: pseudo-terminal");
            std::abort();
        }
        m_slavePath = QString::fromLocal8Bit(name);
        m_thread = std::thread([this] { Serve(); });
    }

    ~CAnswerFeeder()
    {
        const char byte = 0;
        while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        if (m_master >= 0)
            ::close(m_master);
    }

    QString SlavePath() const { return m_slavePath; }

private:
    void Serve()
    {
        QByteArray pending;
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                // No slave open for a moment (the program reopens the port).
                const timespec pause{0, 200000};
                __real_nanosleep(&pause, nullptr);
                continue;
            }
            pending.append(buffer, n);
            qsizetype cr;
            while ((cr = pending.indexOf('\r')) >= 0) {
                pending.remove(0, cr + 1);
                if (m_nNext >= m_answers.size()) {
                    // Hang up: every further read of the program fails at once.
                    ::close(m_master);
                    m_master = -1;
                    return;
                }
                WriteAll(m_answers[m_nNext++]);
            }
        }
    }

    void WriteAll(const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_master, p, static_cast<size_t>(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            p += n;
            left -= n;
        }
    }

    QList<QByteArray> m_answers;
    qsizetype m_nNext = 0;
    int m_master = -1;
    int m_wake[2] = {-1, -1};
    QString m_slavePath;
    std::thread m_thread;
};

QList<QByteArray> SplitAnswers(const uint8_t* data, size_t size)
{
    QList<QByteArray> answers;
    QByteArray current;
    for (size_t i = 0; i < size; ++i) {
        current += static_cast<char>(data[i]);
        if (data[i] == '\r') {
            answers << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        answers << current + '\r';
    return answers;
}

// What the windows show of a set read from a device.
void Display(const CParBase& set)
{
    set.WalkRows([&](int item) {
        try {
            set.GetItemString(item);
            set.GetItemText(item);
            set.FormatItemValue(item, set.GetItemValue(item), true);
        } catch (const CException&) {
        }
    });
    for (int i = 0; i < 4; ++i) {
        set.GetStatusWord(i);
        set.GetErrorWord(i);
    }
}

// A set read from a device can always be saved, and the file read back
// either loads or is refused with a message.
void SaveAndLoad(const CParBase& set)
{
    const QString path = FuzzSupport::ScratchPath("device.cfg");
    try {
        set.SaveFile(path);
    } catch (const CException& e) {
        Finding("a set read from the device cannot be saved", e.GetErrorText());
    }
    std::unique_ptr<CParBase> loaded = CreateParameterSet(set.m_nType);
    try {
        loaded->LoadFile(path);
    } catch (const CException&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init(FuzzSupport::ETexts::English);
    if (size == 0)
        return 0;
    const int type = (data[0] & 0x07) % CDeviceType::kTypeCount;
    const bool poll = (data[0] & 0x08) != 0;
    const int selection = kSelections[data[0] >> 4];

    CAnswerFeeder feeder(SplitAnswers(data + 1, size - 1));
    CCommInterface comm;
    CComSettings settings;
    settings.m_strCOMPortName = feeder.SlavePath();
    settings.m_strCOMPortDisplayName = feeder.SlavePath();
    try {
        comm.Connect(settings);
    } catch (const CException& e) {
        Finding("the pseudo-terminal does not open", e.GetErrorText());
    }

    CDeviceInterface device;
    device.m_pComm = &comm;
    device.m_pParSet = device.m_deviceType.SelectType(type)->Clone();
    device.m_pParSet->SetProgressSink(&device.m_progress);
    t_skipPauses = true;
    try {
        device.UploadSettings(selection);
        Display(*device.m_pParSet);
        SaveAndLoad(*device.m_pParSet);
    } catch (const CException&) {
    }
    if (poll) {
        for (int round = 0; round < 2; ++round) {
            try {
                device.PollDevice();
                Display(*device.m_pParSet);
            } catch (const CException&) {
            }
        }
    }
    t_skipPauses = false;
    return 0;
}
