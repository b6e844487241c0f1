#pragma once

// The windows of a student's day as the test reads them: found by object
// names and class names, read the way the student sees them, and
// photographed from the window server (so the video drawn into the player's
// native window is in the picture).

#include <test_support/widget_shots.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>
#include <QWindow>

namespace e2e {

// The first widget of this object name in a shown top-level window.
template<class T = QWidget>
T *shownWidget(const char *objectName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == QLatin1String(objectName))
            return qobject_cast<T *>(top);
        if (T *found = top->findChild<T *>(QLatin1String(objectName)))
            return found;
    }
    return nullptr;
}

inline QWidget *shownTopLevel(const char *className)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits(className))
            return top;
    }
    return nullptr;
}

inline QWidget *classroomWindow()
{
    return shownTopLevel("ClassRoomUI");
}

template<class T = QWidget>
T *classroomPart(const char *objectName)
{
    QWidget *window = classroomWindow();
    return window != nullptr ? window->findChild<T *>(QLatin1String(objectName)) : nullptr;
}

// Presses and releases `button` at the centre of `index`'s row, as a click
// of the student does (the lists act on the press; the member list opens its
// menu on the right button).
inline void clickRow(QAbstractItemView *view, const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton)
{
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, centre);
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, centre);
}

// The row of `model` whose `role` holds `value`, or an invalid index.
inline QModelIndex rowWith(const QAbstractItemModel *model, int role, const QVariant &value)
{
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(role) == value)
            return index;
    }
    return QModelIndex();
}

// Whether `document` shows a picture that is really there.
inline bool showsPicture(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(name));
            const QImage image = resource.canConvert<QImage>() ? resource.value<QImage>() : QImage(name);
            if (!image.isNull() && image.width() > 8 && image.height() > 8)
                return true;
        }
    }
    return false;
}

// One chat row of the classroom as the student sees it.
struct ChatRow
{
    QString sender; // the account the row is from
    QString text;   // the row's plain text ("name：text")
    bool picture = false;
};

inline QVector<ChatRow> classroomChat()
{
    constexpr int kSenderRole = Qt::UserRole + 1;
    QVector<ChatRow> rows;
    auto *list = classroomPart<QListWidget>("listWidget_chat");
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        QWidget *rowWidget = list->itemWidget(item);
        auto *view = rowWidget != nullptr ? rowWidget->findChild<QTextEdit *>() : nullptr;
        if (item->isHidden() || view == nullptr)
            continue;
        rows.append(
            {item->data(kSenderRole).toString(), view->toPlainText().trimmed(), showsPicture(view->document())});
    }
    return rows;
}

inline bool chatHasText(const QString &sender, const QString &text)
{
    for (const ChatRow &row : classroomChat()) {
        if (row.sender == sender && row.text.contains(text))
            return true;
    }
    return false;
}

// The text of the first row from `sender` that holds `text`.
inline QString chatRowWith(const QString &sender, const QString &text)
{
    for (const ChatRow &row : classroomChat()) {
        if (row.sender == sender && row.text.contains(text))
            return row.text;
    }
    return QString();
}

inline int chatPictures(const QString &sender)
{
    int count = 0;
    for (const ChatRow &row : classroomChat())
        count += row.sender == sender && row.picture ? 1 : 0;
    return count;
}

inline QString chatSummary()
{
    QStringList lines;
    for (const ChatRow &row : classroomChat())
        lines << QStringLiteral("[%1%2] %3")
                     .arg(row.sender, row.picture ? QStringLiteral(" picture") : QString(), row.text);
    return lines.join(QStringLiteral(" | "));
}

// The on-mic list: account -> status of its entry (0 waiting, 1 agreed,
// 2 failed, 3 talking, 4 ended).
inline QMap<QString, int> onMicEntries()
{
    constexpr int kStatusRole = Qt::UserRole + 9;
    QMap<QString, int> entries;
    auto *list = classroomPart<QListWidget>("WheatListWidget");
    for (int row = 0; list != nullptr && row < list->count(); ++row)
        entries.insert(list->item(row)->data(Qt::UserRole).toString(), list->item(row)->data(kStatusRole).toInt());
    return entries;
}

inline QString onMicSummary()
{
    QStringList entries;
    const QMap<QString, int> all = onMicEntries();
    for (auto it = all.begin(); it != all.end(); ++it)
        entries << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return entries.join(QLatin1Char(' '));
}

// Moves the mouse onto the on-mic entry of `account`, over which the entry
// shows its card (name and state, e.g. "通话中..."); false when the list has
// no such entry.
inline bool pointAtOnMicEntry(const QString &account)
{
    auto *list = classroomPart<QListWidget>("WheatListWidget");
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        QWidget *entry = list->itemWidget(list->item(row));
        if (list->item(row)->data(Qt::UserRole).toString() != account || entry == nullptr)
            continue;
        list->scrollToItem(list->item(row));
        QTest::mouseMove(entry);
        return true;
    }
    return false;
}

// The state text of the on-mic card shown, or an empty text when none is.
inline QString onMicCardText()
{
    QWidget *card = shownTopLevel("WheatWidget");
    auto *text = card != nullptr ? card->findChild<QLabel *>(QStringLiteral("label_text")) : nullptr;
    return text != nullptr ? text->text() : QString();
}

// The texts of the classroom's toasts shown now (e.g. "查看资料失败").
inline QStringList classroomHints()
{
    QStringList texts;
    QWidget *window = classroomWindow();
    for (QWidget *hint : window != nullptr ? window->findChildren<QWidget *>() : QList<QWidget *>()) {
        if (!hint->inherits("BaseHint") || !hint->isVisible())
            continue;
        for (QLabel *label : hint->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// 0: the classroom's hint card (before and after class), 1: the player.
inline int playPage()
{
    auto *pages = classroomPart<QStackedWidget>("stackedWidget_playContent");
    return pages != nullptr ? pages->currentIndex() : -1;
}

// The picture in the player's native window, from the window server.
inline QImage playerPicture()
{
    auto *player = classroomPart("widget_studentPlay");
    if (player == nullptr || player->windowHandle() == nullptr)
        return QImage();
    return player->windowHandle()->screen()->grabWindow(player->winId()).toImage();
}

// Distinct colours in a sample of a picture: a video has many, a black or
// unpainted area one or two.
inline int coloursIn(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 8) {
        for (int x = 0; x < picture.width(); x += 8)
            colours.insert(picture.pixel(x, y) & 0xf0f0f0);
    }
    return colours.size();
}

// Whether the video covers the player area: the middle of the picture is
// as colourful as a video (the first frames may come while the native
// window still has its initial size).
inline bool videoFillsPlayer()
{
    const QImage picture = playerPicture();
    return !picture.isNull() && coloursIn(picture.copy(picture.width() / 4, picture.height() / 4, picture.width() / 2,
                                                       picture.height() / 2)) > 8;
}

// Saves what the window server shows of `window` as
// <LUMO_ARTIFACTS>/e2e_<name>_<percent>.png; false when it could not.
inline bool shoot(QWidget *window, const QString &name)
{
    if (window == nullptr || window->windowHandle() == nullptr)
        return false;
    QTest::qWait(200); // let the last change reach the screen
    const QImage shot = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    const QString percent = qEnvironmentVariable("LUMO_E2E_PERCENT", QStringLiteral("100"));
    const QString path =
        QDir(qEnvironmentVariable("LUMO_ARTIFACTS")).filePath(QStringLiteral("e2e_%1_%2.png").arg(name, percent));
    qputenv("LUMO_SCREENSHOT", path.toUtf8());
    return !shot.isNull() && lumo_test::saveScreenshot(shot);
}

} // namespace e2e
