/*
 * Polls every 10 ms for a visible active modal widget and runs the next queued action on it, so
 * that a test can answer a dialog whose nested event loop is blocking it.
 */
#include "test_support/modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace lumo_test {

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::answerNext(const Action &action)
{
    m_actions.enqueue(action);
}

ModalAnswerer::Action ModalAnswerer::clickButton(const QString &objectName)
{
    return [objectName](QWidget *modal) {
        if (auto *button = modal->findChild<QAbstractButton *>(objectName))
            button->click();
    };
}

ModalAnswerer::Action ModalAnswerer::reject()
{
    return [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == m_lastModal || m_actions.isEmpty() || !modal->isVisible())
        return;
    // Marker and queue are updated before the action runs: it may open another modal widget, whose
    // event loop lets poll() run again inside this call.
    m_lastModal = modal;
    m_answered << modal->objectName();
    const Action action = m_actions.dequeue();
    action(modal);
}

} // namespace lumo_test
