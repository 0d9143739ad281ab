/*
 * Holds the outcome of calibration checks and turns it into a JSON file and back. ToJson nests
 * runs, points and outputs through small helper pairs, one writing and one reading each level, so
 * a key changed in one must change in its partner. Optional values are written only when they
 * exist, and the readers rebuild the flags from the presence of the keys. Load reads a file and
 * lets FromJson decide whether it is a result; Save writes to a given path, while Keep first
 * claims a new name in the model's folder and then saves there.
 */
#include "device/CheckResult.h"

#include "device/AsFoundBackup.h"
#include "device/RecordFolder.h"
#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/KeyedException.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>

namespace
{
// What a result file says it is, and the form of its contents.
const char* const kFormat = "orvanto-check";
// FromJson accepts only this exact version, so raising it makes files written with the former
// number unreadable unless the reader is taught both.
constexpr int kVersion = 1;
// A result file is a few kilobytes; anything far larger is no result.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// These names are part of the file format: FromJson compares against them to recognise a run, so
// changing one shuts out files already written.
QString RunName(ECheckRun kind)
{
    return kind == ECheckRun::AsLeft ? QStringLiteral("as-left") : QStringLiteral("as-found");
}

QString Time(const QDateTime& time)
{
    // With its offset from UTC, so the file tells the moment anywhere.
    return time.toString(Qt::ISODate);
}

QJsonObject OutputJson(const CHECKOUTPUT& o)
{
    QJsonObject object;
    object.insert(QStringLiteral("output"), o.nChannel + 1);
    object.insert(QStringLiteral("expected"), o.dExpected);
    // A value that was not read is left out rather than written as 0, which would look like a real
    // reading.
    if (o.bDeviceRead)
        object.insert(QStringLiteral("device"), o.dDevice);
    if (o.bMeasured) {
        object.insert(QStringLiteral("measured"), o.dMeasured);
        // Tells a value the device reported about itself from one entered by hand; it is the only
        // trace of bFromDevice in the file.
        object.insert(QStringLiteral("measured_by"),
                      o.bFromDevice ? QStringLiteral("device") : QStringLiteral("meter"));
        object.insert(QStringLiteral("error"), o.dError);
    }
    object.insert(QStringLiteral("pass"), o.bPass);
    return object;
}

CHECKOUTPUT OutputFromJson(const QJsonObject& object)
{
    CHECKOUTPUT o;
    // The file counts outputs from 1, the code from 0: output 3 in the file becomes channel 2. A
    // missing number reads as channel 0.
    o.nChannel = object.value(QStringLiteral("output")).toInt(1) - 1;
    o.dExpected = object.value(QStringLiteral("expected")).toDouble();
    // Presence of the key restores the flag; the number itself would not do, since a missing key
    // and a stored 0 both convert to 0.
    o.bDeviceRead = object.contains(QStringLiteral("device"));
    o.dDevice = object.value(QStringLiteral("device")).toDouble();
    o.bMeasured = object.contains(QStringLiteral("measured"));
    o.dMeasured = object.value(QStringLiteral("measured")).toDouble();
    o.bFromDevice = object.value(QStringLiteral("measured_by")).toString() == QLatin1String("device");
    // Error and verdict are taken as stored, not judged again, so a loaded record shows what was
    // decided at the time of the check.
    o.dError = object.value(QStringLiteral("error")).toDouble();
    o.bPass = object.value(QStringLiteral("pass")).toBool();
    return o;
}

QJsonObject PointJson(const CHECKPOINT& p)
{
    QJsonObject object;
    object.insert(QStringLiteral("percent"), p.dPercent);
    object.insert(QStringLiteral("nominal"), p.dNominal);
    object.insert(QStringLiteral("applied"), p.dApplied);
    object.insert(QStringLiteral("applied_entered"), p.bAppliedEntered);
    // Either the readings or the failure is written, never both. A point whose input was read but
    // whose outputs then failed has bRead false, so its partial reading stays out of the file.
    if (p.bRead) {
        object.insert(QStringLiteral("reading"), p.dReading);
        object.insert(QStringLiteral("spread"), p.dSpread);
        object.insert(QStringLiteral("input_error"), p.dInputError);
    } else {
        object.insert(QStringLiteral("failure"), p.strFailure);
    }
    QJsonArray outputs;
    for (const CHECKOUTPUT& o : p.vecOutputs)
        outputs.append(OutputJson(o));
    object.insert(QStringLiteral("outputs"), outputs);
    object.insert(QStringLiteral("pass"), p.bPass);
    return object;
}

CHECKPOINT PointFromJson(const QJsonObject& object)
{
    CHECKPOINT p;
    p.dPercent = object.value(QStringLiteral("percent")).toDouble();
    p.dNominal = object.value(QStringLiteral("nominal")).toDouble();
    p.dApplied = object.value(QStringLiteral("applied")).toDouble();
    p.bAppliedEntered = object.value(QStringLiteral("applied_entered")).toBool();
    // The "reading" key marks a point that was read, matching the branch in PointJson; without it
    // the numbers below stay 0 and the failure text applies.
    p.bRead = object.contains(QStringLiteral("reading"));
    p.dReading = object.value(QStringLiteral("reading")).toDouble();
    p.dSpread = object.value(QStringLiteral("spread")).toDouble();
    p.dInputError = object.value(QStringLiteral("input_error")).toDouble();
    p.strFailure = object.value(QStringLiteral("failure")).toString();
    for (const QJsonValue& value : object.value(QStringLiteral("outputs")).toArray())
        p.vecOutputs.push_back(OutputFromJson(value.toObject()));
    p.bPass = object.value(QStringLiteral("pass")).toBool();
    return p;
}
} // namespace

bool CHECKRUN::Passed() const
{
    // all_of is true for an empty range, so the emptiness test is what keeps a run without points
    // from passing.
    return !vecPoints.empty() &&
           std::all_of(vecPoints.begin(), vecPoints.end(), [](const CHECKPOINT& p) { return p.bPass; });
}

CHECKREFERENCE CHECKREFERENCE::FromText(const QString& text)
{
    // Missing parts come out empty, because value() and mid() accept positions past the end:
    // "meter; 12" gives a name, a serial and an empty due text.
    const QStringList parts = text.split(QLatin1Char(';'));
    CHECKREFERENCE reference;
    reference.strName = parts.value(0).trimmed();
    reference.strSerial = parts.value(1).trimmed();
    // A due date with a ";" in it stays whole.
    reference.strDue = parts.mid(2).join(QLatin1Char(';')).trimmed();
    return reference;
}

QString CCheckResult::DefaultRoot()
{
    // The generic data location is shared between programs, so the program's own folders are
    // appended by hand.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vesnari/") +
           AppProfile::ApplicationName() + QStringLiteral("/checks");
}

// Gives the first run of the kind. The pointer leads into m_vecRuns and is valid only until that
// vector changes or the result is gone.
const CHECKRUN* CCheckResult::Run(ECheckRun kind) const
{
    for (const CHECKRUN& run : m_vecRuns)
        if (run.eKind == kind)
            return &run;
    return nullptr;
}

bool CCheckResult::Passed() const
{
    // Only the last run decides: a failed as-found run followed by a passed as-left run makes the
    // result pass, and a result without runs does not pass.
    return !m_vecRuns.empty() && m_vecRuns.back().Passed();
}

QByteArray CCheckResult::ToJson() const
{
    QJsonObject device;
    device.insert(QStringLiteral("model"), m_strModel);
    device.insert(QStringLiteral("type"), m_nType);
    device.insert(QStringLiteral("identity"), m_strIdentity);
    device.insert(QStringLiteral("port"), m_strPort);
    device.insert(QStringLiteral("tag"), m_strTag);
    QJsonArray references;
    for (const CHECKREFERENCE& r : m_vecReferences) {
        QJsonObject reference;
        reference.insert(QStringLiteral("name"), r.strName);
        reference.insert(QStringLiteral("serial"), r.strSerial);
        reference.insert(QStringLiteral("calibration_due"), r.strDue);
        references.append(reference);
    }
    QJsonArray runs;
    for (const CHECKRUN& run : m_vecRuns) {
        QJsonObject object;
        object.insert(QStringLiteral("run"), RunName(run.eKind));
        object.insert(QStringLiteral("time"), Time(run.dtTime));
        // Each run carries its own scaling, so as-found and as-left runs can be read with
        // different settings behind them.
        object.insert(QStringLiteral("scaling"), run.scaling.ToJson());
        QJsonArray points;
        for (const CHECKPOINT& p : run.vecPoints)
            points.append(PointJson(p));
        object.insert(QStringLiteral("points"), points);
        // This verdict and the one at the root are worked out on writing for readers of the file;
        // FromJson ignores both, and Passed derives them again from the points.
        object.insert(QStringLiteral("pass"), run.Passed());
        runs.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormat));
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("tolerance"), m_dTolerance);
    root.insert(QStringLiteral("device"), device);
    root.insert(QStringLiteral("technician"), m_strTechnician);
    root.insert(QStringLiteral("references"), references);
    root.insert(QStringLiteral("runs"), runs);
    root.insert(QStringLiteral("pass"), Passed());
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Sets *reason only on failure, so the caller must pass an empty string and test it afterwards. On
// failure the returned result may be partly filled and must not be used.
CCheckResult CCheckResult::FromJson(const QByteArray& bytes, QString* reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    CCheckResult result;
    if (error.error != QJsonParseError::NoError) {
        *reason = error.errorString();
        return result;
    }
    // A document that is an array gives an empty object here, and the format test then refuses it.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        root.value(QStringLiteral("version")).toInt() != kVersion) {
        *reason = QStringLiteral("format");
        return result;
    }
    result.m_dTolerance = root.value(QStringLiteral("tolerance")).toDouble(0.25);
    const QJsonObject device = root.value(QStringLiteral("device")).toObject();
    result.m_strModel = device.value(QStringLiteral("model")).toString();
    // Type 0 is a real type, so a missing one becomes -1, which the test at the end turns into a
    // failure.
    result.m_nType = device.value(QStringLiteral("type")).toInt(-1);
    result.m_strIdentity = device.value(QStringLiteral("identity")).toString();
    result.m_strPort = device.value(QStringLiteral("port")).toString();
    result.m_strTag = device.value(QStringLiteral("tag")).toString();
    result.m_strTechnician = root.value(QStringLiteral("technician")).toString();
    for (const QJsonValue& value : root.value(QStringLiteral("references")).toArray()) {
        const QJsonObject r = value.toObject();
        result.m_vecReferences.push_back({r.value(QStringLiteral("name")).toString(),
                                          r.value(QStringLiteral("serial")).toString(),
                                          r.value(QStringLiteral("calibration_due")).toString()});
    }
    for (const QJsonValue& value : root.value(QStringLiteral("runs")).toArray()) {
        const QJsonObject object = value.toObject();
        CHECKRUN run;
        const QString name = object.value(QStringLiteral("run")).toString();
        // An unknown name is refused here; the choice below would otherwise take it for an
        // as-found run.
        if (name != RunName(ECheckRun::AsFound) && name != RunName(ECheckRun::AsLeft)) {
            *reason = QStringLiteral("run");
            return result;
        }
        run.eKind = name == RunName(ECheckRun::AsLeft) ? ECheckRun::AsLeft : ECheckRun::AsFound;
        run.dtTime = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODate);
        bool ok = false;
        run.scaling = CCheckScaling::FromJson(object.value(QStringLiteral("scaling")).toObject(), &ok);
        if (!ok) {
            *reason = QStringLiteral("scaling");
            return result;
        }
        for (const QJsonValue& point : object.value(QStringLiteral("points")).toArray())
            run.vecPoints.push_back(PointFromJson(point.toObject()));
        result.m_vecRuns.push_back(std::move(run));
    }
    // A record needs a type and at least one run; this is checked last, when everything has been
    // read.
    if (result.m_nType < 0 || result.m_vecRuns.empty())
        *reason = QStringLiteral("device");
    return result;
}

CCheckResult CCheckResult::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_UNREADABLE"), {path, file.errorString()});
    // Asking for one byte more than the limit tells a file of exactly 16 MiB, which is accepted,
    // from a larger one, without reading all of the larger one.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    QString reason;
    // An oversized file is passed on as empty bytes, which fail to parse, so it ends in the same
    // error as any other file that is no result.
    CCheckResult result = FromJson(bytes.size() > kMaxFileSize ? QByteArray() : bytes, &reason);
    if (!reason.isEmpty())
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_NOT_A_RESULT"), {path});
    return result;
}

void CCheckResult::Save(const QString& path) const
{
    QString reason;
    if (!WriteFileAtomically(path, ToJson(), &reason))
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_SAVE_FAILED"), {path, reason});
}

QString CCheckResult::Keep(const QString& root) const
{
    const QString folder = CAsFoundBackup::ModelFolder(root, m_strModel);
    QString reason;
    if (!MakeFolders(folder, &reason))
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_SAVE_FAILED"), {folder, reason});
    // The name follows the time of the last run, not of saving; only a result without runs uses
    // the present time.
    const QDateTime time = m_vecRuns.empty() ? QDateTime::currentDateTime() : m_vecRuns.back().dtTime;
    // Replaces the last four characters of the backup-style name with this file's own ending, so
    // it relies on FileName ending in a dot and three letters.
    const QString name = CAsFoundBackup::FileName(m_strModel, m_strIdentity, time).chopped(4) + QStringLiteral(".json");
    // The name is claimed before anything is written, so the save below goes to a path reserved
    // for this result and not to an earlier record.
    const QString path = ClaimNewFile(folder, name, &reason);
    if (path.isEmpty())
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_SAVE_FAILED"), {folder, reason});
    try {
        Save(path);
    } catch (...) {
        // Gives the claimed name back when saving fails, so no unusable file stays among the
        // records; the original exception goes on to the caller.
        QFile::remove(path);
        throw;
    }
    // Flushing comes after the save because it concerns the folder's new entry. A failure is
    // reported, but the file written is not removed.
    if (!FlushFolder(folder, &reason))
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_RESULT_SAVE_FAILED"), {folder, reason});
    return path;
}
