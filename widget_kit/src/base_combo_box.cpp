#include "widget_kit/base_combo_box.h"

#include <QListView>

BaseComboBox::BaseComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_pListView(new QListView())
{
    setView(m_pListView);
    setStyleSheet(QStringLiteral("QComboBox{min-height:25px;}\t\tQComboBox QAbstractItemView::item{min-height:25px;}"));
}

BaseComboBox::~BaseComboBox()
{
    // The combo box took the view into its popup container; deleting it here
    // takes it out again before the container goes.
    delete m_pListView;
    m_pListView = nullptr;
}

void BaseComboBox::setType(int height)
{
    setStyleSheet(QStringLiteral("QComboBox{min-height:%1px;}QComboBox QAbstractItemView::item{min-height:%2px;} "
                                 "QComboBox QAbstractItemView{selection-background-color:#3073f4;}")
                      .arg(height)
                      .arg(height));
}
