#pragma once

#include <snap_tool/snap_tool_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

class YBSnapTool;

// The screen capture of the chat windows: the user cuts a rectangle out of a
// frozen picture of the desktop, may draw on it, and either finishes (the
// picture is saved as PNG and put on the clipboard) or cancels.
class SNAP_TOOL_EXPORT SnapTool : public QObject
{
    Q_OBJECT
public:
    explicit SnapTool(QObject *parent = nullptr);
    ~SnapTool() override;

    // Grabs the screen, resets the selection and shows the capture.
    bool startSnapTool();
    // The folder (a name below the program folder) for finished captures;
    // empty means "image".
    bool setImageSavePath(const QString &folder);
    bool openBoardForm();

signals:
    // The capture ended with a picture saved at `fileName`.
    void signal_SnapTool_Finish(QString fileName);
    void signal_SnapTool_Cancle();

private:
    QPointer<YBSnapTool> m_pSnapTool;
};
