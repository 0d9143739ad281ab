#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class CParBase;
class CResourceDatabase;

// Texts looked up in db instead of the run's language while it lives, on
// the thread that made it only (no change for a null db): the window's
// device threads go on wording their texts in the run's language.
class CTextsIn
{
public:
    explicit CTextsIn(const CResourceDatabase* db);
    ~CTextsIn();
    CTextsIn(const CTextsIn&) = delete;
    CTextsIn& operator=(const CTextsIn&) = delete;

private:
    const CResourceDatabase* m_pKept;
    bool m_bSwapped;
};

// One setting of a model, as its parameter file and the file pane name it.
struct SETTINGNAME
{
    int nItem = 0;
    int nSection = 0;
    QString strKey;           // the parameter file's key: "P51"
    QString strSection;       // the pane's tab, in the run's language
    QString strCaption;       // the row's caption, in the run's language
    QString strColumn;        // section and caption joined by "/": "Input/Input scale 0%"
    QString strEnglishColumn; // the same in English
};

// The settings of a model in the order of the file pane's rows (sections,
// then rows): every row of its parameter file that is no heading and no
// live value. A plan column names one by its key (any case) or by its
// section and caption joined by "/", in the run's language or in English;
// blanks and case do not matter in a name.
class CSettingIndex
{
public:
    // english: the English texts when the run speaks another language
    // (null: names in the run's language only).
    CSettingIndex(const CParBase& set, const CResourceDatabase* english);

    const std::vector<SETTINGNAME>& Settings() const { return m_vecSettings; }
    // The index of the setting a column name names; kNone when none does,
    // kAmbiguous when the name fits two settings (then only the key names
    // either).
    static constexpr int kNone = -1;
    static constexpr int kAmbiguous = -2;
    int Find(const QString& column) const;
    // The position of an item among the settings, kNone for an item that is
    // no setting.
    int IndexOf(int item) const;
    // The English texts the index was made with (null: none).
    const CResourceDatabase* English() const { return m_pEnglish; }
    // The entries of a list row's editor in the run's language, or in
    // English, made once per row: a list's entries are fixed texts of the
    // language file, whatever the set holds.
    const QStringList& Entries(const CParBase& set, int item, bool english) const;

private:
    static QString NameKey(const QString& name);
    void AddName(const QString& name, int index);

    std::vector<SETTINGNAME> m_vecSettings;
    QHash<QString, int> m_hashNames;
    QHash<int, int> m_hashItems;
    const CResourceDatabase* m_pEnglish;
    mutable QHash<qint64, QStringList> m_hashEntries;
};
