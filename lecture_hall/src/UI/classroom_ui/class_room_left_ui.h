#pragma once

#include <lecture_hall/yb_class_room_help.h>

#include <QPixmap>
#include <QString>
#include <QWidget>

class ClassExpandInfo;
class ClassInterface;
class QLabel;
class QMovie;
class QPushButton;
class QStackedWidget;
class VideoTips;

// The base of the video side: it owns the bar under the video and turns the
// bar's signals into calls of its own virtual slots.
class ClassRoomVideo : public QWidget
{
    Q_OBJECT
public:
    explicit ClassRoomVideo(QWidget *parent);
    ~ClassRoomVideo() override;

    void setExpandInfoHidden(bool hide);
    bool isExpandInfoHidden() const { return m_bExpandInfoHidden; }
    ClassExpandInfo *expandInfo() const { return m_pExpandInfo; }

    void setFullScreenChecked(bool checked);
    void setFullScreenVisible(bool visible);
    void setClassRoomPlayQuality(const int &fps, const float &lossRate);
    void setClassRoomPlayerVolumeStatus(bool muted);
    void setClassRoomPlayerVolumeValue(const int &value);
    void setClassRoomMicVolumeStatus(bool muted);
    void setClassRoomMicVolumeValue(const int &value);
    void setSupervisionPhone(const QString &phone);

public slots:
    virtual void slot_sendFullScreenStatus(bool status);
    virtual void slot_sendPlayerStatus(bool status);
    virtual void slot_sendPlayerValue(int value);
    virtual void slot_sendMicStatus(bool status);
    virtual void slot_sendMicValue(int value);
    virtual void slot_shareWithQQ();
    virtual void slot_shareWithWeChat();
    virtual void slot_shareWithSina();
    virtual void slot_shareWithZoom();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Puts the bar into the subclass's layout, below the pages.
    void addExpandInfo();

private:
    ClassExpandInfo *m_pExpandInfo = nullptr;
    bool m_bExpandInfoHidden = false;
};

// The video side of the classroom window: the lesson pages (hint card,
// loading and refresh animations, poor-network tip) and the player widget
// into whose native window the video is drawn, with the bar below and a
// button at its right edge that collapses the interaction side.
class ClassRoomLeftUI : public ClassRoomVideo
{
    Q_OBJECT
public:
    ClassRoomLeftUI(ClassInterface *owner, QWidget *parent);
    ~ClassRoomLeftUI() override;

    void setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE status);
    void *getChatRoomPlayerWinID();
    void setClassRoomNextChapterTimer(const QString &text);
    // Scales the course picture into the card; picture becomes the scaled one.
    void setClassHintImage(QPixmap &picture);

    bool isFullScreen() const { return m_bFullScreen; }
    bool isChatShown() const { return m_bShowChat; }
    QWidget *playerWidget() const { return widget_studentPlay; }
    VideoTips *videoTips() const { return m_pVideoTips; }
    QPushButton *hangButton() const { return m_pHangButton; }

    // The course picture for a label of size (w, h): one step to w x h when
    // it is at most 4w x 4h, else first to 4w x 4h.
    static QPixmap scaledHintImage(const QPixmap &picture, int w, int h);

signals:
    void singal_showRightChat(bool show);
    // Full screen was entered (true) or left: the classroom window shows the
    // video side alone over the whole screen, or its whole frame again.
    void signal_fullScreenChanged(bool fullScreen);

public slots:
    void slot_sendFullScreenStatus(bool status) override;
    void slot_sendPlayerStatus(bool status) override;
    void slot_sendPlayerValue(int value) override;
    void slot_sendMicStatus(bool status) override;
    void slot_sendMicValue(int value) override;
    void slot_shareWithQQ() override;
    void slot_shareWithWeChat() override;
    void slot_shareWithSina() override;
    void slot_shareWithZoom() override;
    void slot_FromNetHint_Refresh();
    void slot_MoreClass();
    void slot_HangButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();

    ClassInterface *m_pInterface = nullptr;
    QMovie *m_pRefreshMovie = nullptr;
    QMovie *m_pLoadingMovie = nullptr;
    VideoTips *m_pVideoTips = nullptr;
    QPushButton *m_pHangButton = nullptr;
    bool m_bFullScreen = false;
    bool m_bShowChat = true;

    QStackedWidget *stackedWidget_playContent = nullptr;
    QWidget *page_classHint = nullptr;
    QWidget *page_studentPlay = nullptr;
    QWidget *widget_classHint_content = nullptr;
    QLabel *label_2gif = nullptr;
    QWidget *widget_3 = nullptr;
    QLabel *label_hintImg = nullptr;
    QStackedWidget *stackedWidget_hintContent = nullptr;
    QWidget *page_classHintContent = nullptr;
    QWidget *page_errorUpdate = nullptr;
    QLabel *label_hintText = nullptr;
    QLabel *label = nullptr;
    QLabel *label_nextClassTime = nullptr;
    QPushButton *pushButton_moreClass = nullptr;
    QLabel *label_moiveF = nullptr;
    QLabel *label_6 = nullptr;
    QWidget *widget_studentPlay = nullptr;
};
