#pragma once

#include "widgets/DialogTemplate.h"

#include <QRect>
#include <QSize>
#include <QWidget>
#include <gtest/gtest.h>

namespace TemplateCheck
{
// Dialog units to pixels as Windows rounds them (MulDiv), edge by edge.
inline int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + c / 2) / c);
}

inline QRect Expected(const TEMPLATECONTROL& c, const QSize& base)
{
    const int left = MulDiv(c.x, base.width(), 4);
    const int top = MulDiv(c.y, base.height(), 8);
    return QRect(left, top, MulDiv(c.x + c.cx, base.width(), 4) - left, MulDiv(c.y + c.cy, base.height(), 8) - top);
}

// Every control of the template sits where the template puts it, inside
// the page.
inline void ExpectPlacedAsTemplate(const QWidget& page, const DIALOGTEMPLATE& tmpl)
{
    const QSize base = DialogBaseUnits(page.font());
    EXPECT_EQ(page.size(), QSize(MulDiv(tmpl.cx, base.width(), 4), MulDiv(tmpl.cy, base.height(), 8)));
    for (const TEMPLATECONTROL& c : tmpl.vecControls) {
        const QWidget* w = DlgItem(&page, c.nId);
        ASSERT_NE(w, nullptr) << c.nId;
        EXPECT_EQ(w->geometry(), Expected(c, base)) << tmpl.nId << "/" << c.nId;
        EXPECT_TRUE(page.rect().contains(w->geometry())) << tmpl.nId << "/" << c.nId;
    }
}
} // namespace TemplateCheck
