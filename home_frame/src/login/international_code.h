#pragma once

#include <QAbstractListModel>
#include <QItemDelegate>
#include <QMap>
#include <QPair>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QListView;

// Rows of (name, dialling code): role 1 gives the name, role 2 the code.
class CodeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = 1, CodeRole = 2 };
    explicit CodeModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setCodes(const QVector<QPair<QString, QString>> &rows);

private:
    QVector<QPair<QString, QString>> m_rows;
};

// Paints a row: the name on the left, the code 50 px before the right end;
// only the row under the mouse stands out.
class CodeDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CodeDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The popup list of dialling codes under a phone number's code box.
class InternationalCode : public QWidget
{
    Q_OBJECT
public:
    explicit InternationalCode(QWidget *parent = nullptr);
    // Replaces every row with the map's entries, in the map's (name) order.
    void insertInternationalCode(QMap<QString, QString> codes);
    QListView *listView() const { return m_pListView; }
    CodeModel *model() const { return m_pModel; }

signals:
    void signal_SendInternationalCode(QString code);

public slots:
    void slot_CodeListClicked(const QModelIndex &index);

private:
    QGridLayout *m_pGridLayout = nullptr;
    QListView *m_pListView = nullptr;
    CodeModel *m_pModel = nullptr;
    CodeDelegate *m_pDelegate = nullptr;
};
