#pragma once

// The popup base: a frameless, translucent tool window with a drawn shadow
// that hides itself when the user presses a mouse button anywhere outside it.
// The press is seen through an application event filter, installed while the
// popup is shown (installMouseHook) and removed when it hides; a popup window
// also receives the presses outside it, since it holds the pointer grab.

#include <QWidget>

class BannedTimeItem : public QWidget
{
    Q_OBJECT

public:
    explicit BannedTimeItem(QWidget *parent = nullptr);
    ~BannedTimeItem() override;

    // Watches mouse presses until the popup hides; a second call keeps the
    // one watch.
    void installMouseHook();
    bool mouseHookInstalled() const { return m_hookInstalled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeMouseHook();

    bool m_hookInstalled = false;
};
