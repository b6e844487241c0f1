// A text-measuring program put on plain QTEST_MAIN: the test support must
// refuse to run it (see src/client_dpi_guard.cpp). Registered to pass only
// when the refusal is what it prints.
#include <QLabel>
#include <QtTest>

class PlainMainMeasuringText : public QObject
{
    Q_OBJECT

private slots:
    void measuresALabel()
    {
        QLabel label(QStringLiteral("课堂"));
        QVERIFY(label.sizeHint().width() > 0);
        qInfo("measured under the attribute: the program ran");
    }
};

QTEST_MAIN(PlainMainMeasuringText)
#include "plain_qtest_main_measuring_text.moc"
