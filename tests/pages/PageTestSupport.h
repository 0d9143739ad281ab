#pragma once

// Helpers of the device page tests: message boxes with their icons, a
// device polled the way the status thread polls it, and the language of a
// screenshot.
#include "device/DeviceInterface.h"
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "support/SimLink.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace PageTest
{
// Records every message box with its icon while it lives.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString&, MessageIcon icon, MessageButtons) {
                m_boxes.emplace_back(text, icon);
                return static_cast<int>(IDOK);
            });
    }
    ~BoxRecorder() { SetMessageBoxHandler(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<std::pair<QString, MessageIcon>> Take() { return std::exchange(m_boxes, {}); }

private:
    MessageBoxHandler m_previous;
    std::vector<std::pair<QString, MessageIcon>> m_boxes;
};

// A simulated transmitter polled by the device operations on the test's
// thread; each poll gives a snapshot of the device set, as the main window
// hands its pages one.
class PolledDevice
{
public:
    explicit PolledDevice(char type = 'V') : m_link(type) { Attach(); }
    explicit PolledDevice(const CSimOptions& options) : m_link(options) { Attach(); }

    std::unique_ptr<CParBase> Poll()
    {
        m_device.PollDevice();
        EXPECT_TRUE(m_device.m_bOnline);
        return m_device.m_pParSet->Clone();
    }

    CDeviceSimulator& Sim() { return m_link.Sim(); }
    CCommInterface& Comm() { return m_link.Comm(); }
    CSimLink& Link() { return m_link; }
    LinkJobRunner RunJobsNow() { return m_link.RunJobsNow(); }
    CDeviceInterface& Device() { return m_device; }

private:
    void Attach()
    {
        m_device.m_pComm = &m_link.Comm();
        // The fine adjustment page is shown: every poll reads its values.
        m_device.m_nDevicePage = 4;
    }

    CSimLink m_link;
    CDeviceInterface m_device;
};

// The language of one test: the module for template texts and the language
// file for everything else.
class Language
{
public:
    explicit Language(int index) : m_saved(g_pResourceDatabase)
    {
        LoadLanguageModule(index);
        m_db.Create();
        m_db.Load(QString::fromLatin1(LanguageFileName()));
        g_pResourceDatabase = &m_db;
    }
    ~Language()
    {
        g_pResourceDatabase = m_saved;
        LoadLanguageModule(0);
    }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

private:
    CResourceDatabase m_db;
    CResourceDatabase* m_saved;
};

// Where a screenshot goes: the build folder's screenshots, beside the other
// windows' pictures, never the sources.
inline QString ShotPath(const char* name, int language)
{
    const QString folder =
        QDir(ProgramFolder() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/%1-%2.png").arg(QLatin1String(name), QLatin1String(language == 1 ? "ja" : "en"));
}
} // namespace PageTest
