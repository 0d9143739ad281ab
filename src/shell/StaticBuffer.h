#pragma once

#include "parameters/ParBase.h"

#include <QString>
#include <memory>

// What one showing of the main window hands to the next (a language switch
// rebuilds the window): the file pane's set and the selected tabs.
class CStaticBuffer
{
public:
    virtual ~CStaticBuffer();

    std::unique_ptr<CParBase> m_pFileSet;
    int m_nDeviceTab = 0;
    int m_nFileTab = 0;
    // The file the set came from and whether it has unsaved changes.
    QString m_strFilePath;
    bool m_bFileModified = false;
    bool m_bFileStateKept = false;
};

extern CStaticBuffer g_StaticBuffer;
