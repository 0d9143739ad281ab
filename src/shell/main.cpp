// Program entry. Until the main window lands, the program checks its
// language set-up and reports it.
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    LoadLanguageModule(ReadLanguageFromProfile());
    CResourceDatabase database;
    g_pResourceDatabase = &database;
    database.Create();
    int status = 0;
    try {
        database.Load(QString::fromLatin1(LanguageFileName()));
        std::printf("%s: %s\n", LanguageFileName(), database.GetLanguage().toUtf8().constData());
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.GetErrorText().toUtf8().constData());
        status = 1;
    }
    g_pResourceDatabase = nullptr;
    return status;
}
