#pragma once

// A temporary program folder for one test program, with the build's skin
// linked into it (so windows load their sheets and pictures as the client
// does) and the test CA and 127.0.0.1 trusted for picture downloads.
#include <talk_panel/chat_interface_help.h>
#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

class TalkTestFolder
{
public:
    TalkTestFolder()
        : m_folder(std::make_unique<lumo_test::TempProgramFolder>())
    {
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        m_linked = QFile::link(skin + QStringLiteral("/resources"), m_folder->filePath(QStringLiteral("resources")));
        // The fixture server at 127.0.0.1 stands for the chat server's
        // upload service, the one host pictures are fetched from.
        m_folder->writeConfig({{QStringLiteral("tls/caBundle"), lumo_test::FixtureServer::caCertificatePath()},
                               {QStringLiteral("im/xmppUploadService"), QStringLiteral("127.0.0.1")}});
    }

    // The skin is there (its pictures rendered by the build).
    bool isValid() const
    {
        return m_folder->isValid() && m_linked &&
               QFileInfo::exists(
                   m_folder->filePath(QStringLiteral("resources/ui/skin/ChatInterface/chatInterface/loading.gif")));
    }
    QString path() const { return m_folder->path(); }
    QString filePath(const QString &name) const { return m_folder->filePath(name); }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    bool m_linked = false;
};

// A user whose id and IM account are both `account`.
inline ChatInterfaceHelp::UserInfo testUser(const QString &account, const QString &nick,
                                            const QString &remark = QString(), bool useRemark = true)
{
    ChatInterfaceHelp::UserInfo info;
    info.userID = account;
    info.userIMAccount = account;
    info.nickName = nick;
    info.remark = remark;
    info.useRemark = useRemark;
    return info;
}
