/*
 * Declares a bar that reports what the user clicked and displays the scale it is told, leaving all
 * zooming and turning to whoever receives its signals.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The viewer's tool bar: save, zoom out, the scale, zoom in, 100 %, rotate and
// full screen.
class ShowTool : public QWidget
{
    Q_OBJECT
public:
    explicit ShowTool(QWidget *parent = nullptr);
    ~ShowTool() override;

    // Shows "<scale>%".
    void setScale(int scale);
    // The last value given to setScale, which is what the label reads; it is not asked from the
    // canvas.
    int shownScale() const { return m_scale; }
    void setRotateEnabled(bool enabled);

signals:
    void signal_Tool_Save();
    void signal_Tool_Expand();
    void signal_Tool_Scale();
    void signal_Tool_Screenfull(bool isCheck);
    void signal_Tool_Rotate();
    void signal_Tool_Restore();

public slots:
    void slot_Tool_Screenfull(bool isCheck);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The constructor creates these controls as children of the bar, so Qt deletes them with it.
    QLabel *m_pLabelScale = nullptr;
    QPushButton *m_pButtonSave = nullptr;
    QPushButton *m_pButtonScale = nullptr;
    QPushButton *m_pButtonExpand = nullptr;
    QPushButton *m_pButtonRestore = nullptr;
    QPushButton *m_pButtonRotate = nullptr;
    QCheckBox *m_pCheckScreenfull = nullptr;
    int m_scale = 100;
};
