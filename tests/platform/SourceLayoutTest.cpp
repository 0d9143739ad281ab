// The folders of the sources depend on each other in one direction only:
// a file includes headers of its own folder and of the folders below it,
// never of one above (the libraries' link checks catch calls upward; this
// catches headers used upward too).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace
{
// Lowest first.
const std::map<QString, int> kLayers = {
    {QStringLiteral("platform"), 0},   {QStringLiteral("language"), 1}, {QStringLiteral("link"), 2},
    {QStringLiteral("parameters"), 3}, {QStringLiteral("device"), 4},   {QStringLiteral("report"), 5},
    {QStringLiteral("widgets"), 6},    {QStringLiteral("pages"), 7},    {QStringLiteral("views"), 8},
    {QStringLiteral("shell"), 9},
};

struct Include
{
    QString file;
    QString folder; // of the header included
};

std::vector<Include> IncludesIn(const QString& folder)
{
    std::vector<Include> found;
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/[^\"]+\""),
                                            QRegularExpression::MultilineOption);
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const auto& m : include.globalMatch(QString::fromUtf8(file.readAll())))
            found.push_back({path, m.captured(1)});
    }
    return found;
}
} // namespace

TEST(SourceLayout, NoFolderIncludesAHigherOne)
{
    const QDir src(QStringLiteral(ORV_SOURCE_DIR "/src"));
    int seen = 0;
    for (const auto& [folder, layer] : kLayers) {
        for (const Include& inc : IncludesIn(src.filePath(folder))) {
            ++seen;
            const auto target = kLayers.find(inc.folder);
            ASSERT_NE(target, kLayers.end()) << inc.file.toStdString() << " includes from " << inc.folder.toStdString();
            EXPECT_LE(target->second, layer)
                << inc.file.toStdString() << " reaches up into " << inc.folder.toStdString();
        }
    }
    EXPECT_GT(seen, 100);
    // The setup launcher shares nothing; the tool has no window.
    EXPECT_TRUE(IncludesIn(src.filePath(QStringLiteral("setup"))).empty());
    for (const Include& inc : IncludesIn(QStringLiteral(ORV_SOURCE_DIR "/tools/cli"))) {
        const auto target = kLayers.find(inc.folder);
        if (target != kLayers.end()) {
            EXPECT_LE(target->second, kLayers.at(QStringLiteral("report"))) << inc.file.toStdString();
        }
    }
}

TEST(SourceLayout, TheLinkSpeaksNoLanguage)
{
    // Its failures carry message keys; the layers that show them word them.
    const QDir src(QStringLiteral(ORV_SOURCE_DIR "/src"));
    const std::vector<Include> includes = IncludesIn(src.filePath(QStringLiteral("link")));
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes)
        EXPECT_NE(inc.folder, QStringLiteral("language")) << inc.file.toStdString();
}
