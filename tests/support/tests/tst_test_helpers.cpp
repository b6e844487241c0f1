#include <test_support/log_capture.h>
#include <test_support/modal_answerer.h>
#include <test_support/temp_program_folder.h>

#include <QDialog>
#include <QPushButton>
#include <QtTest>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void tempProgramFolderRedirectsConfiguration()
    {
        const QString realFolder = ProgramFolder::path();
        {
            lumo_test::TempProgramFolder folder;
            QVERIFY(folder.isValid());
            QCOMPARE(ProgramFolder::path(), folder.path());
            folder.writeConfig({{QStringLiteral("api/main"), QStringLiteral("api.lumo.test:4443")}});
            QCOMPARE(ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Main),
                     QStringLiteral("https://api.lumo.test:4443"));
        }
        QCOMPARE(ProgramFolder::path(), realFolder);
        QVERIFY(ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Main) !=
                QStringLiteral("https://api.lumo.test:4443"));
    }

    void logCaptureSeesLinesOnlyWhileAttached()
    {
        {
            lumo_test::LogCapture capture;
            JLOG_ERROR("captured {}", 1);
            QCOMPARE(capture.lines().size(), size_t(1));
            QCOMPARE(capture.lines()[0].level, spdlog::level::err);
        }
        lumo_test::LogCapture later;
        QVERIFY(!later.contains(QStringLiteral("captured 1")));
    }

    void modalAnswererClicksTheScriptedButton()
    {
        lumo_test::ModalAnswerer answerer;
        answerer.answerNext(lumo_test::ModalAnswerer::clickButton(QStringLiteral("okButton")));
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("question"));
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("okButton"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(answerer.answeredNames(), QStringList{QStringLiteral("question")});
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_test_helpers.moc"
