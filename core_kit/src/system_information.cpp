/*
 * Keeps the user's login, sound and chat settings in members and moves them to and from an INI
 * file in the program folder. getInstance loads the file once, on first use. After that, changes
 * live only in the members until WriteSysConfINI is called, and destroying the object saves
 * nothing.
 */
#include "core_kit/system_information.h"

#include "core_kit/program_folder.h"

#include <QFile>
#include <QSettings>

SystemInformation *SystemInformation::sm_pSystemInformation = nullptr;

namespace {

QString settingsFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("systemSetting.ini"));
}

// Reading and writing must use the same group and key spellings; a changed one makes values in
// existing files count as missing.
const QString kGroup = QStringLiteral("systemSetting");

} // namespace

SystemInformation::SystemInformation(QObject *parent)
    : QObject(parent)
{}

SystemInformation::~SystemInformation() = default;

SystemInformation *SystemInformation::getInstance()
{
    if (sm_pSystemInformation == nullptr) {
        sm_pSystemInformation = new SystemInformation(nullptr);
        sm_pSystemInformation->ReadSysConfINI();
    }
    return sm_pSystemInformation;
}

void SystemInformation::resetForTesting()
{
    delete sm_pSystemInformation;
    sm_pSystemInformation = nullptr;
}

// Applies only when there is no settings file at all. A file that lacks a key follows the rules in
// ReadSysConfINI instead.
void SystemInformation::setDefaults()
{
    RemerberPassword = true;
    SwtichLogin = false;
    MicDevice.clear();
    MicVolume = 100;
    MicMute = false;
    SpeakerDevice.clear();
    SpeakerVolume = 100;
    SpeackMute = false;
    ChatCloseHintStatus = true;
}

void SystemInformation::ReadSysConfINI()
{
    const QString path = settingsFilePath();
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    // A missing key reads as false, 0 or an empty text. So RemerberPassword is false when the file
    // exists without that key, but true when there is no file.
    RemerberPassword = file.value(QStringLiteral("RemerberPassword")).toBool();
    SwtichLogin = file.value(QStringLiteral("SwtichLogin")).toBool();
    MicDevice = file.value(QStringLiteral("MicDevice")).toString();
    SpeakerDevice = file.value(QStringLiteral("SpeakerDevice")).toString();
    // Volumes are taken as they stand in the file, without a range check.
    MicVolume = file.value(QStringLiteral("MicVolume")).toInt();
    SpeakerVolume = file.value(QStringLiteral("SpeakerVolume")).toInt();
    SpeackMute = file.value(QStringLiteral("SpeackMute")).toBool();
    MicMute = file.value(QStringLiteral("MicMute")).toBool();
    ChatCloseHintStatus = file.value(QStringLiteral("ChatCloseHintStatus")).toBool();

    // Only the volumes and mute flags fall back to their defaults when their
    // key is missing; a present but unreadable volume stays 0.
    if (!file.value(QStringLiteral("MicVolume")).isValid())
        MicVolume = 100;
    if (!file.value(QStringLiteral("SpeakerVolume")).isValid())
        SpeakerVolume = 100;
    if (!file.value(QStringLiteral("SpeackMute")).isValid())
        SpeackMute = false;
    if (!file.value(QStringLiteral("MicMute")).isValid())
        MicMute = false;

    // Comes last because it overrides everything read above. Reading through QSettings does not
    // create the file, so the check still tells a first start from a later one.
    if (!QFile::exists(path))
        setDefaults();
}

// The values reach the disk at the latest when the local QSettings object is destroyed at the end.
void SystemInformation::WriteSysConfINI()
{
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(QStringLiteral("RemerberPassword"), RemerberPassword);
    file.setValue(QStringLiteral("SwtichLogin"), SwtichLogin);
    file.setValue(QStringLiteral("MicDevice"), MicDevice);
    file.setValue(QStringLiteral("MicVolume"), MicVolume);
    file.setValue(QStringLiteral("SpeakerDevice"), SpeakerDevice);
    file.setValue(QStringLiteral("SpeakerVolume"), SpeakerVolume);
    file.setValue(QStringLiteral("SpeackMute"), SpeackMute);
    file.setValue(QStringLiteral("MicMute"), MicMute);
    file.setValue(QStringLiteral("ChatCloseHintStatus"), ChatCloseHintStatus);
    file.endGroup();
}
