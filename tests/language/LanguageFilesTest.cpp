// Both language files must answer every lookup the program can make.
#include "language/ResourceDatabase.h"
#include "parameters/Catalogue.h"
#include "platform/FileDialog.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace
{
// Names one list in the language file by its group and list name, and says how far the parameter
// sets index into it.
struct ListUse
{
    const char* group;
    const char* list;
    // A count, not a last index: 16 for PARAMETER/UNIT means that entries 0 to 15 are looked up.
    int entries;
};

// Every list the parameter sets index, with the entries they use.
const ListUse kLists[] = {
    {"PARAMETER", "UNIT", 16},    {"SCALING", "unit", 68},     {"SCALING", "decimal", 6},
    {"ITYPE", "DC", 3},           {"ITYPE", "TC", 13},         {"ITYPE", "RTD", 8},
    {"OTYPE", "DC", 3},           {"CHANNEL", "item", 2},      {"LINEARIZE", "enableflag", 2},
    {"DISPLAY", "item", 13},      {"BRIGHTNESS", "level", 4},  {"TEMPSENSOR", "UNIT", 3},
    {"TEMPSENSOR", "decimal", 3}, {"TEMPSENSOR", "BOTYPE", 3}, {"TEMPSENSOR", "WIRES", 2},
    {"TEMPSENSOR", "CJC", 2},     {"SYNCHRO", "ROTATING", 2},
};

// Dialogs whose texts come from the language file.
const int kDialogs[] = {102, 130, 134, 135, 139, 141, 147};

// Reads the .cpp and .h files below src and tools as plain text and collects the keys quoted in
// them. Only a key written out whole is found; one put together at run time stays unchecked. The
// set folds repeated uses into one.
QSet<QString> KeysUsedBySources()
{
    QSet<QString> keys;
    // The quotes are matched but stay outside the capture. Since the closing quote must follow the
    // key directly, a literal such as "IDS_SEC%1" is no match: the percent sign is not among the
    // allowed characters.
    const QRegularExpression literal(QStringLiteral("\"(IDS_[A-Z0-9_]+)\""));
    for (const char* folder : {"src", "tools"}) {
        // ORV_SOURCE_DIR comes from the build, so the scan does not depend on the folder the test
        // is started in.
        QDirIterator it(QStringLiteral(ORV_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto& m : literal.globalMatch(text))
                keys.insert(m.captured(1));
        }
    }
    return keys;
}

// Where a key lives in the file, by its family.
QString Lookup(const CResourceDatabase& db, const QString& key)
{
    // The family decides which accessor finds the key, so a key sent to the wrong branch would be
    // looked for in the wrong place.
    if (key.startsWith(QLatin1String("IDS_STATUS_")))
        return db.GetParameterText(QStringLiteral("STATUS"), key);
    if (key.startsWith(QLatin1String("IDS_CAP_")) || key.startsWith(QLatin1String("IDS_DEVINFO_")))
        return db.GetParameterText(QStringLiteral("PARAMETER"), key);
    // IDS_TABLE is compared whole, while IDS_FILTER is a prefix that also takes IDS_FILTER_OPEN
    // and IDS_FILTER_SAVE. IDS_CHECK_FILTER does not begin that way and falls through to GetText,
    // which is also how the check page test reads it.
    if (key.startsWith(QLatin1String("IDS_MSG_")) || key.startsWith(QLatin1String("IDS_ERROR_")) ||
        key.startsWith(QLatin1String("IDS_CMP_")) || key.startsWith(QLatin1String("IDS_TFE_")) ||
        key == QLatin1String("IDS_TABLE") || key.startsWith(QLatin1String("IDS_FILTER")))
        return db.GetMessage(key);
    // Whatever matched no family above ends here. A new family that is stored elsewhere needs its
    // own branch before this line.
    return db.GetText(key);
}

// Collects the placeholders of a message as a set, so their order and repetition do not count. A
// translation may therefore move %2!s! in front of %1!s! and still compare equal.
QSet<QString> Inserts(const QString& text)
{
    QSet<QString> inserts;
    // Matches a numbered insert with or without a format between exclamation marks, and the line
    // break %n. "Point %1!d!%n%2!s!" gives the three entries %1!d!, %n and %2!s!.
    static const QRegularExpression insert(QStringLiteral("%(\\d+(![^!]*!)?|n)"));
    for (const auto& m : insert.globalMatch(text))
        inserts.insert(m.captured(0));
    return inserts;
}

// The test parameter is the name of a language file, so each TEST_P below runs once per file.
class LanguageFiles : public ::testing::TestWithParam<const char*>
{
protected:
    // Runs before every single test, so no test sees a database that another one has used.
    void SetUp() override { m_db.Load(QString::fromLatin1(GetParam())); }
    CResourceDatabase m_db;
};
} // namespace

// Looks up the caption of each parameter in the five catalogues. A failure prints the caption key,
// which is what has to be added to the language file.
TEST_P(LanguageFiles, HoldEveryCatalogueCaption)
{
    // The arrays decay to pointers in this list, so their size is lost and CatalogueLength has to
    // supply it.
    for (const PARITEM* c : {g_catalogueV, g_catalogueM, g_catalogueR, g_catalogueS, g_catalogueT})
        for (int i = 0; i < CatalogueLength(c); ++i)
            EXPECT_FALSE(
                m_db.GetParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(c[i].strCaption)).isEmpty())
                << c[i].strCaption;
    // The two table captions are numbered. Comparing the whole set fails on a missing insert, on a
    // surplus one and on a caption that is absent, because an empty text has no inserts.
    for (const char* key : {"IDS_CAP_TABLE_X", "IDS_CAP_TABLE_Y"})
        EXPECT_EQ(Inserts(m_db.GetParameterText(QStringLiteral("PARAMETER"), QString::fromLatin1(key))),
                  QSet<QString>{QStringLiteral("%1!d!")});
}

// Checks the table of lists entry by entry. When a parameter set starts to use a further entry,
// the count in kLists must grow with it, or the new entry goes unchecked.
TEST_P(LanguageFiles, HoldEveryListEntryThatIsUsed)
{
    for (const ListUse& use : kLists) {
        for (int n = 0; n < use.entries; ++n)
            EXPECT_FALSE(
                m_db.GetParameterListText(QString::fromLatin1(use.group), QString::fromLatin1(use.list), n).isEmpty())
                << use.group << "/" << use.list << "/" << n;
    }
    // The scaling units end at index 67, so index 68 is the first one past the end and must give
    // an empty text.
    EXPECT_EQ(m_db.GetParameterListText(QStringLiteral("SCALING"), QStringLiteral("unit"), 68), QString());
}

// Ties the language files to the sources: a quoted key that is added to the code but not to both
// files fails here by name.
TEST_P(LanguageFiles, HoldEveryKeyTheProgramAsksFor)
{
    const QSet<QString> keys = KeysUsedBySources();
    // Guards against a scan that found nothing, for example in a wrong folder. The loop below
    // would then pass without checking a single key.
    EXPECT_GT(keys.size(), 20);
    for (const QString& key : keys)
        EXPECT_FALSE(Lookup(m_db, key).isEmpty()) << key.toStdString();
}

TEST_P(LanguageFiles, CaptionEveryDialogThatTakesItsTexts)
{
    // Only text 0 of each dialog is asked for; the texts of its controls are not covered here.
    for (int dialog : kDialogs)
        EXPECT_FALSE(m_db.GetGuiText(dialog, 0).isEmpty()) << dialog;
}

// Pins the inserts of each formatted message to the arguments the program passes. The format
// counts as well as the number: %1!d! in place of %1!s! fails, since a number and a string are not
// interchangeable.
TEST_P(LanguageFiles, FormattedMessagesCarryTheirInserts)
{
    struct Signature
    {
        const char* key;
        QSet<QString> inserts;
    };
    // A message that gains or loses an argument needs its row changed together with both language
    // files.
    const Signature signatures[] = {
        {"IDS_MSG_OVER_RANGE", {"%1!s!", "%2!s!", "%3!s!"}},
        {"IDS_CMP_MSG02", {"%1!d!"}},
        {"IDS_MSG_CANNOT_OPEN_COM", {"%1!s!"}},
        {"IDS_MSG_COM_NO_PERMISSION", {"%1!s!"}},
        {"IDS_MSG_INVALID_USER_UINT_CHR", {"%1!s!"}},
        {"IDS_MSG_USER_UNIT_WRONG_CHR", {"%1!s!", "%2!s!", "%3!d!"}},
        {"IDS_MSG_OPEN_MISSING", {"%1!s!"}},
        {"IDS_MSG_OPEN_FOLDER", {"%1!s!"}},
        {"IDS_MSG_OPEN_NOT_FILE", {"%1!s!"}},
        {"IDS_MSG_OPEN_UNREADABLE", {"%1!s!", "%2!s!"}},
        {"IDS_MSG_SAVE_PAR_FAILED", {"%1!s!", "%2!s!"}},
        {"IDS_MSG_BACKUP_FAILED", {"%1!s!", "%2!s!"}},
        {"IDS_MSG_BACKUP_READ_FAILED", {"%1!s!"}},
        {"IDS_MSG_REPORT_SAVE_FAILED", {"%1!s!", "%2!s!"}},
        {"IDS_MSG_CANNOT_OPEN_COM_REASON", {"%1!s!", "%2!s!"}},
        {"IDS_MSG_UNKNOWN_MODEL", {"%1!s!"}},
        {"IDS_MSG_DOWNLOAD_INCOMPLETE", {"%1!s!"}},
        {"IDS_MSG_DOWNLOAD_MIXED", {"%1!s!"}},
        {"IDS_MSG_RETURN_TO_NORMAL_FAILED", {"%1!s!"}},
    };
    for (const Signature& s : signatures) {
        QSet<QString> found = Inserts(m_db.GetMessage(QString::fromLatin1(s.key)));
        // Line breaks are layout and take no argument, so each translation may place them as it
        // likes.
        found.remove(QStringLiteral("%n"));
        EXPECT_EQ(found, s.inserts) << s.key;
    }
    // Messages used as plain texts have none.
    for (const char* key :
         {"IDS_MSG_GICOMMAND_NOT_RESPONDING", "IDS_MSG_LOAD_PAR_DIF_MODEL", "IDS_ERROR_INVALID_INPUT_VALUE",
          "IDS_MSG_OVER_RANGE_FILTER", "IDS_MSG_COM_BUSY", "IDS_MSG_READ_AS_FOUND",
          "IDS_MSG_DOWNLOAD_INCOMPLETE_EARLIER", "IDS_MSG_DOWNLOAD_MIXED_NO_BACKUP"}) {
        QSet<QString> found = Inserts(m_db.GetMessage(QString::fromLatin1(key)));
        found.remove(QStringLiteral("%n"));
        EXPECT_TRUE(found.isEmpty()) << key;
    }
}

// These texts come through GetText, not GetMessage, so they have a table of their own. The filter
// must offer PDF, HTML and CSV in just this order.
TEST_P(LanguageFiles, CheckPageTextsCarryTheirInsertsAndItsFilterTheCertificatesForms)
{
    const struct
    {
        const char* key;
        QSet<QString> inserts;
    } signatures[] = {
        {"IDS_CHECK_BAD_VALUE", {"%1!s!"}},
        {"IDS_CHECK_POINT_NOT_READ", {"%1!d!", "%2!s!"}},
        {"IDS_CHECK_UNKNOWN_FORMAT", {"%1!s!"}},
        {"IDS_CHECK_SAVED", {"%1!s!", "%2!s!"}},
        {"IDS_CHECK_COL_OUTPUT", {"%1!d!"}},
        {"IDS_CHECK_ROW", {"%1!s!"}},
        {"IDS_CHECK_SUMMARY", {"%1!s!", "%2!d!", "%3!d!", "%4!d!"}},
    };
    for (const auto& s : signatures) {
        QSet<QString> found = Inserts(m_db.GetText(QString::fromLatin1(s.key)));
        found.remove(QStringLiteral("%%"));
        EXPECT_EQ(found, s.inserts) << s.key;
    }
    const QStringList filters = FileDialogNameFilters(m_db.GetText(QStringLiteral("IDS_CHECK_FILTER")));
    // Stops the test on a wrong count, because the loop below indexes the list up to 2.
    ASSERT_EQ(filters.size(), 3);
    const char* patterns[] = {"(*.pdf)", "(*.html)", "(*.csv)"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(filters[i].endsWith(QLatin1String(patterns[i]))) << filters[i].toStdString();
}

// Relates the two filter texts to each other: the first and last entries of the save filter must
// equal those of IDS_FILTER, with the three report forms between them.
TEST_P(LanguageFiles, SaveFilterOffersTheParameterFileFirstThenTheReports)
{
    const QStringList open = FileDialogNameFilters(m_db.GetMessage(QStringLiteral("IDS_FILTER")));
    const QStringList save = FileDialogNameFilters(m_db.GetMessage(QStringLiteral("IDS_FILTER_SAVE")));
    ASSERT_EQ(open.size(), 2);
    ASSERT_EQ(save.size(), 5);
    // The parameter-file filter stays what Open shows, and comes first.
    EXPECT_EQ(save.first(), open.first());
    EXPECT_EQ(save.last(), open.last());
    const char* patterns[] = {"(*.cfg)", "(*.pdf)", "(*.html)", "(*.csv)", "(*)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(save[i].endsWith(QLatin1String(patterns[i]))) << save[i].toStdString();
}

// Expects four entries: parameter files and plans together, parameter files alone, plans alone,
// and the last entry of IDS_FILTER. The second and fourth must be the very texts IDS_FILTER holds.
TEST_P(LanguageFiles, OpenFilterOffersPlansBesideTheParameterFiles)
{
    const QStringList files = FileDialogNameFilters(m_db.GetMessage(QStringLiteral("IDS_FILTER")));
    const QStringList open = FileDialogNameFilters(m_db.GetMessage(QStringLiteral("IDS_FILTER_OPEN")));
    ASSERT_EQ(open.size(), 4);
    EXPECT_TRUE(open[0].endsWith(QLatin1String("(*.cfg *.csv)"))) << open[0].toStdString();
    EXPECT_EQ(open[1], files.first());
    EXPECT_TRUE(open[2].endsWith(QLatin1String("(*.csv)"))) << open[2].toStdString();
    EXPECT_EQ(open[3], files.last());
}

// A further language file joins all the TEST_P checks by being named here. The comparison of
// inserts below loads its two files by name and would have to be extended separately.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageFiles, ::testing::Values("English.lng", "Japanese.lng"));

// Compares the two files for every key in the sources, including those without a row in the tables
// above. Here %n is not removed, so a line break used in one language must occur in the other too.
// A key absent from both would compare equal; HoldEveryKeyTheProgramAsksFor catches that.
TEST(LanguageFilesAgree, SameInsertsInBothLanguages)
{
    CResourceDatabase english, japanese;
    english.Load(QStringLiteral("English.lng"));
    japanese.Load(QStringLiteral("Japanese.lng"));
    // Shows that each file was really loaded. Two empty databases would agree on every key.
    EXPECT_EQ(english.GetLanguage(), QStringLiteral("English"));
    EXPECT_EQ(japanese.GetLanguage(), QStringLiteral("Japanese"));
    for (const QString& key : KeysUsedBySources())
        EXPECT_EQ(Inserts(Lookup(english, key)), Inserts(Lookup(japanese, key))) << key.toStdString();
}
