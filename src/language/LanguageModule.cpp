/*
 * Switches the program's language by exchanging two optional Qt translators, one for its own texts
 * and one for Qt's, and records the choice in g_nLanguage, the profile and the default locale. The
 * -1 that ReadLanguageFromProfile gives for an absent or unknown value is what LoadLanguageModule
 * takes as a request to follow the locale. A failed load of Qt's texts leaves a folder name
 * behind, which TakeMissingQtTextsNotice hands out once.
 */
#include "language/LanguageModule.h"

#include "platform/AppProfile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

int g_nLanguage = 0;

namespace
{
struct LanguageRow
{
    const char* name;
    const char* module;   // nullptr: the program's own texts
    const char* qtModule; // Qt's own texts (standard buttons, file dialogs, context menus); nullptr: Qt's English
    QLocale::Language locale;
};

// Row 0 stands for the user's default locale, which no locale equals.
const LanguageRow kLanguages[kLanguageCount] = {
    {"English", nullptr, nullptr, QLocale::AnyLanguage},
    {"Japanese", "ORVANTO_jpn.qm", "qtbase_ja", QLocale::Japanese},
};

std::unique_ptr<QTranslator> g_pModule;
std::unique_ptr<QTranslator> g_pQtModule;
// Qt's texts missing: not yet told (the folder), told already.
QString g_strQtTextsMissingIn;
bool g_bQtTextsMissingTold = false;

void Free(std::unique_ptr<QTranslator>& module)
{
    if (module) {
        // Qt keeps only a plain pointer to an installed translator, so it is taken out before the
        // object is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(module.get());
        module.reset();
    }
}

void FreeModule()
{
    Free(g_pModule);
    Free(g_pQtModule);
}

// Qt's translation of its own texts, from the folder Qt was installed with.
// Without it those texts stay English; the program's own are not affected.
void LoadQtModule(const char* name)
{
    auto module = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!module->load(QLatin1String(name), folder)) {
        if (!g_bQtTextsMissingTold)
            g_strQtTextsMissingIn = folder;
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::installTranslator(module.get());
    g_pQtModule = std::move(module);
}
} // namespace

void LoadLanguageModule(int index)
{
    if (index < 0) {
        index = 0;
        const QLocale::Language current = QLocale().language();
        // A Japanese locale stops at row 1; a French one matches no row and leaves the index at 0.
        for (int i = 0; i < kLanguageCount; ++i) {
            if (kLanguages[i].locale == current) {
                index = i;
                break;
            }
        }
    }
    if (index >= kLanguageCount)
        return;
    g_nLanguage = index;
    // The old translators go first, so that a missing module leaves the built-in texts and not
    // those of the previous language.
    FreeModule();
    // Drops a notice still pending from an earlier choice; switching back to English before it was
    // taken cancels it.
    if (!g_bQtTextsMissingTold)
        g_strQtTextsMissingIn.clear();
    const LanguageRow& row = kLanguages[index];
    if (row.module) {
        auto module = std::make_unique<QTranslator>();
        const QString path = ProgramFolder() + QLatin1Char('/') + QLatin1String(row.module);
        if (module->load(path)) {
            if (QCoreApplication::instance())
                QCoreApplication::installTranslator(module.get());
            // Moving the pointer does not move the translator, so the address given to Qt stays
            // valid.
            g_pModule = std::move(module);
        } else {
            ShowMessageBox(QStringLiteral("Can't load language module"), MessageIcon::Error);
        }
    }
    if (row.qtModule)
        LoadQtModule(row.qtModule);
    // Reached even when a module failed to load, so the choice is tried again if this index is
    // read back later.
    AppProfile::WriteInt(QStringLiteral("Lang"), QStringLiteral("Number"), index);
    // Row 0 goes back to the system's locale, since an earlier Japanese choice may have replaced
    // the default.
    QLocale::setDefault(row.locale == QLocale::AnyLanguage ? QLocale::system() : QLocale(row.locale, QLocale::Japan));
}

int ReadLanguageFromProfile()
{
    const int n = AppProfile::GetInt(QStringLiteral("Lang"), QStringLiteral("Number"), -1);
    // The accepted values must match the rows of kLanguages: a stored 2 gives -1.
    return (n == 0 || n == 1) ? n : -1;
}

const char* LanguageFileName()
{
    return g_nLanguage == 1 ? "Japanese.lng" : "English.lng";
}

bool IsLanguageModuleLoaded()
{
    return g_pModule != nullptr;
}

bool IsQtLanguageModuleLoaded()
{
    return g_pQtModule != nullptr;
}

bool TakeMissingQtTextsNotice(QString* folder)
{
    if (g_bQtTextsMissingTold || g_strQtTextsMissingIn.isNull())
        return false;
    // Once set, LoadQtModule records no further folder, so later failures stay silent.
    g_bQtTextsMissingTold = true;
    *folder = g_strQtTextsMissingIn;
    return true;
}
