/*
 * Exercises ClientConfig through its shared instance: address parsing, built-in defaults, values
 * from clientConfig.ini, secret keys, and reading during a reload. The tests that need a file
 * first create a TempProgramFolder, which must stay alive until their last comparison. The file
 * then arrives either through writeConfig or, where its exact spelling matters, as raw bytes
 * followed by reloadForTesting. One test adds a second thread that keeps reading while the file is
 * replaced.
 */
#include <core_kit/client_config.h>
#include <test_support/temp_program_folder.h>

#include <QtTest>

#include <atomic>
#include <thread>

class TestClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void hostAddressParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("authority");
        QTest::newRow("host") << "api.lumo.test"
                              << "api.lumo.test" << 0 << "api.lumo.test";
        QTest::newRow("host and port") << "api.lumo.test:8443"
                                       << "api.lumo.test" << 8443 << "api.lumo.test:8443";
        QTest::newRow("address and port") << " 127.0.0.1:80 "
                                          << "127.0.0.1" << 80 << "127.0.0.1:80";
        // 70000 is above 65535, the highest TCP port, so nothing is split off: the whole text
        // stays the host and the port stays 0.
        QTest::newRow("port out of range") << "h:70000"
                                           << "h:70000" << 0 << "h:70000";
        QTest::newRow("not a port") << "h:abc"
                                    << "h:abc" << 0 << "h:abc";
    }

    void hostAddressParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, authority);
        const HostAddress address = HostAddress::parse(text);
        QCOMPARE(address.host, host);
        QCOMPARE(address.port, port);
        // Port 0 stands for "none given" and is left out of the authority: "api.lumo.test" comes
        // back unchanged, not with ":0" appended.
        QCOMPARE(address.authority(), authority);
    }

    // No configuration is written into the folder here, so every value compared below has to come
    // from the defaults.
    void missingFileGivesBuiltInDefaults()
    {
        lumo_test::TempProgramFolder folder;
        const ClientConfig &config = ClientConfig::instance();
        QVERIFY(!config.apiHost(ClientConfig::ApiHost::Main).host.isEmpty());
        QCOMPARE(config.apiHost(ClientConfig::ApiHost::Main).port, 0);
        QCOMPARE(config.value(QStringLiteral("im/defaultPassword")), QStringLiteral("790482"));
        QCOMPARE(config.value(QStringLiteral("im/appKey")), QStringLiteral("3de13ba4d67692ed66cc4b79a817706a"));
        QCOMPARE(config.caBundlePath(), QString());
        QCOMPARE(config.value(QStringLiteral("loginData/user")), QStringLiteral("root"));
        QCOMPARE(config.value(QStringLiteral("loginData/password")), QStringLiteral("790482"));
        QVERIFY(config.isSecret(QStringLiteral("loginData/password")));
        // A stray blank in a default would end up in addresses or passwords, so each known key is
        // compared with its trimmed value; the message names the key that fails.
        for (const QString &key : ClientConfig::knownKeys())
            QVERIFY2(config.value(key) == config.value(key).trimmed(), qPrintable(key));
    }

    void fileValuesOverrideDefaults()
    {
        lumo_test::TempProgramFolder folder;
        folder.writeConfig({{QStringLiteral("api/main"), QStringLiteral("api.lumo.test:4443")},
                            {QStringLiteral("api/login"), QStringLiteral("passport.lumo.test")},
                            {QStringLiteral("net/resolver"), QStringLiteral("127.0.0.1:8053")},
                            {QStringLiteral("tls/caBundle"), QStringLiteral("certs/ca.pem")},
                            {QStringLiteral("social/tokenHosts"), QStringLiteral("a.lumo.test,b.lumo.test")}});
        const ClientConfig &config = ClientConfig::instance();
        // The port from the file is carried into the base URL, while the login host, which has
        // none, gets a URL without one.
        QCOMPARE(config.apiBaseUrl(ClientConfig::ApiHost::Main), QStringLiteral("https://api.lumo.test:4443"));
        QCOMPARE(config.apiBaseUrl(ClientConfig::ApiHost::Login), QStringLiteral("https://passport.lumo.test"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(config.resolver(), (HostAddress{QStringLiteral("127.0.0.1"), 8053}));
        // A relative bundle path is resolved against the program folder, not the working
        // directory.
        QCOMPARE(config.caBundlePath(), folder.filePath(QStringLiteral("certs/ca.pem")));
        QCOMPARE(config.socialTokenHosts(),
                 (QStringList{QStringLiteral("a.lumo.test"), QStringLiteral("b.lumo.test")}));
        // Keys the file does not name keep their defaults.
        QCOMPARE(config.value(QStringLiteral("im/proxyPort")), QStringLiteral("1080"));
    }

    // A file written by hand, not through QSettings: unquoted commas must not
    // turn a value into a list (which would read as empty).
    void handWrittenValuesWithCommas_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("hosts with a space")
            << QByteArray("[social]\ntokenHosts = a.example, b.example\n") << "social/tokenHosts"
            << "a.example, b.example";
        // This row also uses CRLF line ends: the carriage return must not become part of the
        // password.
        QTest::newRow("password with a comma") << QByteArray("[im]\r\nproxyPassword=ab,cd\r\n") << "im/proxyPassword"
                                               << "ab,cd";
        // Quotes written around the value are removed, and the comma inside them stays.
        QTest::newRow("quoted") << QByteArray("[social]\ntokenHosts=\"a.example,b.example\"\n") << "social/tokenHosts"
                                << "a.example,b.example";
        // Both groups have a key "main", so the lookup must honour the group. Blanks next to the
        // equals sign go, those around the inner comma stay: " w1 , w2" reads as "w1 , w2".
        QTest::newRow("spaces kept inside") << QByteArray("[web]\nmain = w1 , w2\n[api]\nmain=x\n") << "web/main"
                                            << "w1 , w2";
        QTest::newRow("no comma") << QByteArray("[api]\nmain = api.lumo.test:4443\n") << "api/main"
                                  << "api.lumo.test:4443";
    }

    void handWrittenValuesWithCommas()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        lumo_test::TempProgramFolder folder;
        QFile ini(folder.filePath(QStringLiteral("clientConfig.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
        // Closing flushes the buffered bytes to disk; a reload before that could read an empty or
        // partial file.
        ini.close();
        // The bytes were written past writeConfig, so the reload has to be requested here.
        ClientConfig::reloadForTesting();
        QCOMPARE(ClientConfig::instance().value(key), value);
    }

    // Pictures come from the chat server's hosts and the school's own, by
    // host name alone (any port, any case); the share services and the
    // plain-HTTP helpers are no picture hosts.
    void pictureHostsAreTheChatServersAndTheSchools()
    {
        lumo_test::TempProgramFolder folder;
        folder.writeConfig({{QStringLiteral("im/xmppUploadService"), QStringLiteral("Upload.IM.test")},
                            {QStringLiteral("im/xmppHost"), QStringLiteral("")},
                            {QStringLiteral("im/xmppDomain"), QStringLiteral("im.test")},
                            {QStringLiteral("api/main"), QStringLiteral("api.test:4443")},
                            {QStringLiteral("api/classroom"), QStringLiteral("api.test:4443")},
                            {QStringLiteral("api/login"), QStringLiteral("passport.test")},
                            {QStringLiteral("api/resource"), QStringLiteral("res.test:8443")},
                            {QStringLiteral("web/main"), QStringLiteral("www.test")},
                            {QStringLiteral("web/mobile"), QStringLiteral("m.test")},
                            {QStringLiteral("net/logCollector"), QStringLiteral("log.test")},
                            {QStringLiteral("share/qq"), QStringLiteral("qq.test")}});
        // The comparison fixes order as well as content. api/main and api/classroom share a host
        // and give one entry, ports are dropped, and "Upload.IM.test" is lowered. With im/xmppHost
        // empty, im.test from the domain is still listed and no empty entry appears.
        QCOMPARE(ClientConfig::instance().pictureHosts(),
                 (QStringList{QStringLiteral("upload.im.test"), QStringLiteral("im.test"), QStringLiteral("api.test"),
                              QStringLiteral("passport.test"), QStringLiteral("res.test"), QStringLiteral("www.test"),
                              QStringLiteral("m.test")}));
    }

    void tokenHostsAreTrimmed()
    {
        lumo_test::TempProgramFolder folder;
        QFile ini(folder.filePath(QStringLiteral("clientConfig.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The blanks around each name and the empty items after the last commas must vanish,
        // leaving exactly two hosts.
        ini.write("[social]\ntokenHosts = a.example, b.example ,,\n");
        ini.close();
        ClientConfig::reloadForTesting();
        QCOMPARE(ClientConfig::instance().socialTokenHosts(),
                 (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example")}));
    }

    // A request worker reads the configuration while a test writes its own
    // file: every read sees one whole file, old or new, and nothing the
    // reader holds is freed under it (the sanitizers catch a use after free).
    void readsGoOnWhileTheFileIsReloaded()
    {
        lumo_test::TempProgramFolder folder;
        const QString key = QStringLiteral("api/main");
        const QStringList written{QStringLiteral("first.lumo.test"), QStringLiteral("second.lumo.test")};
        folder.writeConfig({{key, written.at(0)}});
        // Taken once, as a worker that keeps the configuration at hand does.
        const ClientConfig &config = ClientConfig::instance();
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        // Needs no lock: only the reader thread touches it until join(), and this thread looks at
        // it afterwards.
        QStringList unexpected;
        std::thread reader([&] {
            while (!stop.load()) {
                const QString read = config.value(key);
                // Keeps at most five wrong values, so that a broken reload does not flood the
                // failure message.
                if (!written.contains(read) && unexpected.size() < 5)
                    unexpected << read;
                ++reads;
            }
        });
        // Alternates the two hosts: i = 1 writes the second and i = 200 writes the first again,
        // which is why the last comparison expects written.at(0).
        for (int i = 1; i <= 200; ++i)
            folder.writeConfig({{key, written.at(i % 2)}});
        // At least one read after the last reload, however busy the machine.
        const int readsBefore = reads.load();
        // Waits for two more counts, not one. The first may belong to a read that began before the
        // last reload; the second can only have begun after it.
        const bool readAgain = QTest::qWaitFor([&] { return reads.load() > readsBefore + 1; }, 30000);
        // The reader is stopped and joined before any QVERIFY, because a failing QVERIFY returns
        // at once and destroying a thread that is still joinable ends the whole program.
        stop = true;
        reader.join();
        QVERIFY(readAgain);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String(", "))));
        QCOMPARE(config.value(key), written.at(0));
    }

    void secretsAreMarked()
    {
        const ClientConfig &config = ClientConfig::instance();
        QVERIFY(config.isSecret(QStringLiteral("im/appKey")));
        QVERIFY(config.isSecret(QStringLiteral("im/proxyPassword")));
        QVERIFY(!config.isSecret(QStringLiteral("api/main")));
    }
};

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestClientConfig)
#include "tst_client_config.moc"
