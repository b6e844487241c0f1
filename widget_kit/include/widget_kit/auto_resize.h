#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QFont>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Band of the primary screen's logical DPI divided by 96.
enum DPIRatio {
    DPI_100 = 0, // 1.0 or less
    DPI_125 = 1, // at most 1.25
    DPI_150 = 2, // at most 1.5
    DPI_175 = 3, // at most 1.75
    DPI_200 = 4, // at most 2.0
    DPI_225 = 5, // at most 2.25
    DPI_ABOVE_225 = 6,
};

// How much the user interface is enlarged or shrunk on the primary screen,
// worked out once per process from the screen's DPI and resolution. A window
// may register itself so that the fonts (and, if asked, the sizes) of its
// children of chosen kinds are rescaled by that factor.
class WIDGET_KIT_EXPORT AutoResize : public QWidget
{
    Q_OBJECT
public:
    // Kinds of children collected by setAutoResizeFlag.
    enum ResizeKind {
        INCLUDE_LABEL = 0x01,
        INCLUDE_BUTTON = 0x02,
        INCLUDE_EDITOR = 0x04, // QTextEdit
        INCLUDE_LINEEDIT = 0x08,
        INCLUDE_TREEWIDGET = 0x10,
        INCLUDE_LISTWIDGET = 0x20,
        INCLUDE_TABWIDGET = 0x40,
        INCLUDE_LISTVIEW = 0x80,
    };

    explicit AutoResize(QWidget *parent = nullptr);
    ~AutoResize() override;

    // The process-wide instance, created on first use and never destroyed.
    static AutoResize *GetInstance();

    void getScreenScale(float &scale);
    void getScreenDpi(float &scale, DPIRatio &ratio);

    // Registers `window`, collects its children of the kinds in `kinds` and
    // rescales them.
    void setAutoResizeFlag(QWidget *window, int kinds);
    // Adds one more widget to the lists (rescaled with the next collection's
    // run); a widget already there is left as it is.
    void addOtherItem(QWidget *widget);
    void addIgnoreItem(QWidget *widget);
    void isOnlyScaleFont(bool onlyFont);
    // Registers `window` and makes `factor` the scale factor; a factor below
    // 1.0 becomes 0.9.
    void setScale(QWidget *window, float factor);

protected:
    void calculateScreenScale();
    void pushAllResizeItem();
    void doAutoResize();
    void fontAutoResize(QWidget *widget, int pointSize);

private:
    struct AutoResizeOriginalData
    {
        QRect data_rect;
        QFont data_font;
        QString objectName;
    };
    static AutoResizeOriginalData recordOf(QWidget *widget);
    template<typename Kind>
    void collect();

    int m_autoResizeFlag = 0;
    float m_scale = 1.0f;
    bool m_bCollected = false;
    bool m_bOnlyFont = true;
    QPointer<QWidget> m_pWindow;
    DPIRatio m_dpiRatio = DPI_100;
    QMap<QWidget *, AutoResizeOriginalData> m_resizeMap;
    QMap<QWidget *, AutoResizeOriginalData> m_fontMap;

    static AutoResize *m_cAutoResize;
};
