#pragma once

#include <QString>

// text with every control character (C0, DEL and C1, the escape sequence
// introducers among them) made "?", so that outside input (a device's
// answer, a tag of a plan) cannot steer a terminal or a viewer that shows it.
QString PrintableText(const QString& text);
