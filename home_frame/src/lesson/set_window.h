#pragma once

#include <widget_kit/base_widget.h>

#include <QWidget>

class BaseComboBox;
class BaseLineEdit;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class SimpleTextEdit;

// The settings panel the lesson page slides in at its right edge: devices,
// version and update, feedback, help and contact. It keeps nothing itself:
// choices and requests leave as signals, lists and results come back as calls.
class SetWindow : public BaseWidget
{
    Q_OBJECT
public:
    explicit SetWindow(QWidget *parent = nullptr);

    void setMicDevices(const QStringList &names, const QString &current);
    void setSpeakerDevices(const QStringList &names, const QString &current);
    void setCurrentVersion(const QString &version);
    void setLatestVersion(const QString &version);
    void setFeedbackResult(bool ok);

    // Negative, 0 or positive as `left` is older than, the same as or newer
    // than `right`, comparing dot-separated numbers (3.10 is newer than 3.9).
    static int compareVersions(const QString &left, const QString &right);

    // How long a feedback result stays shown; tests shorten it.
    void setResultInterval(int ms) { m_resultIntervalMs = ms; }

    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QLabel *label = nullptr;
    QLabel *label_Mic = nullptr;
    BaseComboBox *comboBox_Mic = nullptr;
    QLabel *label_Play = nullptr;
    BaseComboBox *comboBox_Play = nullptr;
    QLabel *label_numbel = nullptr;
    QLabel *label_Version = nullptr;
    QStackedWidget *stackedWidget_Version = nullptr;
    QPushButton *pushButton_Inspect = nullptr;
    QPushButton *pushButton_Download = nullptr;
    QWidget *widget_feedback = nullptr;
    QLabel *label_5 = nullptr;
    BaseLineEdit *lineEdit_Title = nullptr;
    QWidget *widget_Bottom = nullptr;
    SimpleTextEdit *textEdit_content = nullptr;
    QLabel *label_feedback_ = nullptr;
    QPushButton *pushButton_ok_ = nullptr;
    QRadioButton *btnhelper = nullptr;
    QRadioButton *btncontactUs = nullptr;

signals:
    void signal_SetWindow_requestLatestVer();
    void signal_SetWindow_requestUpdate();
    void signal_SetWindow_Mic(QString name);
    void signal_SetWindow_Play(QString name);
    void signal_feedback_ok(QString title, QString coment);
    void signal_setwindow_contactUs();
    void signal_setwindow_helper();

public slots:
    void slot_SetWindow_Inspect();
    void slot_SetWindow_Download();
    void slot_SetWindow_Mic(QString name);
    void slot_SetWindow_Play(QString name);
    void slot_feedback_ok();
    void slot_TipHide();
    void slot_timeout();

private:
    void setupUi();
    void growWithScreen();
    void retranslateUi();
    void fillDevices(BaseComboBox *box, const QStringList &names, const QString &current, const QString &none);

    QTimer *m_pResultTimer = nullptr;
    int m_resultIntervalMs = 5000;
};

// The translucent dark mask over the lesson page while the settings are open.
class setModalityWindow : public QWidget
{
    Q_OBJECT
public:
    explicit setModalityWindow(QWidget *parent = nullptr);

signals:
    void signal_SetWindow_Press();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
