/*
 * Pins down how SystemInformation loads and saves nine settings in the systemSetting group of an
 * INI file. The tests place a file in a temporary program folder, or leave it out, then let
 * getInstance read it and compare all nine fields at once through the Fields record. Saving is
 * checked by resetting the singleton and reading again, and by opening the file with QSettings.
 * The folder must exist before getInstance is called, and cleanup drops the instance so that the
 * next test or data row loads afresh.
 */
#include <core_kit/system_information.h>
#include <test_support/temp_program_folder.h>

#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// The nine fields as one comparable record.
struct Fields
{
    bool remember;
    bool switchLogin;
    QString micDevice;
    int micVolume;
    bool micMute;
    QString speakerDevice;
    int speakerVolume;
    bool speakerMute;
    bool chatCloseHint;

    static Fields of(const SystemInformation &info)
    {
        // The values are matched to the members of Fields by position alone. Neighbours of the
        // same type could be swapped here without a compile error, so keep this order equal to the
        // declaration.
        return {info.RemerberPassword, info.SwtichLogin,   info.MicDevice,  info.MicVolume,          info.MicMute,
                info.SpeakerDevice,    info.SpeakerVolume, info.SpeackMute, info.ChatCloseHintStatus};
    }

    // QCOMPARE needs this operator; a field left out here would go unchecked in every test that
    // compares records.
    bool operator==(const Fields &o) const
    {
        return remember == o.remember && switchLogin == o.switchLogin && micDevice == o.micDevice &&
               micVolume == o.micVolume && micMute == o.micMute && speakerDevice == o.speakerDevice &&
               speakerVolume == o.speakerVolume && speakerMute == o.speakerMute && chatCloseHint == o.chatCloseHint;
    }
};

char *toString(const Fields &f)
{
    // QCOMPARE finds this overload through the argument's namespace and prints its text on a
    // mismatch. Qt Test frees the result with delete[], which is why it comes from
    // QTest::toString. The defaults without a file print as {1 0 '' 100 0 '' 100 0 1}.
    return QTest::toString(QStringLiteral("{%1 %2 '%3' %4 %5 '%6' %7 %8 %9}")
                               .arg(f.remember)
                               .arg(f.switchLogin)
                               .arg(f.micDevice)
                               .arg(f.micVolume)
                               .arg(f.micMute)
                               .arg(f.speakerDevice)
                               .arg(f.speakerVolume)
                               .arg(f.speakerMute)
                               .arg(f.chatCloseHint));
}

const QString kFileName = QStringLiteral("systemSetting.ini");

} // namespace

// Lets Fields travel through a test data column as a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fields)

class TestSystemInformation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SystemInformation::resetForTesting(); }

    void readsFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<Fields>("expected");

        // These defaults hold only when there is no file. Once a file exists, a missing switch
        // reads as false, so RemerberPassword and ChatCloseHintStatus turn from true to false,
        // while a missing volume is still 100.
        const Fields defaults{true, false, QString(), 100, false, QString(), 100, false, true};
        QTest::newRow("no file") << QByteArray() << defaults;
        // An empty byte array made from "" is not null, so this row does create a file, unlike the
        // one above.
        QTest::newRow("empty file") << QByteArray("") << Fields{false, false, {}, 100, false, {}, 100, false, false};
        QTest::newRow("group without keys")
            << QByteArray("[systemSetting]\n") << Fields{false, false, {}, 100, false, {}, 100, false, false};
        // The fallback of 100 applies to a missing key only. MicVolume=abc is present but does not
        // convert, so it gives 0.
        QTest::newRow("volume not a number") << QByteArray("[systemSetting]\nMicVolume=abc\nSpeakerVolume=40\n")
                                             << Fields{false, false, {}, 0, false, {}, 40, false, false};
        QTest::newRow("keys outside the group") << QByteArray("[General]\nMicVolume=7\nRemerberPassword=true\n")
                                                << Fields{false, false, {}, 100, false, {}, 100, false, false};
        // The two volumes and the two device names differ, so mixing up microphone and speaker
        // keys would show.
        QTest::newRow("full file") << QByteArray("[systemSetting]\n"
                                                 "RemerberPassword=false\nSwtichLogin=true\n"
                                                 "MicDevice=Headset Mic (USB)\nMicVolume=35\nMicMute=true\n"
                                                 "SpeakerDevice=Built-in Speakers\nSpeakerVolume=80\n"
                                                 "SpeackMute=true\nChatCloseHintStatus=true\n")
                                   << Fields{false, true, QStringLiteral("Headset Mic (USB)"),
                                             35,    true, QStringLiteral("Built-in Speakers"),
                                             80,    true, true};
    }

    void readsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(Fields, expected);
        lumo_test::TempProgramFolder folder;
        if (!content.isNull()) {
            QFile file(folder.filePath(kFileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(Fields::of(*SystemInformation::getInstance()), expected);
        QCOMPARE(SystemInformation::sm_pSystemInformation, SystemInformation::getInstance());
        // Loading must not create the file: it exists afterwards only if the test wrote it.
        QCOMPARE(QFile::exists(folder.filePath(kFileName)), !content.isNull());
    }

    void writeIsReadBackByNextInstance()
    {
        lumo_test::TempProgramFolder folder;
        SystemInformation *info = SystemInformation::getInstance();
        // All nine values differ from the defaults without a file, so a lost write cannot pass
        // unnoticed. The volume 0 must come back as 0 and not as the fallback 100, and the device
        // name tests text beyond ASCII.
        const Fields written{false, true, QStringLiteral("麦克风 (USB)"), 0, true, QStringLiteral("Speakers"), 55,
                             true,  false};
        info->RemerberPassword = written.remember;
        info->SwtichLogin = written.switchLogin;
        info->MicDevice = written.micDevice;
        info->MicVolume = written.micVolume;
        info->MicMute = written.micMute;
        info->SpeakerDevice = written.speakerDevice;
        info->SpeakerVolume = written.speakerVolume;
        info->SpeackMute = written.speakerMute;
        info->ChatCloseHintStatus = written.chatCloseHint;
        info->WriteSysConfINI();

        // Without this reset getInstance would hand back the object just filled in, and the file
        // would never be read.
        SystemInformation::resetForTesting();
        QCOMPARE(Fields::of(*SystemInformation::getInstance()), written);
    }

    void writeStoresEveryKeyInGroup()
    {
        lumo_test::TempProgramFolder folder;
        SystemInformation::getInstance()->WriteSysConfINI(); // defaults only

        QSettings file(folder.filePath(kFileName), QSettings::IniFormat);
        QCOMPARE(file.childGroups(), QStringList{QStringLiteral("systemSetting")});
        file.beginGroup(QStringLiteral("systemSetting"));
        QStringList keys = file.childKeys();
        keys.sort();
        // The odd spellings are the key names stored in the file, so correcting one here or in the
        // class would orphan that setting in existing files. MicDevice is listed although its
        // default is empty.
        QCOMPARE(keys, (QStringList{"ChatCloseHintStatus", "MicDevice", "MicMute", "MicVolume", "RemerberPassword",
                                    "SpeackMute", "SpeakerDevice", "SpeakerVolume", "SwtichLogin"}));
        QCOMPARE(file.value(QStringLiteral("RemerberPassword")).toString(), QStringLiteral("true"));
        QCOMPARE(file.value(QStringLiteral("MicVolume")).toString(), QStringLiteral("100"));
        QCOMPARE(file.value(QStringLiteral("ChatCloseHintStatus")).toString(), QStringLiteral("true"));
    }

    void readDiscardsUnsavedAssignments()
    {
        lumo_test::TempProgramFolder folder;
        SystemInformation *info = SystemInformation::getInstance();
        info->SpeakerVolume = 12;
        info->ChatCloseHintStatus = false;
        info->ReadSysConfINI(); // still no file: defaults again
        QCOMPARE(info->SpeakerVolume, 100);
        QCOMPARE(info->ChatCloseHintStatus, true);
    }
};

QTEST_GUILESS_MAIN(TestSystemInformation)
#include "tst_system_information.moc"
