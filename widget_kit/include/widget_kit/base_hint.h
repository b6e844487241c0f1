#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QWidget>

class QGridLayout;
class QLabel;
class QTimer;

// A toast: a rounded, half-transparent dark box with white text, centred
// horizontally in its parent with its top at the parent's middle, that closes
// itself after a time. Created once per window and reused.
class WIDGET_KIT_EXPORT BaseHint : public QWidget
{
    Q_OBJECT
public:
    explicit BaseHint(QWidget *parent);
    ~BaseHint() override;

    // Sizes the toast for the text (17 characters to a row) and shows it.
    void setHint(const QString &text);
    // Places and shows the toast; it closes `milliseconds` later. A second call
    // starts the time again.
    void startTimer(int milliseconds);

private:
    QTimer *m_pTimer = nullptr;
    QWidget *m_pTotalWidget = nullptr;
    QLabel *m_pHintLabel = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QGridLayout *m_pTotalLayout = nullptr;
};
