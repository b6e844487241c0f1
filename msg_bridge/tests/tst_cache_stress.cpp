// The friend and name-card caches are written on the backend's thread while
// the GUI thread reads and writes them. AddressSanitizer does not see races,
// so the first test counts what both threads put in: an unguarded cache loses
// entries (or breaks its list) when two inserts overlap. The second drives
// every cache road at once; it fails on what a race makes visible (a crash, a
// torn read: a card under another account, an alias no writer wrote).

#include "bridge_fixture.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace bridge_test;
using namespace nim_lumoraedu;

class CacheStressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildProgramFolder(); }

    void concurrentAddsAllLand()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        constexpr int kEach = 1500;
        std::atomic<int> ready{0};
        std::atomic<bool> backendDone{false};
        const auto addAll = [&ready](const std::string &prefix) {
            // Start together (for at most a few seconds), so the inserts overlap.
            ++ready;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ready < 2 && std::chrono::steady_clock::now() < until) {
            }
            for (int i = 0; i < kEach; ++i) {
                nim::FriendProfile profile;
                profile.accid_ = prefix + std::to_string(i);
                FriendOps::AddCachedFriend(profile);
            }
        };
        backend().post([&] {
            addAll("backend-");
            backendDone = true;
        });
        addAll("gui-");
        LUMO_WAIT_VERIFY(backendDone, lumo_test::kWaitMs,
                         QStringLiteral("the backend thread did not finish its inserts"));
        int backendSeen = 0;
        int guiSeen = 0;
        for (const nim::FriendProfile &profile : FriendOps::CachedFriends()) {
            backendSeen += profile.accid_.rfind("backend-", 0) == 0;
            guiSeen += profile.accid_.rfind("gui-", 0) == 0;
        }
        QCOMPARE(backendSeen, kEach);
        QCOMPARE(guiSeen, kEach);
        for (int i = 0; i < kEach; i += 97) {
            QVERIFY(FriendOps::IsCachedFriend("backend-" + std::to_string(i)));
            QVERIFY(FriendOps::IsCachedFriend("gui-" + std::to_string(i)));
        }
    }

    void backendWritesWhileTheGuiReads()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        constexpr int kRounds = 300;
        std::atomic<bool> writing{true};

        // Cache writes straight on the backend thread, with no hand-over in
        // between, so they overlap the reads below.
        backend().post([&writing] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string accid = "s" + std::to_string(round % 17);
                nim::FriendProfile profile;
                profile.accid_ = accid;
                profile.relationship_ = nim::kNIMFriendFlagNormal;
                profile.SetAlias("alias" + std::to_string(round));
                FriendOps::AddCachedFriend(profile);
                FriendOps::UpdateCachedFriend(profile);
                if (round % 3 == 0)
                    FriendOps::EraseCachedFriend(accid);
                nim::UserNameCard card;
                card.accid_ = accid;
                card.nickname_ = "nick" + std::to_string(round);
                UserOps::AddCachedNameCard(card);
                if (round % 5 == 0)
                    UserOps::EraseCachedNameCard(accid);
            }
            writing = false;
        });
        // And through the SDK's own roads: change events and card answers.
        for (int round = 0; round < 40; ++round) {
            nim::FriendChangeEvent event;
            event.type_ = nim::kNIMFriendChangeTypeSyncList;
            nim::FriendProfile profile;
            profile.accid_ = "s" + std::to_string(round % 17);
            profile.relationship_ = round % 2 ? nim::kNIMFriendFlagNormal : nim::kNIMFriendFlagNotFriend;
            event.sync_.profiles_ = {profile};
            QVERIFY(backend().friendChange(event));
        }

        int reads = 0;
        while (writing || reads < 2000) {
            const std::string accid = "s" + std::to_string(reads % 17);
            std::string alias;
            if (bridge->Friend_GetFriendAlias(accid, alias))
                QVERIFY(alias.rfind("alias", 0) == 0 || alias == "gui" || alias.empty());
            std::unique_ptr<IM_help::UserInfo> card(bridge->User_GetFriendUserCardInfoFromUserList(accid));
            if (card)
                QCOMPARE(card->accid, accid);
            std::string newAlias = "gui";
            bridge->Friend_ChangeFriendAlias(accid, newAlias);
            if (++reads % 50 == 0)
                QCoreApplication::processEvents();
        }
        QVERIFY(settle());
    }
};

QTEST_GUILESS_MAIN(CacheStressTest)
#include "tst_cache_stress.moc"
