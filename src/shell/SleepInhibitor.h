#pragma once

#include <QObject>
#include <QString>
#include <vector>

// Keeps the computer from sleeping and the screen from blanking while a
// device is connected, through the desktop's session services (the
// freedesktop screen saver and power management interfaces) where the
// desktop offers them. Without a session bus, or when a service is missing
// or refuses, nothing happens and nothing is reported. Never blocks: the
// calls are asynchronous.
class CSleepInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit CSleepInhibitor(QObject* parent = nullptr);
    ~CSleepInhibitor() override;

    // On: ask every service to inhibit; off: release what was granted.
    // Repeating the current state does nothing.
    void SetActive(bool active, const QString& reason = {});
    bool IsActive() const { return m_bActive; }

private:
    struct Service
    {
        const char* service;
        const char* path;
        const char* interface;
    };
    void Inhibit(const Service& service, const QString& reason);
    void Release();
    static bool HasSessionBus();

    struct Grant
    {
        const Service* pService;
        uint cookie;
    };
    bool m_bActive = false;
    // Incremented on every change, so a late grant of an earlier request is
    // released at once.
    quint64 m_nGeneration = 0;
    std::vector<Grant> m_grants;
};
