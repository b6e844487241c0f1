/*
 * Turns a map of names and dialling codes into a clickable popup list. The map is flattened into a
 * vector and handed to the model, whose reset makes the view fetch its rows again. The delegate
 * reads both texts back through the model's two roles to paint a row, and a click sends out the
 * code text alone.
 */
#include "login/international_code.h"

#include <widget_kit/skin_handle.h>

#include <QGridLayout>
#include <QListView>
#include <QPainter>

CodeModel::CodeModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int CodeModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

QVariant CodeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    if (role == NameRole)
        return m_rows.at(index.row()).first;
    if (role == CodeRole)
        return m_rows.at(index.row()).second;
    // Qt::DisplayRole (0) ends up here too, so a stock delegate would find no text to show; the
    // list depends on CodeDelegate.
    return {};
}

void CodeModel::setCodes(const QVector<QPair<QString, QString>> &rows)
{
    // The rows must change between these two calls, since the reset tells views to drop their old
    // indexes and selection.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

CodeDelegate::CodeDelegate(QObject *parent)
    : QItemDelegate(parent)
{}

void CodeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString name = index.data(CodeModel::NameRole).toString();
    const QString code = index.data(CodeModel::CodeRole).toString();
    const QRect row = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Set before the first save(), so neither restore() undoes it and both texts use it.
    QFont font;
    font.setPixelSize(12);
    font.setFamily(QStringLiteral("微软雅黑"));
    painter->setFont(font);

    painter->save();
    // drawRect() also strokes the outline with the pen; a transparent one leaves only the fill
    // visible.
    painter->setPen(Qt::transparent);
    painter->setBrush(QColor(hovered ? "#3982f6" : "#ffffff"));
    painter->drawRect(row);
    painter->restore();

    painter->save();
    painter->setPen(QColor(hovered ? "#ffffff" : "#1f2328"));
    painter->drawText(row.adjusted(5, 4, 0, 0), name, QTextOption());
    // In a row 210 wide starting at x = 0, the code begins at x = 160 and the name at x = 5.
    painter->drawText(QRect(row.left() + row.width() - 50, row.top() + 4, 50, row.height() - 4), code, QTextOption());
    painter->restore();
}

QSize CodeDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(210, 25);
}

InternationalCode::InternationalCode(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InternationalCode"));
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pListView = new QListView(this);
    m_pListView->setObjectName(QStringLiteral("listView"));
    m_pGridLayout->addWidget(m_pListView, 0, 0);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("international_code")));
    // setModel() and setItemDelegate() do not take ownership, so the list view is made the parent
    // and frees both.
    m_pModel = new CodeModel(m_pListView);
    m_pDelegate = new CodeDelegate(m_pListView);
    m_pListView->setModel(m_pModel);
    m_pListView->setItemDelegate(m_pDelegate);
    m_pListView->setMouseTracking(true);
    m_pListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_pListView, &QListView::clicked, this, &InternationalCode::slot_CodeListClicked);
    // Qt::Popup makes this a window of its own despite the parent, closed by a click outside it.
    // It stays hidden until shown.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void InternationalCode::insertInternationalCode(QMap<QString, QString> codes)
{
    QVector<QPair<QString, QString>> rows;
    rows.reserve(codes.size());
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        rows.append({it.key(), it.value()});
    m_pModel->setCodes(rows);
}

void InternationalCode::slot_CodeListClicked(const QModelIndex &index)
{
    emit signal_SendInternationalCode(index.data(CodeModel::CodeRole).toString());
}
