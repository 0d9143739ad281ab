#pragma once

#include <QString>

// Fine-adjustment values, limits and unit texts of a device, in
// ten-thousandths of the unit (1000000 is 100.0000 %). Copied whole between
// the status poll, the fine-adjustment page and the send request.
class CAdjustInfo
{
public:
    CAdjustInfo();
    CAdjustInfo(const CAdjustInfo&) = default;
    CAdjustInfo& operator=(const CAdjustInfo&) = default;
    virtual ~CAdjustInfo();

    int m_nInputCount = 1;
    int m_anInputZero[4];
    int m_anInputSpan[4];
    int m_anInputZeroMin[4];
    int m_anInputZeroMax[4];
    int m_nOutputCount = 4;
    int m_anOutputZero[4];
    int m_anOutputSpan[4];
    QString m_astrInputUnit[4];
    QString m_astrOutputUnit[4];
    bool m_bValid = false;
    int m_anInputSpanMin[4];
    int m_anInputSpanMax[4];
    int m_nDeviceType = -1;
};
