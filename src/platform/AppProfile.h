#pragma once

#include <QString>

// The per-user application profile: organisation "Vesnari", application =
// the program file's base name (the CLI and tests may name another one so
// that they share the program's profile). Sections and values keep their
// names ("Lang"/"Number", "ComSettings"/"COMPortName", ...).
namespace AppProfile
{
void SetApplicationName(const QString& name);
QString ApplicationName();

int GetInt(const QString& section, const QString& value, int defaultValue);
QString GetString(const QString& section, const QString& value, const QString& defaultValue = {});
void WriteInt(const QString& section, const QString& value, int data);
void WriteString(const QString& section, const QString& value, const QString& data);
// Removes a value; nothing happens when there is none.
void Remove(const QString& section, const QString& value);
} // namespace AppProfile
