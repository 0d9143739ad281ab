// Language files from outside: the input is the file. It is loaded into a
// fresh text database; the names it carries are looked up in every way the
// program looks texts up, and every text found is filled in as a message
// pattern. The first bytes of the input are also used as a pattern directly,
// so the formatter sees patterns that no valid file would hold.
#include "FuzzSupport.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <limits>

namespace
{
using FuzzSupport::Finding;

// The values of name attributes in the file, and a few names the program
// uses, as lookup keys.
QStringList KeysOf(const QByteArray& bytes)
{
    QStringList keys = {QStringLiteral("IDS_MSG_OVER_RANGE"), QStringLiteral("IDS_SEC1"), QStringLiteral("V"),
                        QStringLiteral("a'b"), QString()};
    static const QRegularExpression name(QStringLiteral("name\\s*=\\s*[\"']([^\"'<>]{0,64})[\"']"));
    auto it = name.globalMatch(QString::fromUtf8(bytes.left(1 << 16)));
    while (it.hasNext() && keys.size() < 48)
        keys << it.next().captured(1);
    return keys;
}

// Insert arguments of both kinds, with the extremes of the number form and
// texts that look like inserts themselves.
std::vector<CFormatArg> ArgumentsOf(const QByteArray& bytes, const QStringList& keys)
{
    std::vector<CFormatArg> args;
    args.emplace_back(keys.value(keys.size() - 1));
    args.emplace_back(std::numeric_limits<long long>::min());
    args.emplace_back(QStringLiteral("%1%2!d!%%%n"));
    args.emplace_back(std::numeric_limits<long long>::max());
    args.emplace_back(-1);
    args.emplace_back(QString::fromUtf8(bytes.left(40)));
    args.emplace_back(0xFFFFFFFFu);
    args.emplace_back(bytes.isEmpty() ? 0 : static_cast<int>(static_cast<signed char>(bytes.back())));
    args.emplace_back(QString());
    return args;
}

void Format(const QString& pattern, const std::vector<CFormatArg>& args, int count)
{
    const QString out = FormatMessageText(pattern, args.data(), count);
    // Plain text passes through unchanged.
    if (!pattern.contains(QLatin1Char('%')) && out != pattern)
        Finding("FormatMessageText: text without inserts changed", pattern);
}

void FormatAll(const QString& pattern, const std::vector<CFormatArg>& args)
{
    if (pattern.isEmpty())
        return;
    Format(pattern, args, 0);
    Format(pattern, args, static_cast<int>(args.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init(FuzzSupport::ETexts::None);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList keys = KeysOf(bytes);
    const std::vector<CFormatArg> args = ArgumentsOf(bytes, keys);

    FormatAll(QString::fromUtf8(bytes.left(512)), args);

    CResourceDatabase database;
    database.Create();
    if (!database.GetText(keys.first()).isEmpty())
        Finding("a new database has texts");
    try {
        database.Load(FuzzSupport::WriteScratchFile("input.lng", data, size));
    } catch (const CException&) {
        return 0;
    }
    if (database.GetLanguage().isEmpty())
        Finding("a loaded file has no language");

    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString& key = keys[k];
        const QString& other = keys[(k + 1) % keys.size()];
        const int number = key.toInt();
        FormatAll(database.GetText(key), args);
        FormatAll(database.GetMessage(key), args);
        FormatAll(database.GetParameterText(other, key), args);
        for (const int index : {0, 1, number, -1})
            FormatAll(database.GetParameterListText(other, key, index), args);
        for (const int control : {0, 1, number})
            FormatAll(database.GetGuiText(number, control), args);
    }
    return 0;
}
