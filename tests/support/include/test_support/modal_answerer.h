#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace lumo_test {

// Answers the modal windows a widget test opens: each time a modal widget
// becomes active, the next scripted action runs on it.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *modal)>;

    explicit ModalAnswerer(QObject *parent = nullptr);

    void answerNext(const Action &action);
    // Clicks the modal's child button with this object name.
    static Action clickButton(const QString &objectName);
    static Action reject();

    int answeredCount() const { return m_answered.size(); }
    // Object names of the modals that were answered, in order.
    QStringList answeredNames() const { return m_answered; }

private:
    void poll();

    QTimer m_timer;
    QQueue<Action> m_actions;
    QStringList m_answered;
    QPointer<QWidget> m_lastModal;
};

} // namespace lumo_test
