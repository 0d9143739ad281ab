#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: quiet, private surroundings set up once per
// process, a scratch folder for inputs that must be files, and the way an
// oracle reports a wrong result so that libFuzzer records it as a finding.
namespace FuzzSupport
{
// A private profile folder (the user's own profile is never touched) and
// Qt's warnings off. With texts, the English language file is loaded so that
// failures carry real messages; without, every message is empty, which
// spares each refused input the lookups in the language file.
enum class ETexts { None, English };
void Init(ETexts texts);

// Writes the bytes to name in the process's scratch folder and returns its
// path. The same name is overwritten by the next input.
QString WriteScratchFile(const char* name, const uint8_t* data, size_t size);

// Path of name in the scratch folder, without creating anything.
QString ScratchPath(const char* name);

// A result that breaks a rule: prints what and aborts, which libFuzzer keeps
// as a crash with the input that caused it.
[[noreturn]] void Finding(const char* what, const QString& detail = QString());
} // namespace FuzzSupport
