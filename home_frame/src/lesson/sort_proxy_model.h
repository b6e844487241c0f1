#pragma once

#include <QByteArray>
#include <QSortFilterProxyModel>

// Orders the course grids (live first, paid before public, by start time) or,
// in name mode, the friend lists by the pinyin initials of the shown name.
class SortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SortProxyModel(QObject *parent = nullptr);

    bool m_bNameOrder = false;

    // Whether a name key sorts before another (bytes compared modulo 64).
    static bool keyLessThan(const QByteArray &left, const QByteArray &right);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool courseLessThan(const QModelIndex &left, const QModelIndex &right) const;
    bool nameLessThan(const QModelIndex &left, const QModelIndex &right) const;
};

// Orders the recent sessions by the time of their last message.
class SortProxySessionModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SortProxySessionModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
