#pragma once

// A temporary program folder for one test: the client resolves its files
// ("clientConfig.ini", "systemSetting.ini", "Log/", ...) inside it while the
// object lives. Header-only, so that it drives the core_kit the test links.

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace lumo_test {

class TempProgramFolder
{
public:
    TempProgramFolder()
    {
        ProgramFolder::overrideForTesting(m_dir.path());
        ClientConfig::reloadForTesting();
    }

    ~TempProgramFolder()
    {
        ProgramFolder::overrideForTesting(QString());
        ClientConfig::reloadForTesting();
    }

    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Writes "clientConfig.ini" with the given "group/key" values and makes
    // the client read it.
    void writeConfig(const QMap<QString, QString> &values)
    {
        {
            QSettings file(filePath(QStringLiteral("clientConfig.ini")), QSettings::IniFormat);
            file.setIniCodec("UTF-8");
            file.clear();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                file.setValue(it.key(), it.value());
        }
        ClientConfig::reloadForTesting();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace lumo_test
