// Refuses to run a screenshot or text-measuring test program under
// Qt::AA_Use96Dpi. QTEST_MAIN sets that attribute, and from then on a font
// built from a family name measures at 96 DPI whatever the screen, while the
// widgets still draw at the screen's DPI: such a program would judge texts
// that the client clips as whole, and take pictures that are the same at
// every DPI. Linked into the program itself (not the shared test support,
// which a program that uses none of it would not load), so that it runs
// whatever main the program has.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <cstdlib>

namespace {

// Screenshot programs are marked by their registration; a program told to
// measure text at a forced font DPI other than 96 is one too (at 96 the
// attribute changes nothing).
bool measuresTextAtTheScreensDpi()
{
    if (qEnvironmentVariable("LUMO_AT_CLIENT_DPI") == QLatin1String("1"))
        return true;
    bool forced = false;
    const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI", &forced);
    return forced && dpi != 96;
}

class Use96DpiRefusal : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The first widget is made after the application object stands, and
        // so after QTEST_MAIN set the attribute.
        if (event->type() != QEvent::Create)
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
            std::fputs("This screenshot or text-measuring test program refuses to run under Qt::AA_Use96Dpi: its "
                       "fonts would measure at 96 DPI whatever the screen. QTEST_MAIN sets the attribute; start the "
                       "application as the client does, with LUMO_TEST_MAIN_AT_CLIENT_DPI "
                       "(test_support/client_dpi_main.h).\n",
                       stderr);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        return false;
    }
};

void refuseUse96Dpi()
{
    if (!measuresTextAtTheScreensDpi())
        return;
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new Use96DpiRefusal(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(refuseUse96Dpi)
