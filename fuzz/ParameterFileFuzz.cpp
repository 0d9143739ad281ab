// Parameter files from outside: the input is the file. It is read as a
// profile file and loaded into a fresh set of each of the five types. A load
// may refuse the file with a message, never crash; what one accepts must
// save and load again to the same settings.
#include "FuzzSupport.h"

#include "device/DeviceType.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "platform/ProfileFile.h"

#include <QStringList>
#include <cstdint>

namespace
{
using FuzzSupport::Finding;

// Turns each row that WalkRows visits into a line such as "P57=bar", so two sets compare as plain
// lists and a finding can quote the row as it stands.
QStringList RowStrings(const CParBase& set)
{
    QStringList rows;
    set.WalkRows([&](int item) { rows << QStringLiteral("P%1=%2").arg(item).arg(set.GetItemString(item)); });
    return rows;
}

QString FirstDifference(const QStringList& a, const QStringList& b)
{
    // Only the shared rows are compared. When they all agree, the lists can differ only in length,
    // so the counts are reported: 3 rows against 5 give "row counts 3 and 5".
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return QStringLiteral("loaded \"%1\", reloaded \"%2\"").arg(a[i], b[i]);
    return QStringLiteral("row counts %1 and %2").arg(a.size()).arg(b.size());
}

void ReadAsProfile(const QString& path)
{
    CProfileFile file;
    file.Read(path);
    // Variants in case, in surrounding blanks and the empty name. Which of them match is not
    // checked, only that no text exceeds the length asked for; a max of 0 must therefore give an
    // empty text.
    const QString sections[] = {QStringLiteral("SETTING"), QStringLiteral("HEAD"), QStringLiteral(" setting "),
                                QString()};
    const QString keys[] = {QStringLiteral("MODEL"), QStringLiteral("P1"), QStringLiteral("P50"),
                            QStringLiteral("p61005"), QString()};
    for (const QString& s : sections)
        for (const QString& k : keys)
            for (const int max : {0, 1, 30, 510})
                if (file.GetString(s, k, QString(), max).size() > max)
                    Finding("CProfileFile::GetString: longer than asked", s + QLatin1Char('/') + k);
}

void LoadIntoEachType(const QString& path)
{
    for (int type = 0; type < CDeviceType::kTypeCount; ++type) {
        std::unique_ptr<CParBase> set = CreateParameterSet(type);
        try {
            set->LoadFile(path);
        } catch (const CException&) {
            // A refusal ends only this type's turn, since another type may still accept the same
            // file.
            continue;
        }
        // Taken before the save, so the final comparison rests on what the load gave.
        const QStringList loaded = RowStrings(*set);
        const QString saved = FuzzSupport::ScratchPath("saved.cfg");
        try {
            set->SaveFile(saved);
        } catch (const CException& e) {
            // Once a set has loaded, an exception is a finding. Finding does not return, so the
            // code after the catch runs only on success.
            Finding("a loaded set cannot be saved", e.GetErrorText());
        }
        std::unique_ptr<CParBase> again = CreateParameterSet(type);
        try {
            again->LoadFile(saved);
        } catch (const CException& e) {
            Finding("a saved set cannot be loaded again",
                    QStringLiteral("type %1: %2").arg(type).arg(e.GetErrorText()));
        }
        const QStringList reloaded = RowStrings(*again);
        if (reloaded != loaded)
            Finding("settings change on save and load",
                    QStringLiteral("type %1: %2").arg(type).arg(FirstDifference(loaded, reloaded)));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init(FuzzSupport::ETexts::None);
    // Written once and read by both steps. The saved copy has a different name, so the input stays
    // intact for the later types.
    const QString path = FuzzSupport::WriteScratchFile("input.cfg", data, size);
    ReadAsProfile(path);
    LoadIntoEachType(path);
    return 0;
}
