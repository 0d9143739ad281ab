#include "platform/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

namespace
{
speed_t SpeedOf(int baudRate)
{
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B1200;
    }
}

tcflag_t SizeOf(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}
// A USB serial adapter holds received bytes back for its latency timer
// (often 16 ms) unless its driver is asked for low latency; with one short
// answer per command that would dominate a whole upload. Drivers without the
// flag (and pseudo-terminals) refuse the request, which is fine.
void AskForLowLatency([[maybe_unused]] int fd)
{
#ifdef __linux__
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY))
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &serial);
#endif
}
} // namespace

CSerialPort::~CSerialPort()
{
    Close();
}

bool CSerialPort::Open(const QString& path, int* error)
{
    Close();
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    // Told here, where the reason is plain, rather than as line settings
    // that cannot be applied.
    if (::isatty(fd) != 1) {
        ::close(fd);
        if (error)
            *error = ENOTTY;
        return false;
    }
    // A second opener (even a privileged one, which TIOCEXCL lets through)
    // meets the advisory lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        if (error)
            *error = e;
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    AskForLowLatency(fd);
    // Blocking from here on; reads end by the termios time-out.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_nAppliedTenths = -1;
    return true;
}

void CSerialPort::Close()
{
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CSerialPort::Failed(int error)
{
    m_nLastError = error;
    return false;
}

bool CSerialPort::SetLine(int baudRate, int dataBits, int parity, int stopBits)
{
    if (m_fd < 0)
        return Failed(EBADF);
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return Failed(errno);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= CLOCAL | CREAD | SizeOf(dataBits);
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits != 0)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 10;
    ::cfsetispeed(&tio, SpeedOf(baudRate));
    ::cfsetospeed(&tio, SpeedOf(baudRate));
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Failed(errno);
    m_nAppliedTenths = 10;
    // Modem lines: a pseudo-terminal has none and refuses; that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIC, &lines);
    return true;
}

bool CSerialPort::SetReadTimeout(int milliseconds)
{
    if (m_fd < 0)
        return Failed(EBADF);
    m_nReadTimeoutMs = milliseconds < 1 ? 1 : milliseconds;
    // The wait itself is poll()'s, to the millisecond; the line's own
    // time-out (in tenths, at least one) only bounds a read that poll()
    // let through.
    int tenths = (milliseconds + 99) / 100;
    tenths = tenths < 1 ? 1 : (tenths > 255 ? 255 : tenths);
    if (tenths == m_nAppliedTenths)
        return true;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return Failed(errno);
    if (tio.c_cc[VMIN] != 0 || tio.c_cc[VTIME] != tenths) {
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = static_cast<cc_t>(tenths);
        if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
            return Failed(errno);
    }
    m_nAppliedTenths = tenths;
    return true;
}

int CSerialPort::ReadByte(unsigned char* byte)
{
    return Read(byte, 1);
}

int CSerialPort::Read(unsigned char* buffer, int size)
{
    if (m_fd < 0)
        return -1;
    pollfd ready{m_fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, m_nReadTimeoutMs);
    // A signal that interrupts the wait (a tool being stopped) ends it like
    // the time-out; the reader then sees its abort flag.
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return 0;
    if (polled < 0 || (ready.revents & POLLNVAL))
        return -1;
    // Readable, hung up or failed: the read tells which.
    const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(size));
    if (n > 0)
        return static_cast<int>(n);
    if (n == 0 || errno == EINTR)
        return 0;
    return -1;
}

bool CSerialPort::Write(const QByteArray& bytes)
{
    if (m_fd < 0)
        return Failed(EBADF);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A device that went away refuses every write; anything else
            // (a full buffer) loses the command, which shows as no answer.
            const int error = errno;
            if (error == EIO || error == ENXIO || error == ENODEV || error == EBADF)
                return Failed(error);
            return true;
        }
        p += n;
        left -= n;
    }
    ::tcdrain(m_fd);
    return true;
}

void CSerialPort::DiscardInput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

QString SerialDevicePath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    QString rest = name;
    if (rest.startsWith(QLatin1String("\\\\.\\")))
        rest = rest.mid(4);
    if (rest.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = rest.mid(3).toInt(&ok);
        if (ok && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return QStringLiteral("/dev/") + rest;
}

QString SerialDeviceGroup(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}
