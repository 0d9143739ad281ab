#pragma once

#include <QString>
#include <functional>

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

// Told the profile file's path when a write could not be saved (a
// read-only or missing folder, a full disk), once per session: the first
// failure after the handler was set. The profile saved before stays as it
// was, and the values of the failed write stay in this session and go out
// with the next write that succeeds. An empty handler reports nothing.
void SetWriteFailureHandler(std::function<void(const QString& file)> handler);
} // namespace AppProfile
