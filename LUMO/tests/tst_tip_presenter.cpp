// The shared box as the adapter shows it: which page and button answer true,
// and that the texts reach the box.

#include <lumo_shell/tip_presenter.h>

#include <test_support/modal_answerer.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using lumo_test::ModalAnswerer;

// present() hands back the answer given in the box, so each test gives ModalAnswerer its reply
// before calling it.
class TipPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    // Only OK on page 0 gives true. Page 1 has its own OK button, m_pPushButtonOk2, and answers
    // false for both buttons tried, so the result does not tell how a notice was left.
    void pageAndButton_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::newRow("question, OK") << 0 << "m_pPushButtonOk" << true;
        QTest::newRow("question, cancel") << 0 << "m_pPushButtonCancle" << false;
        QTest::newRow("question, close") << 0 << "m_pPushButtonClose" << false;
        QTest::newRow("notice, OK") << 1 << "m_pPushButtonOk2" << false;
        QTest::newRow("notice, close") << 1 << "m_pPushButtonClose" << false;
    }

    void pageAndButton()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(bool, result);
        ModalAnswerer answerer;
        answerer.answerNext(ModalAnswerer::clickButton(button));
        TipRequest request;
        request.message = QStringLiteral("聊天服务初始化失败");
        request.page = page;
        MessageBoxPresenter presenter;
        QCOMPARE(presenter.present(request), result);
        // Shows that a box really appeared and was answered; the rows expecting false could
        // otherwise pass without one.
        QCOMPARE(answerer.answeredCount(), 1);
    }

    void textsReachTheBox()
    {
        QString title, ok, cancel;
        // Starts as true so that the last check cannot pass unless the callback ran and saw the
        // button hidden.
        bool closeVisible = true;
        ModalAnswerer answerer;
        // Runs while the box is open: the texts are copied into the test's locals first, and the
        // click comes last because it ends the box.
        answerer.answerNext([&](QWidget *box) {
            title = box->findChild<QLabel *>(QStringLiteral("m_pLabelTitle"))->text();
            ok = box->findChild<QPushButton *>(QStringLiteral("m_pPushButtonOk"))->text();
            cancel = box->findChild<QPushButton *>(QStringLiteral("m_pPushButtonCancle"))->text();
            closeVisible = box->findChild<QPushButton *>(QStringLiteral("m_pPushButtonClose"))->isVisible();
            ModalAnswerer::clickButton(QStringLiteral("m_pPushButtonOk"))(box);
        });
        TipRequest request;
        request.message = QStringLiteral("退出？");
        request.title = QStringLiteral("提示");
        request.okText = QStringLiteral("退出");
        request.cancelText = QStringLiteral("留下");
        request.closeHide = true;
        QVERIFY(MessageBoxPresenter().present(request));
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(ok, QStringLiteral("退出"));
        QCOMPARE(cancel, QStringLiteral("留下"));
        QVERIFY(!closeVisible);
    }
};

QTEST_MAIN(TipPresenterTest)
#include "tst_tip_presenter.moc"
