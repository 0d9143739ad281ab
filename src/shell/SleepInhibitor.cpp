/*
 * Asks two desktop services over D-Bus to hold off sleep and keeps the cookie each one returns.
 * SetActive sends the requests, the replies fill m_grants later, and Release hands the cookies
 * back. Since replies can arrive after the state has changed, each request remembers the
 * generation it was made in.
 */
#include "shell/SleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace
{
const char kScreenSaver[] = "org.freedesktop.ScreenSaver";
const char kPowerManagement[] = "org.freedesktop.PowerManagement";
} // namespace

CSleepInhibitor::CSleepInhibitor(QObject* parent) : QObject(parent)
{
}

CSleepInhibitor::~CSleepInhibitor()
{
    Release();
}

// Looks first for an address in the environment, then for the socket named "bus" in the runtime
// directory.
bool CSleepInhibitor::HasSessionBus()
{
    // Only an existing session bus: no bus is started for this.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

void CSleepInhibitor::SetActive(bool active, const QString& reason)
{
    if (active == m_bActive)
        return;
    // The state changes even if no bus is found below, so a repeated request does not try again
    // until it has been switched off.
    m_bActive = active;
    ++m_nGeneration;
    if (!active) {
        Release();
        return;
    }
    // The order matters: sessionBus() is not touched unless a bus was found.
    if (!HasSessionBus() || !QDBusConnection::sessionBus().isConnected())
        return;
    // Static because the pending replies and the grants keep pointers to these entries after this
    // call returns.
    static const Service services[] = {
        {kScreenSaver, "/org/freedesktop/ScreenSaver", kScreenSaver},
        {kPowerManagement, "/org/freedesktop/PowerManagement/Inhibit", "org.freedesktop.PowerManagement.Inhibit"},
    };
    for (const Service& service : services)
        Inhibit(service, reason);
}

void CSleepInhibitor::Inhibit(const Service& service, const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service.service), QLatin1String(service.path),
                                                       QLatin1String(service.interface), QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // Switching on makes this 1 and switching off makes it 2, so a reply to the first request then
    // finds 1 against 2 and is given back.
    const quint64 generation = m_nGeneration;
    const Service* pService = &service;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation, pService] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        // A missing service or a refusal ends here, leaving no cookie to release.
        if (reply.isError())
            return;
        // Stored before the check below, because Release only gives back what is in the list.
        m_grants.push_back({pService, reply.value()});
        // Released meanwhile: give it back at once.
        if (generation != m_nGeneration || !m_bActive)
            Release();
    });
}

void CSleepInhibitor::Release()
{
    if (m_grants.empty())
        return;
    for (const Grant& grant : m_grants) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QLatin1String(grant.pService->service), QLatin1String(grant.pService->path),
                                           QLatin1String(grant.pService->interface), QStringLiteral("UnInhibit"));
        call << grant.cookie;
        // The reply is not awaited, so this can also run from the destructor without delay.
        QDBusConnection::sessionBus().asyncCall(call);
    }
    // Emptied so that a second Release does not return the same cookie twice.
    m_grants.clear();
}
