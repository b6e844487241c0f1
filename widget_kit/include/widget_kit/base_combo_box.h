#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QComboBox>

class QListView;

// A combo box whose popup is a list view, so the skin can give its items a
// height.
class WIDGET_KIT_EXPORT BaseComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit BaseComboBox(QWidget *parent);
    ~BaseComboBox() override;

    // Makes the box and its items at least `height` pixels high.
    void setType(int height);

private:
    QListView *m_pListView = nullptr;
};
