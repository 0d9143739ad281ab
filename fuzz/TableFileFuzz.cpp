// Linearization table files from outside (spreadsheet exports, hand edits):
// the input is the file. Reading ends in one of the table messages or a
// valid table of 2 to 111 points within -5 % to 105 %; a table read is
// written and read back to the same points.
#include "FuzzSupport.h"

#include "parameters/TableFile.h"
#include "platform/Exception.h"

#include <cstdint>

namespace
{
using FuzzSupport::Finding;

void CheckTable(const CTableFile& table)
{
    const size_t n = table.m_vecX.size();
    if (n != table.m_vecY.size() || n < 2 || n > static_cast<size_t>(CTableFile::kMaxPoints))
        Finding("a table read with a wrong number of points", QString::number(n));
    for (size_t i = 0; i < n; ++i)
        for (const double v : {table.m_vecX[i], table.m_vecY[i]})
            if (!(v >= CTableFile::kMinValue && v <= CTableFile::kMaxValue))
                Finding("a point outside -5 % to 105 %", QString::number(v));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init(FuzzSupport::ETexts::None);
    const QString path = FuzzSupport::WriteScratchFile("input.txt", data, size);
    CTableFile table;
    try {
        table.Read(path);
    } catch (const CException&) {
        return 0;
    }
    CheckTable(table);
    const QString written = FuzzSupport::ScratchPath("written.txt");
    CTableFile again;
    try {
        table.Write(written);
        again.Read(written);
    } catch (const CException& e) {
        Finding("a table read cannot be written and read again", e.GetErrorText());
    }
    if (again.m_vecX != table.m_vecX || again.m_vecY != table.m_vecY)
        Finding("points change on write and read");
    return 0;
}
