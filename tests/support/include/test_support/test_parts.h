#pragma once

// The main of a test program that runs as several CTest entries, each taking
// a part of its functions, so that each entry ends well within its time
// limit on a busy machine (lumo_test_parts in cmake/LumoHelpers.cmake).
//
// An entry names its part in LUMO_TEST_FUNCTIONS (function names, or
// "function:data tag", separated by commas); the program's own entry runs
// every function that no part takes, LUMO_TEST_FUNCTIONS_EXCEPT, so a new
// function runs there. Functions named on the command line run as asked.
// Otherwise the same start as QTEST_MAIN's.

#include <QApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QtTest/QtTest>

namespace lumo_test {

inline QStringList testFunctionNames(const QMetaObject &meta)
{
    const QStringList fixture{QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"), QStringLiteral("init"),
                              QStringLiteral("cleanup")};
    QStringList functions;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
            method.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) && !fixture.contains(name))
            functions << name;
    }
    return functions;
}

// The arguments for QTest::qExec: the command line, with the part's
// functions when it names none. Empty when the part holds no function.
inline QStringList partArguments(const QMetaObject &meta, QStringList arguments)
{
    if (arguments.size() != 1)
        return arguments;
    const auto names = [](const char *variable) {
        return qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    const QStringList part = names("LUMO_TEST_FUNCTIONS");
    const QStringList others = names("LUMO_TEST_FUNCTIONS_EXCEPT");
    if (!part.isEmpty())
        return arguments + part;
    if (others.isEmpty())
        return arguments;
    QStringList rest = testFunctionNames(meta);
    for (const QString &taken : others)
        rest.removeAll(taken.section(QLatin1Char(':'), 0, 0));
    return rest.isEmpty() ? QStringList() : arguments + rest;
}

} // namespace lumo_test

#define LUMO_TEST_MAIN_IN_PARTS(TestObject)                                                                            \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        const QStringList arguments = lumo_test::partArguments(TestObject::staticMetaObject, app.arguments());         \
        if (arguments.isEmpty()) {                                                                                     \
            qCritical("no test function left for this entry");                                                         \
            return 1;                                                                                                  \
        }                                                                                                              \
        return QTest::qExec(&tc, arguments);                                                                           \
    }
