#pragma once

#include "platform/MessageBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace TestSupport
{
// Loads English.lng from the program folder into a process-wide database
// and makes it g_pResourceDatabase.
void InstallEnglishTexts();

// Message boxes are recorded, never shown; the answer is the default button.
void InstallMessageBoxRecorder();
QStringList RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// Text of a message key in the English file.
QString Message(const char* key);

// The text of the exception f throws, or "<no failure>".
QString FailureOf(const std::function<void()>& f);

// Position of the first write of the operating mode (group 0, the register
// every download starts its writing with) among the commands a device
// received, or their count when there is none.
size_t FirstModeWrite(const std::vector<QByteArray>& commands);

// The lines of a text file (UTF-8) without their line ends; none when it
// cannot be read.
QStringList FileLines(const QString& path);
} // namespace TestSupport
