#pragma once

#include "language/XmlReaderWriter.h"

#include <QString>

// The one language text database. Every lookup gives a text and never
// fails: a missing key, or any failure of the reader, gives an empty text.
class CResourceDatabase
{
public:
    CResourceDatabase();
    virtual ~CResourceDatabase();

    // Gives the reader a new, empty document (every lookup then gives "").
    void Create();
    // Opens the language file (a bare name is looked for in the program
    // folder) and checks it; throws CPrivateException with the
    // "Can't read resource file" message on any failure.
    void Load(const QString& fileName);
    // Load, and on its failure the English texts built into the program, so
    // that every button and tab still has its text. *failure is then the
    // failure of Load (naming the file and the reason, in English) and a
    // note that the built-in texts are used; empty when Load succeeded.
    void LoadOrBuiltIn(const QString& fileName, QString* failure);

    QString SelectText(const QString& path) const;
    QString GetText(const QString& key) const;
    QString GetMessage(const QString& key) const;
    QString GetGuiText(int dialog, int control) const;
    QString GetParameterText(const QString& group, const QString& key) const;
    QString GetParameterListText(const QString& group, const QString& list, int index) const;
    QString GetLanguage() const;

private:
    CXmlReaderWriter m_reader;
};

// The database of the running program (owned by the main window, or by the
// command-line tool).
extern CResourceDatabase* g_pResourceDatabase;

// Makes the lookups below of the calling thread only use db instead of
// g_pResourceDatabase (null: g_pResourceDatabase again) and gives the one
// it replaces. Other threads keep wording their texts in the program's
// language meanwhile.
const CResourceDatabase* SetThreadTexts(const CResourceDatabase* db);

// Lookups through the calling thread's texts (see SetThreadTexts), else
// g_pResourceDatabase; empty texts while there is none.
QString LangText(const QString& key);
QString LangMessage(const QString& key);
QString LangParameterText(const QString& group, const QString& key);
QString LangParameterListText(const QString& group, const QString& list, int index);
