/*
 * Builds a palette by value, so a caller can alter its copy freely; roles not set here keep what a
 * default QPalette gives them.
 */
#pragma once

#include <QColor>
#include <QPalette>

namespace TestSupport
{
// A dark desktop palette: light text on dark faces and fields.
inline QPalette DarkPalette()
{
    QPalette dark;
    const QColor text(224, 224, 224);
    dark.setColor(QPalette::Window, QColor(43, 43, 43));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, text);
    // setColor without a group writes the role for every group, so the grey of the disabled texts
    // has to come after the lines above, or they would overwrite it.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    return dark;
}
} // namespace TestSupport
