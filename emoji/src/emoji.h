#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QScrollBar;

// The picker form: a grid of emoji buttons, ten to a row, in a scroll area
// whose own scroll bars are hidden and mirrored by a separate bar beside it.
class Emoji : public QWidget
{
    Q_OBJECT
public:
    explicit Emoji(QWidget *parent);
    ~Emoji() override;

    // The 125 picture paths in grid order.
    static QStringList picturePaths();

signals:
    void signal_Emoji_imagePath(QString path);
    void signal_Emoji_faceFormClose();

public slots:
    void slot_Emoji_buttonClicked(QAbstractButton *button);
    void slot_Emoji_setVerScrollValue(int value);
    void slot_Emoji_setInfoVerScorollValue(int value);
    void slot_Emoji_setInfoVerScorollRange(int minimum, int maximum);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupForm();
    void buildGrid();

    QGridLayout *gridLayout = nullptr;
    QWidget *widget_total = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *widget_face = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents_face = nullptr;
    QScrollBar *verticalScrollBar = nullptr;

    QButtonGroup *m_pButtonGroup = nullptr;
    QStringList m_pictures;
};
