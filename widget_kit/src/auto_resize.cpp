/*
 * Scales the child widgets of a window and their fonts by the primary screen's interface scale.
 * setAutoResizeFlag records the size and font of each child of the chosen kinds, then doAutoResize
 * works from these records, not from what the widgets have become. One shared instance holds the
 * scale, the window and the records, so a call for another window replaces those of the last.
 */
#include "widget_kit/auto_resize.h"

#include "screen_scale.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

AutoResize *AutoResize::m_cAutoResize = nullptr;

AutoResize::AutoResize(QWidget *parent)
    : QWidget(parent)
{
    calculateScreenScale();
}

AutoResize::~AutoResize() = default;

AutoResize *AutoResize::GetInstance()
{
    // It is a QWidget, so the QApplication must exist before the first call, which also works out
    // the scale.
    if (m_cAutoResize == nullptr)
        m_cAutoResize = new AutoResize(nullptr);
    return m_cAutoResize;
}

void AutoResize::getScreenScale(float &scale)
{
    scale = m_scale;
}

void AutoResize::getScreenDpi(float &scale, DPIRatio &ratio)
{
    scale = m_scale;
    ratio = m_dpiRatio;
}

void AutoResize::setAutoResizeFlag(QWidget *window, int kinds)
{
    m_pWindow = window;
    m_autoResizeFlag = kinds;
    pushAllResizeItem();
}

void AutoResize::addOtherItem(QWidget *widget)
{
    // A widget recorded already is skipped: its size may be scaled by now and must not become the
    // original. Call this after setAutoResizeFlag, which empties both maps; the widget changes at
    // the next doAutoResize.
    if (widget == nullptr || m_fontMap.contains(widget))
        return;
    const AutoResizeOriginalData record = recordOf(widget);
    m_resizeMap.insert(widget, record);
    m_fontMap.insert(widget, record);
}

void AutoResize::addIgnoreItem(QWidget *widget)
{
    m_resizeMap.remove(widget);
    m_fontMap.remove(widget);
}

void AutoResize::isOnlyScaleFont(bool onlyFont)
{
    m_bOnlyFont = onlyFont;
}

void AutoResize::setScale(QWidget *window, float factor)
{
    m_pWindow = window;
    // Each factor below 1.0 becomes 0.9 (0.7 and 0.95 alike), while 1.25 stays 1.25. Nothing is
    // resized until the next doAutoResize, but getScreenScale reports the new value at once.
    m_scale = factor < 1.0f ? 0.9f : factor;
}

void AutoResize::calculateScreenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const screen_scale::Scale scale = screen_scale::compute(screen->logicalDotsPerInch(), screen->geometry().size());
    m_scale = scale.factor;
    m_dpiRatio = scale.band;
}

AutoResize::AutoResizeOriginalData AutoResize::recordOf(QWidget *widget)
{
    AutoResizeOriginalData record;
    const QRect geometry = widget->geometry();
    record.data_rect = QRect(widget->x(), widget->y(), qAbs(geometry.width()), qAbs(geometry.height()));
    record.data_font = widget->font();
    record.objectName = widget->objectName();
    return record;
}

template<typename Kind>
void AutoResize::collect()
{
    const QList<Kind *> found = m_pWindow->findChildren<Kind *>(QString(), Qt::FindChildrenRecursively);
    for (Kind *child : found) {
        const AutoResizeOriginalData record = recordOf(child);
        // A QListWidget is a QListView too and may be collected twice; insert replaces its record
        // with an equal one, as resizing starts only after the collecting.
        m_resizeMap.insert(child, record);
        m_fontMap.insert(child, record);
    }
}

void AutoResize::pushAllResizeItem()
{
    m_resizeMap.clear();
    m_fontMap.clear();
    if (!m_pWindow.isNull()) {
        if (m_autoResizeFlag & INCLUDE_LABEL)
            collect<QLabel>();
        if (m_autoResizeFlag & INCLUDE_BUTTON)
            collect<QAbstractButton>();
        if (m_autoResizeFlag & INCLUDE_LINEEDIT)
            collect<QLineEdit>();
        if (m_autoResizeFlag & INCLUDE_EDITOR)
            collect<QTextEdit>();
        if (m_autoResizeFlag & INCLUDE_TABWIDGET)
            collect<QTabWidget>();
        if (m_autoResizeFlag & INCLUDE_TREEWIDGET)
            collect<QTreeWidget>();
        if (m_autoResizeFlag & INCLUDE_LISTWIDGET)
            collect<QListWidget>();
        if (m_autoResizeFlag & INCLUDE_LISTVIEW)
            collect<QListView>();
    }
    m_bCollected = true;
    doAutoResize();
}

void AutoResize::doAutoResize()
{
    if (!m_bCollected)
        return;
    if (!m_bOnlyFont && m_scale != 1.0f) {
        for (auto it = m_resizeMap.cbegin(); it != m_resizeMap.cend(); ++it) {
            const QRect &stored = it.value().data_rect;
            // Truncated, and taken from the recorded size: 101 x 30 at 1.25 gives 126 x 37 on
            // every run. The position is left alone.
            it.key()->resize(static_cast<int>(stored.width() * m_scale), static_cast<int>(stored.height() * m_scale));
            it.key()->update();
        }
    }
    // Fonts are set even at scale 1.0. The point size comes from the record, because a font
    // reports -1 once setPixelSize was called on it.
    for (auto it = m_fontMap.cbegin(); it != m_fontMap.cend(); ++it)
        fontAutoResize(it.key(), it.value().data_font.pointSize());
}

void AutoResize::fontAutoResize(QWidget *widget, int pointSize)
{
    const int pixelSize = screen_scale::fontPixelSize(pointSize, m_scale);
    if (pixelSize <= 0)
        return;
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}
