/*
 * Gives callers a small front for the capture window: it owns one YBSnapTool, passes its two
 * signals on and answers false once that window is gone.
 */
#include "snap_tool/snap_tool.h"

#include "yb_snap_tool.h"

#include <core_kit/program_folder.h>

#include <QDir>

SnapTool::SnapTool(QObject *parent)
    : QObject(parent)
{
    // The skin's relative picture paths resolve against the program folder.
    QDir::setCurrent(ProgramFolder::path());
    m_pSnapTool = new YBSnapTool;
    connect(m_pSnapTool, &YBSnapTool::signal_SnapTool_Finish, this, &SnapTool::signal_SnapTool_Finish);
    connect(m_pSnapTool, &YBSnapTool::signal_SnapTool_Cancle, this, &SnapTool::signal_SnapTool_Cancle);
}

SnapTool::~SnapTool()
{
    // The window has no parent that would delete it. If it is already gone, the QPointer is null
    // and this does nothing.
    delete m_pSnapTool.data();
}

bool SnapTool::startSnapTool()
{
    if (!m_pSnapTool)
        return false;
    m_pSnapTool->start();
    return true;
}

bool SnapTool::setImageSavePath(const QString &folder)
{
    if (!m_pSnapTool)
        return false;
    m_pSnapTool->setSaveFolder(folder);
    return true;
}

bool SnapTool::openBoardForm()
{
    return !m_pSnapTool.isNull();
}
