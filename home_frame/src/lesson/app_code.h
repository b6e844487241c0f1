#pragma once

#include <QDialog>
#include <QLabel>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

// The top bar's app icon area: reports the mouse entering and leaving it.
class AppLabel : public QWidget
{
    Q_OBJECT
public:
    explicit AppLabel(QWidget *parent = nullptr);

signals:
    void signal_showApp(int x, int y);
    void signal_hideApp();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// The popup under the app icon: the mobile app's QR code, downloaded once
// from the configured address and kept in the "icon" folder.
class AppCode : public QDialog
{
    Q_OBJECT
public:
    explicit AppCode(QWidget *parent = nullptr);

    QLabel *pictureLabel() const { return m_pLabel; }
    bool isDownloading() const { return m_pManager != nullptr; }

public slots:
    void slot_replyFinished(QNetworkReply *reply);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPicture();

    QString m_fileName;
    QString m_filePath; // empty when the address names no usable file
    QLabel *m_pLabel = nullptr;
    QNetworkAccessManager *m_pManager = nullptr;
};

// The dark rounded box of the lesson page's short error toasts.
class JoinClassRoomErrorPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit JoinClassRoomErrorPrompt(QWidget *parent = nullptr);

    void setErrorText(QString text);
    QString errorText() const { return label->text(); }

    QLabel *label = nullptr;
};
