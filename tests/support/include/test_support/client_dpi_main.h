#pragma once

// The main of a test program that measures or shows text as the client does.
//
// QTEST_MAIN sets Qt::AA_Use96Dpi once the application exists, and from then
// on a font built from a family name measures at 96 DPI whatever the screen,
// while the widgets still draw at the screen's DPI: a 9-pt line that the
// client draws 225 px wide on a 120-DPI laptop measures 180 px in the test.
// The client sets no such attribute, so a program that judges whether a text
// fits starts its application the way the client does.

#include <QApplication>
#include <QtTest/QtTest>

#define LUMO_TEST_MAIN_AT_CLIENT_DPI(TestObject)                                                   \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                          \
        QApplication app(argc, argv);                                                               \
        TestObject tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }
