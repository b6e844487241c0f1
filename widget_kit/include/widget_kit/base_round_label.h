#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The avatar of users and teachers: a picture cut to a circle. Given the
// picture's URL, it shows the copy in its local picture folder when there is
// one, else downloads it (and keeps a copy there). Left clicks are reported.
class WIDGET_KIT_EXPORT BaseRoundLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BaseRoundLabel(QWidget *parent = nullptr);
    ~BaseRoundLabel() override;

    // Shows the picture of `url`. Only http and https are fetched; a later
    // call outdates a download still running.
    void setUrl(QString &url);
    // The local picture folder; one trailing slash or backslash is removed
    // from the argument itself. Relative folders are inside the program folder.
    void setUrlSavePath(QString &folder);
    void setLocalUrl(QString &path);
    void setRecPic(QPixmap picture, QPixmap second, bool flag);

signals:
    void clicked();

public slots:
    void replyFinished(QNetworkReply *reply);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString cachePath() const;
    void keepCopy(const QByteArray &data) const;

    bool m_bRecFlag = false;
    QPixmap m_recPixmap;
    QString m_strFileName;
    QString m_strSavePath = QStringLiteral("./icon");
    QNetworkAccessManager *m_pManager = nullptr;
    QPointer<QNetworkReply> m_pPendingReply;
    QString m_strPendingCachePath;
};

// A label that paints whatever pixmap it holds inside a circle.
class WIDGET_KIT_EXPORT BaseCRoundLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BaseCRoundLabel(QWidget *parent);
    ~BaseCRoundLabel() override;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
