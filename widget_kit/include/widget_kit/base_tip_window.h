#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;

// The client's one message box: frameless, always on top, with a drop shadow
// (opaque with a thin border where the desktop cannot show translucency),
// a title bar with a close button, an icon place, a read-only message and two
// button pages (0: OK and Cancel, 1: a single OK). It is 348 x 200 at 100 %,
// grown with the screen's scale or its point-sized texts, and taller where
// a message needs it: a message shows whole. Run it with exec() and read
// GetOkPress(), or connect to its signals; every button closes it. Its look
// comes from the skin sheet "base_tip_window", which selects the children by
// their object names.
class WIDGET_KIT_EXPORT BaseTipWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BaseTipWindow(QDialog *parent = nullptr);
    ~BaseTipWindow() override;

    void setTitle(QString title);
    // Shown as plain text: messages often come from a server.
    void setMsg(QString message);
    void setOKText(QString text);
    void setCancelText(QString text);
    void setPage(int page);
    void setCloseHide();
    void setTitleHide();
    bool GetOkPress();
    void setPostion();
    // Places the box at `point`, or above or left of it where the screen ends.
    void computewidgetpos(QPoint point);

signals:
    void signal_okClicked();
    void signal_cancelClicked();
    void signal_ok_2_Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slot_PushButton_OkClicked();
    void slot_PushButton_Ok2Clicked();
    void slot_close();

private:
    void setWidgetLayout();
    void setWidgetLayoutButtom();
    void buildTitleBar();
    void buildCentre(float scale);
    void fitButtons();
    // Grows the box, when shown, to the least size of its parts and to a
    // height that shows its whole message without a scroll bar, as far as
    // the screen allows, about the centre it was placed at and inside the
    // screen's available area.
    void fitToContents();
    QRect availableArea() const;

    bool m_bOkPress = false;
    bool m_bTranslucent = true; // false: opaque with a thin border, no shadow
    QVBoxLayout *m_pMainLayout = nullptr;
    QVBoxLayout *m_pVerticalLayout = nullptr;
    QWidget *m_pWidgetMain = nullptr;
    QWidget *m_pWidgetTop = nullptr;
    QHBoxLayout *m_pHorizontalLayoutTop = nullptr;
    QSpacerItem *m_pSpacerTitleLeft = nullptr;
    QSpacerItem *m_pSpacerTitleRight = nullptr;
    QLabel *m_pLabelTitle = nullptr;
    QPushButton *m_pPushButtonClose = nullptr;
    QHBoxLayout *m_pHBoxLayoutCenter = nullptr;
    QVBoxLayout *m_pVBoxLayoutLeft = nullptr;
    QLabel *m_pLabelIcon = nullptr;
    QSpacerItem *m_pSpacerIcon = nullptr;
    QVBoxLayout *m_pVBoxLayoutRight = nullptr;
    QTextEdit *m_pTextEditMsg = nullptr;
    QWidget *m_pWidgetButtom = nullptr;
    QGridLayout *m_pGridLayoutCenter = nullptr;
    QStackedWidget *m_pStatckedWidget = nullptr;
    QWidget *m_pStatckedWidgetOne = nullptr;
    QHBoxLayout *m_pHBoxLayoutStaWidOne = nullptr;
    QSpacerItem *m_pSpacerOne = nullptr;
    QPushButton *m_pPushButtonCancle = nullptr;
    QPushButton *m_pPushButtonOk = nullptr;
    QWidget *m_pStatckedWidgetTwo = nullptr;
    QHBoxLayout *m_pHBoxLayoutStaWidTwo = nullptr;
    QSpacerItem *m_pSpacerTwo = nullptr;
    QPushButton *m_pPushButtonOk2 = nullptr;
};
