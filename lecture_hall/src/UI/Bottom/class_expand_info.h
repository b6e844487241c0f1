#pragma once

#include <widget_kit/my_dialog.h>

#include <QString>
#include <QWidget>

class BaseSlider;
class QCheckBox;
class QLabel;
class QPushButton;

// The small pop-up of the share button: four social services.
class StudentShare : public myDialog
{
    Q_OBJECT
public:
    explicit StudentShare(QWidget *parent = nullptr);
    ~StudentShare() override;

signals:
    void signal_shareWithQQ();
    void signal_shareWithWeChat();
    void signal_shareWithSina();
    void signal_shareWithZoom();

protected:
    // Losing the keyboard focus hides the pop-up.
    void changeEvent(QEvent *event) override;

private:
    void setupUi();

    QWidget *widget = nullptr;
    QPushButton *pushButton_qq = nullptr;
    QPushButton *pushButton_wechat = nullptr;
    QPushButton *pushButton_sina = nullptr;
    QPushButton *pushButton_zoom = nullptr;
};

// The bar under the video: stream quality, share, the supervision hotline,
// the microphone and speaker switches with their volumes, and full screen.
// The student's actions leave it as signals.
class ClassExpandInfo : public QWidget
{
    Q_OBJECT
public:
    explicit ClassExpandInfo(QWidget *parent = nullptr);
    ~ClassExpandInfo() override;

    void setClassRoomPlayQuality(const int &fps, const float &lossRate);
    void setClassRoomPlayerVolumeStatus(bool muted);
    void setClassRoomPlayerVolumeValue(const int &value);
    void setClassRoomMicVolumeStatus(bool muted);
    void setClassRoomMicVolumeValue(const int &value);
    void setSupervisionPhone(const QString &phone);
    void setFullScreenChecked(bool checked);
    void setFullScreenVisible(bool visible);

    QString qualityText() const { return m_qualityText; }
    QString qualityIcon() const { return m_qualityIcon; }
    StudentShare *sharePopup() const { return m_pShare; }

    // The row of the quality table that (fps, lossRate) falls in: the icon's
    // file name and the text.
    static QPair<QString, QString> qualityOf(int fps, float lossRate);

signals:
    void signal_sendFullScreenStatus(bool status);
    void signal_sendPlayerStatus(bool status);
    void signal_sendPlayerValue(int value);
    void signal_sendMicStatus(bool status);
    void signal_sendMicValue(int value);
    void signal_shareWithQQ();
    void signal_shareWithWeChat();
    void signal_shareWithSina();
    void signal_shareWithZoom();

public slots:
    void slot_showShare();
    void slot_fullScreenStatus(bool checked);
    void slot_PlayerVStatus(bool checked);
    void slot_MicVStatus(bool checked);
    void slot_PlayerValueChange(int value);
    void slot_MicValueChange(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct VolumeControl
    {
        QCheckBox *box;
        BaseSlider *slider;
        int lastVolume; // the last volume above 0, or what was set last
        void clickSwitch(bool checked);
        void followSlider(int value);
        void setMuted(bool muted);
        void setVolume(int value);
    };

    void setupUi();
    void sizeShareButton();
    void fitFeedToBar();
    int shareContentWidth() const;
    bool shareTextFits() const;
    void placeSharePopup();

    StudentShare *m_pShare = nullptr;
    QString m_phoneText;
    VolumeControl m_mic = {nullptr, nullptr, 0};
    VolumeControl m_player = {nullptr, nullptr, 0};
    QString m_qualityText;
    QString m_qualityIcon;

    QLabel *label_network = nullptr;
    QPushButton *pushButton_share = nullptr;
    QWidget *widget_feed = nullptr;
    QPushButton *pushButton_classPhone = nullptr;
    QCheckBox *checkBox_mic = nullptr;
    BaseSlider *horizontalSlider_mic = nullptr;
    QCheckBox *checkBox_spe = nullptr;
    BaseSlider *horizontalSlider_spe = nullptr;
    QCheckBox *checkBox_fullScreen = nullptr;
};

// The tip over the video when the network is poor, with a refresh button.
class VideoTips : public QWidget
{
    Q_OBJECT
public:
    explicit VideoTips(QWidget *parent = nullptr);
    ~VideoTips() override;

signals:
    void signal_flashClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *pushButtonflash = nullptr;
};
