#pragma once

#include "platform/Exception.h"
#include "platform/MessageFormat.h"

#include <initializer_list>
#include <vector>

// A failure told by message keys and their inserts rather than by a text:
// it is put into words only when its text is asked for (where it is shown),
// through the language texts the layers above hand down (TextLookup.h). So
// a layer below the language layer can still fail in the user's language.
class CKeyedException : public CPrivateException
{
public:
    explicit CKeyedException(const QString& key, std::initializer_list<CFormatArg> args = {});

    // Adds a line after the text so far; a line whose text comes out empty
    // is left out.
    CKeyedException& AddLine(const QString& key, std::initializer_list<CFormatArg> args = {});

    // The key of the first line.
    const QString& Key() const { return m_parts.front().strKey; }
    // Whether some line has the key.
    bool HasLine(const QString& key) const;

protected:
    QString MessageText() const override;

private:
    struct PART
    {
        QString strKey;
        std::vector<CFormatArg> args;
    };
    std::vector<PART> m_parts;
};
