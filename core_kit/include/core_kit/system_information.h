#pragma once

#include <core_kit/core_kit_export.h>

#include <QObject>
#include <QString>

// The user's few persistent choices, kept in "systemSetting.ini" (group
// "systemSetting") in the program folder. Callers read and assign the public
// fields directly and then call WriteSysConfINI. Other libraries use the field
// layout as it stands, so the order and types of the fields are fixed; the key
// names in the file are the field names.
//
// A process-wide singleton for the GUI thread; it lives until the process ends.
class CORE_KIT_EXPORT SystemInformation : public QObject
{
    Q_OBJECT

public:
    ~SystemInformation() override;

    // Creates the object and reads the file on the first call.
    static SystemInformation *getInstance();

    // Loads the fields from the file. When the file is missing every field
    // takes its default; when it exists, a missing boolean reads as false and
    // a missing volume as 100.
    void ReadSysConfINI();
    // Stores all nine fields in the file, defaults included.
    void WriteSysConfINI();

    // Destroys the singleton, so that the next getInstance reads the file
    // anew. For tests.
    static void resetForTesting();

    bool RemerberPassword = true;
    bool SwtichLogin = false; // true when restarted to switch account
    QString MicDevice;
    int MicVolume = 100;
    bool MicMute = false;
    QString SpeakerDevice;
    int SpeakerVolume = 100;
    bool SpeackMute = false;
    bool ChatCloseHintStatus = true; // remembered answer of the private-chat close hint

    static SystemInformation *sm_pSystemInformation;

private:
    explicit SystemInformation(QObject *parent = nullptr);
    void setDefaults();
};
