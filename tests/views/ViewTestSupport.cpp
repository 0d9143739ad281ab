#include "ViewTestSupport.h"

#include "language/LanguageModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

QString ViewTest::SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(ORV_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

ViewTest::CJapanese::CJapanese() : m_pSaved(g_pResourceDatabase)
{
    m_database.Create();
    m_database.Load(QStringLiteral("Japanese.lng"));
    g_pResourceDatabase = &m_database;
    LoadLanguageModule(1);
}

ViewTest::CJapanese::~CJapanese()
{
    LoadLanguageModule(0);
    g_pResourceDatabase = m_pSaved;
}

void ViewTest::ProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
