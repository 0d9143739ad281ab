#pragma once

#include <QString>

// Writes the lines of a recording into a file as they come: the header when
// it starts, then one line per status poll, each handed to the system at
// once (a crash loses at most the line being written). A line that cannot
// be written, or a file that is no longer at its path (its folder removed),
// ends the recording with the reason; every line written before stays.
class CTrendRecorder
{
public:
    CTrendRecorder() = default;
    CTrendRecorder(const CTrendRecorder&) = delete;
    CTrendRecorder& operator=(const CTrendRecorder&) = delete;
    ~CTrendRecorder();

    // Creates (or empties) the file and writes the header line.
    bool Start(const QString& path, const QString& header, QString* error);
    // Appends one line; on failure the recording has ended.
    bool Append(const QString& line, QString* error);
    void Stop();

    bool IsRecording() const { return m_nFd >= 0; }
    QString Path() const { return m_strPath; }
    // Lines written after the header.
    qint64 Rows() const { return m_nRows; }

    // Where the lines written are, once a recording ended on a file that
    // was no longer at its path: moved (RowsPath names where it is now),
    // removed (the lines went with it), or not known; at the path
    // otherwise.
    enum class EWhere { AtPath, Moved, Removed, Unknown };
    EWhere RowsWhere() const { return m_eWhere; }
    QString RowsPath() const { return m_strRowsPath; }

private:
    bool Write(const QString& line, QString* error);
    bool StillAtItsPath(QString* error) const;
    // The open file is no longer at its path: finds where it is now.
    void FindWhereTheRowsAre();

    int m_nFd = -1;
    QString m_strPath;
    qint64 m_nRows = 0;
    // The file's identity, to tell when its path no longer leads to it.
    unsigned long long m_nDevice = 0;
    unsigned long long m_nInode = 0;
    EWhere m_eWhere = EWhere::AtPath;
    QString m_strRowsPath;
};
