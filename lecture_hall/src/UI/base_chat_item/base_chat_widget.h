#pragma once

#include <QColor>
#include <QItemDelegate>
#include <QListWidgetItem>
#include <QObject>
#include <QWidget>

class MyTextBrowser;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

// One message of the classroom chat list: the sender's name and the message
// (text, emoji, links, pictures or a system line) in a read-only view that is
// as tall as its text. The row keeps itself and its list item 12 px taller
// than the text, so every row of the list is as tall as its message.
class BaseChatWidget : public QWidget
{
    Q_OBJECT
public:
    BaseChatWidget(QListWidgetItem *item, QWidget *parent);
    ~BaseChatWidget() override;

    // Exactly one of these fills the row, right after construction. Text and
    // mention rows show fallbackName when nick is empty; picture rows always
    // show nick.
    void showTextMsg(QString fallbackName, QString nick, QString content, bool isMine);
    void showSpecialMsg(QString fallbackName, QString nick, QString content, QString accid, bool mentionsMe);
    void showPictureMsg(QString fallbackName, QString nick, QString picture, bool isMine);
    void showSysMsg(QString text, QString iconPath, QColor colour);
    // An own message the room refused: a line under it says so.
    void markRefused(const QString &why);

    MyTextBrowser *textView() const { return textEdit; }

    // The name a text or mention row shows.
    static QString rowName(const QString &fallbackName, const QString &nick);

public slots:
    void slot_HeightChanged(int height);
    void slot_PhotoLensPath(QString filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();

    QListWidgetItem *item;
    QGridLayout *gridLayout = nullptr;
    QWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_main = nullptr;
    QWidget *textwidget = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    MyTextBrowser *textEdit = nullptr;
};

// An item of the on-microphone list; items with a higher status sort first.
// The status is kept in role Qt::UserRole + 9, the account id in Qt::UserRole.
class BaseListWidgetItem
    : public QObject
    , public QListWidgetItem
{
    Q_OBJECT
public:
    static constexpr int StatusRole = Qt::UserRole + 9;

    explicit BaseListWidgetItem(QListWidget *view);

    bool operator<(const QListWidgetItem &other) const override;
};

// The delegate of the chat and on-microphone lists: a white fill under the
// hovered row and nothing else, so the row widgets show through without
// selection or focus marks.
class ListDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    ListDelegate(QObject *parent, bool hoverOnly);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool hoverOnly;
};
