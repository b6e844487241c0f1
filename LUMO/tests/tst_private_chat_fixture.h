#pragma once

// What the private-chat and friends tests share: a signed-in adapter whose IM
// facade runs on the IM test backend, logged in as user 1001, with the home
// window's friend and session lists readable from their models.

#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <msg_bridge/msg_bridge.h>
#include <nim/test_backend.h>
#include <talk_panel/chat_interface_adapter.h>

#include <test_support/wait_for.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace chat_test {

using namespace shell_test;

inline nim_backend::TestBackend &backend()
{
    return nim_backend::TestBackend::instance();
}

// Lets the backend thread hand over everything it has.
inline bool settle()
{
    const bool idle = QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, lumo_test::kWaitMs);
    QCoreApplication::processEvents();
    return idle;
}

// Roles of the home window's list models.
namespace role {
constexpr int Accid = 256;
constexpr int AvatarUrl = 257;
constexpr int Nickname = 258;
constexpr int Remark = 259;
// Friend list
constexpr int FriendExtraText = 260;
// Session list
constexpr int SessionType = 260;
constexpr int LastMsgText = 261;
constexpr int UnreadCount = 262;
constexpr int LastMsgTime = 263;
constexpr int LastMsgType = 264;
constexpr int LastMsgState = 265;
constexpr int IsFriend = 266;
} // namespace role

inline nim::UserNameCard nameCard(const std::string &accid, const std::string &nick)
{
    nim::UserNameCard card;
    card.accid_ = accid;
    card.nickname_ = nick;
    // No avatar: the home window would fetch it.
    card.mobile_ = "1380000" + accid;
    card.signature_ = "sig-" + accid;
    return card;
}

inline nim::FriendProfile friendProfile(const std::string &accid, const std::string &alias = std::string())
{
    nim::FriendProfile profile;
    profile.accid_ = accid;
    profile.relationship_ = nim::kNIMFriendFlagNormal;
    profile.passive_relationship_ = nim::kNIMFriendFlagNormal;
    if (!alias.empty())
        profile.SetAlias(alias);
    return profile;
}

struct SignedInShell
{
    std::unique_ptr<ShellFixture> shell = std::make_unique<ShellFixture>();
    std::shared_ptr<ScriptedTips::State> tips = std::make_shared<ScriptedTips::State>();
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts = std::make_shared<QVector<RecordingLauncher::Start>>();
    MainApapter *adapter = nullptr;
    QStringList entered;

    // The adapter with its IM facade built and logged in. The IM login's own
    // follow-up belongs to another area and is kept out.
    bool start()
    {
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
        backend().reset();
        adapter = adapterWithSeams(tips, starts);
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            entered << QString::fromLatin1(slot);
            static const QSet<QString> others{
                QStringLiteral("slot_IM_LoginCallback"), QStringLiteral("slot_IM_LogoutCallback"),
                QStringLiteral("slot_IM_MultispotLogin"), QStringLiteral("slot_IM_DisconnectCallback")};
            return !others.contains(QString::fromLatin1(slot));
        });
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uid = 1001;
        own->uidText = QStringLiteral("1001");
        own->account = QStringLiteral("stu1001");
        own->nickname = QStringLiteral("小明");
        own->headImg = shell->api.baseUrl() + QStringLiteral("/avatar/1001.png");
        own->description = QStringLiteral("努力学习");
        own->email = QStringLiteral("xm@example.com");
        own->phone = QStringLiteral("13800001001");
        own->gender = QStringLiteral("男");
        own->qq = QStringLiteral("10001");
        own->token = QStringLiteral("tok 1&x=2");
        MainApapterTestAccess::buildIm(*adapter);
        MsgBridge *bridge = im();
        if (bridge == nullptr)
            return false;
        backend().scriptLogin(nim::kNIMResSuccess);
        QSignalSpy login(bridge, &MsgBridge::signal_LoginCallback);
        if (bridge->Login_DoLogin("1001", "pw-1001") != 200 || !login.wait(lumo_test::kWaitMs))
            return false;
        backend().clearLoginScript();
        settle();
        backend().clearCalls();
        entered.clear();
        return true;
    }

    ~SignedInShell()
    {
        shell.reset(); // drops the adapter with its teardown
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MsgBridge *im() const { return MainApapterTestAccess::im(*adapter); }
    HomeFrame *home() const { return MainApapterTestAccess::home(*adapter); }

    QAbstractItemModel *homeModel(const char *className) const
    {
        for (QAbstractItemModel *model : home()->findChildren<QAbstractItemModel *>())
            if (qstrcmp(model->metaObject()->className(), className) == 0)
                return model;
        return nullptr;
    }
    QAbstractItemModel *friends() const { return homeModel("FriendListModel"); }
    QAbstractItemModel *sessions() const { return homeModel("SessionListMode"); }

    // The value of `role` in the row of `accid`; invalid when there is none.
    static QVariant rowValue(QAbstractItemModel *model, const QString &accid, int valueRole)
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(role::Accid).toString() == accid)
                return index.data(valueRole);
        }
        return QVariant();
    }
};

// The open conversation window, if any.
inline QWidget *chatWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qstrcmp(widget->metaObject()->className(), "ChatInterface") == 0 && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace chat_test
