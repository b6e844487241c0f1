#pragma once

// The main of a test program that runs as several CTest entries, each taking
// a part of its functions, so that each entry ends well within its time
// limit on a busy machine (lumo_test_parts in cmake/LumoHelpers.cmake).
//
// An entry names its part in LUMO_TEST_FUNCTIONS (function names separated
// by commas); the program's own entry runs every function that no part
// takes, LUMO_TEST_FUNCTIONS_EXCEPT, so a new function runs there. A part
// takes whole functions: one row of a function would leave its other rows
// to no entry. An entry whose part names anything but a test function of
// the program (a row, or a function renamed or removed since) fails before
// it runs, saying what, as it would otherwise run other rows than it says
// or none. Functions named on the command line run as asked. Otherwise the
// same start as QTEST_MAIN's.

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
// functions when it names none. Empty when the part holds no function;
// `error` says why the entry must fail, and is empty otherwise.
inline QStringList partArguments(const QMetaObject &meta, QStringList arguments, QString *error)
{
    error->clear();
    if (arguments.size() != 1)
        return arguments;
    const auto names = [](const char *variable) {
        return qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    const QStringList part = names("LUMO_TEST_FUNCTIONS");
    const QStringList others = names("LUMO_TEST_FUNCTIONS_EXCEPT");
    const QStringList functions = testFunctionNames(meta);
    QStringList unknown;
    for (const QString &name : part + others) {
        if (!functions.contains(name))
            unknown << QStringLiteral("\"%1\"").arg(name);
    }
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("the test parts name %1, which %2 no test function of %3 (a part takes whole "
                                "functions, by their names)")
                     .arg(unknown.join(QLatin1String(", ")),
                          unknown.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                          QString::fromLatin1(meta.className()));
        return QStringList();
    }
    if (!part.isEmpty())
        return arguments + part;
    if (others.isEmpty())
        return arguments;
    QStringList rest = functions;
    for (const QString &taken : others)
        rest.removeAll(taken);
    if (rest.isEmpty())
        *error = QStringLiteral("no test function left for this entry");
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
        QString partError;                                                                                             \
        const QStringList arguments =                                                                                  \
            lumo_test::partArguments(TestObject::staticMetaObject, app.arguments(), &partError);                       \
        if (!partError.isEmpty()) {                                                                                    \
            qCritical("%s", qPrintable(partError));                                                                    \
            return 1;                                                                                                  \
        }                                                                                                              \
        return QTest::qExec(&tc, arguments);                                                                           \
    }
