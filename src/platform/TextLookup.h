#pragma once

#include <QString>

// The language texts as the layers above hand them down: the platform's own
// failures that the system has no words for (a refused link) are told in
// the program's language when the texts are there, else in the system's
// words of the nearest errno code.
using TextLookupFunction = QString (*)(const QString& key);

// Set once by the language layer; nullptr takes it away.
void SetTextLookup(TextLookupFunction lookup);

// The text of key, or an empty text when there is no lookup or no such text.
QString LookupText(const QString& key);
