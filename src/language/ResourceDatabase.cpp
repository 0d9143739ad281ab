/*
 * Answers text lookups from a language file by building XPath expressions for the XML reader and
 * turning its exceptions into empty strings. The free Lang functions reach a database through
 * Texts(), which prefers the one set for the calling thread to the global one. Both are plain
 * pointers that own nothing, so a database must outlive its use through them. Loading is where
 * failures surface, either as an exception or, in LoadOrBuiltIn, as a text beside a fallback.
 */
#include "language/ResourceDatabase.h"

#include "platform/Exception.h"
#include "platform/MessageFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/TextLookup.h"

#include <QDir>
#include <utility>

CResourceDatabase* g_pResourceDatabase = nullptr;

namespace
{
thread_local const CResourceDatabase* t_pThreadTexts = nullptr;

const CResourceDatabase* Texts()
{
    return t_pThreadTexts ? t_pThreadTexts : g_pResourceDatabase;
}
} // namespace

const CResourceDatabase* SetThreadTexts(const CResourceDatabase* db)
{
    // The previous pointer is returned so that a caller can put it back when done, which also lets
    // such changes nest.
    return std::exchange(t_pThreadTexts, db);
}

namespace
{
// Keys come from the program, but a quote would end the XPath literal early;
// such a key simply has no text.
bool IsSafeKey(const QString& key)
{
    return !key.contains(QLatin1Char('\'')) && !key.contains(QLatin1Char('"'));
}
} // namespace

// The function registered here goes through Texts() and not through this object, so building a
// second database, as CPlanSettings does for English, does not redirect the platform's messages.
CResourceDatabase::CResourceDatabase()
{
    // The platform's own failures speak the program's language too.
    SetTextLookup(&LangMessage);
}

CResourceDatabase::~CResourceDatabase() = default;

void CResourceDatabase::Create()
{
    m_reader.Create();
}

void CResourceDatabase::Load(const QString& fileName)
{
    try {
        // The built-in copy's ":/" path counts as absolute in Qt, so it is not looked for in the
        // program folder.
        const QString fullPath =
            QDir::isAbsolutePath(fileName) ? fileName : ProgramFolder() + QLatin1Char('/') + fileName;
        m_reader.Load(fullPath);
        const QString root = m_reader.RootName();
        if (root != QLatin1String("root"))
            throw CPrivateException(QStringLiteral("Illegal format: the root element is <%1>, not <root>.").arg(root));
        // A missing element gives an empty text from SelectText, so it fails these comparisons
        // like a wrong value does.
        bool ok = SelectText(QStringLiteral("/root/application")) == QLatin1String("ORVANTO");
        ok = ok && SelectText(QStringLiteral("/root/filetype")) == QLatin1String("language");
        ok = ok && !SelectText(QStringLiteral("/root/language")).isEmpty();
        if (!ok)
            throw CPrivateException(QStringLiteral("Illegal format"));
    } catch (const CException& e) {
        // The refusals thrown in the try block above arrive here as well, so they too are reworded
        // to name the file.
        char16_t buffer[1024];
        e.GetErrorMessage(buffer, 1024);
        throw CPrivateException(FormatMessageText(QStringLiteral("Can't read resource file \"%1!s!\".%n%2!s!"),
                                                  {fileName, QString::fromUtf16(buffer)}));
    }
}

void CResourceDatabase::LoadOrBuiltIn(const QString& fileName, QString* failure)
{
    failure->clear();
    try {
        Load(fileName);
        return;
    } catch (const CException& e) {
        *failure = e.GetErrorText();
    }
    // A copy of English.lng compiled into the program (see
    // src/CMakeLists.txt); its failure would be the build's.
    try {
        Load(QStringLiteral(":/orvanto/English.lng"));
        *failure += QStringLiteral("\nThe program goes on with its built-in English texts.");
    } catch (const CException&) {
        // Leaves an empty document in place, so no texts of a rejected file can be reached.
        // *failure then keeps only the first reason, without the note on built-in texts.
        Create();
    }
}

QString CResourceDatabase::SelectText(const QString& path) const
{
    try {
        return m_reader.GetNodeText(path);
    } catch (...) {
        // Catches everything, because callers use the result directly as a caption or message and
        // expect no exception.
        return {};
    }
}

QString CResourceDatabase::GetText(const QString& key) const
{
    if (!IsSafeKey(key))
        return {};
    return SelectText(QStringLiteral("/root/text[@name='%1']").arg(key));
}

QString CResourceDatabase::GetMessage(const QString& key) const
{
    if (!IsSafeKey(key))
        return {};
    return SelectText(QStringLiteral("/root/message/text[@name='%1']").arg(key));
}

QString CResourceDatabase::GetGuiText(int dialog, int control) const
{
    // Dialog 100 and control 5 give /root/gui[@name='100']/text[@name='5']. Numbers cannot contain
    // a quote, so no key check is needed.
    return SelectText(QStringLiteral("/root/gui[@name='%1']/text[@name='%2']").arg(dialog).arg(control));
}

QString CResourceDatabase::GetParameterText(const QString& group, const QString& key) const
{
    if (!IsSafeKey(group) || !IsSafeKey(key))
        return {};
    // Both names are filled in by one arg call, so a "%2" inside group is not taken for a
    // placeholder.
    return SelectText(QStringLiteral("/root/parameter[@name='%1']/text[@name='%2']").arg(group, key));
}

QString CResourceDatabase::GetParameterListText(const QString& group, const QString& list, int index) const
{
    if (!IsSafeKey(group) || !IsSafeKey(list))
        return {};
    QString text = SelectText(
        QStringLiteral("/root/parameter[@name='%1']/list[@name='%2']/text[@name='%3']").arg(group, list).arg(index));
    // A list entry may be a text directly in the list or a text inside an item. The direct form
    // wins, and an empty one falls through to the item form. The index is matched against the name
    // attribute, not the position.
    if (text.isEmpty())
        text = SelectText(QStringLiteral("/root/parameter[@name='%1']/list[@name='%2']/item[@name='%3']/text")
                              .arg(group, list)
                              .arg(index));
    return text;
}

// CPlanSettings compares this with "English" to decide whether it needs a second database, so the
// spelling in the language file matters.
QString CResourceDatabase::GetLanguage() const
{
    return SelectText(QStringLiteral("/root/language"));
}

QString LangText(const QString& key)
{
    // Without a thread or global database the result is empty, so these lookups can be used before
    // the texts are loaded.
    return Texts() ? Texts()->GetText(key) : QString();
}

QString LangMessage(const QString& key)
{
    return Texts() ? Texts()->GetMessage(key) : QString();
}

QString LangParameterText(const QString& group, const QString& key)
{
    return Texts() ? Texts()->GetParameterText(group, key) : QString();
}

QString LangParameterListText(const QString& group, const QString& list, int index)
{
    return Texts() ? Texts()->GetParameterListText(group, list, index) : QString();
}
