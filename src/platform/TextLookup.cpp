/*
 * Keeps one process-wide lookup pointer, loaded once per call so that test and call use the same
 * value.
 */
#include "platform/TextLookup.h"

#include <atomic>

namespace
{
std::atomic<TextLookupFunction> g_lookup{nullptr};
} // namespace

void SetTextLookup(TextLookupFunction lookup)
{
    g_lookup = lookup;
}

QString LookupText(const QString& key)
{
    const TextLookupFunction lookup = g_lookup;
    return lookup ? lookup(key) : QString();
}
