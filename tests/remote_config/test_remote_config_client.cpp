// SPDX-License-Identifier: GPL-3.0-or-later
// The remote configuration client against a real HTTP server on the loopback address: settings
// file, activation rules, the hard deadline, the cache and its interval.
#include "loopback_server.h"
#include "remote_config/remote_config_client.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessivo;
using namespace std::chrono_literals;
using Status = RemoteConfigClient::FetchStatus;

namespace {

class RemoteConfigClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<RemoteConfigClient> makeClient() {
        auto client = std::make_unique<RemoteConfigClient>(RemoteConfigClient::Settings{server.url()}, cachePath());
        client->setDefaults({{"flag", true}, {"text", "default"}});
        client->setClock([this] { return now; });
        return client;
    }
    QString cachePath() const { return dir.filePath("cache/remote_config_cache.json"); }

    // Runs one fetch to its end and returns its outcome.
    static Status fetch(RemoteConfigClient& client) {
        std::optional<Status> status;
        client.fetchAndActivate([&](Status s) { status = s; });
        EXPECT_TRUE(test::waitUntil([&] { return status.has_value(); }, 20s));
        return status.value_or(Status::failed);
    }
    void answer(QByteArray body, int status = 200, test::LoopbackServer::Mode mode = test::LoopbackServer::Mode::respond) {
        server.setAnswer({status, std::move(body), mode});
    }

    QTemporaryDir dir;
    test::LoopbackServer server;
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
};

}  // namespace

TEST_F(RemoteConfigClientTest, ReadsTheSettingsFileAndRejectsUnsafeEndpoints) {
    struct Case {
        const char* content;
        bool configured;
    };
    const Case cases[] = {
        {R"({"endpoint": "https://config.example/tessivo.json"})", true},
        {R"({"endpoint": "http://127.0.0.1:8080/c.json"})", true},
        {R"({"endpoint": "http://localhost:8080/c.json"})", true},
        {R"({"endpoint": "http://config.example/tessivo.json"})", false},
        {R"({"endpoint": "file:///etc/passwd"})", false},
        {R"({"endpoint": "ftp://config.example/c.json"})", false},
        {R"({"endpoint": "https://"})", false},
        {R"({"endpoint": 5})", false},
        {R"({})", false},
        {"not json", false},
    };
    const QString path = dir.filePath("remote_config.json");
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(RemoteConfigClient::readSettings(path).has_value(), c.configured) << c.content;
    }
    EXPECT_FALSE(RemoteConfigClient::readSettings(dir.filePath("absent.json")));
    // The test process has no settings file: the client is not configured.
    EXPECT_EQ(RemoteConfigClient::createDefault(), nullptr);
}

// The settings file is opened without waiting (a FIFO would keep the app from starting) and read only
// when it is a regular file within its limit; a link to a good file elsewhere is the user's choice
// and is followed.
TEST_F(RemoteConfigClientTest, TheSettingsFileIsReadOnlyWhenARegularFileWithinItsLimit) {
    const QByteArray good = R"({"endpoint": "https://config.example/tessivo.json"})";
    const QString elsewhere = dir.filePath("elsewhere.json");
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good);
    }
    enum class Kind { fifo, folder, device, oversized, link };
    const struct {
        const char* name;
        Kind kind;
        bool configured;
    } cases[] = {{"FIFO", Kind::fifo, false},
                 {"folder", Kind::folder, false},
                 {"link to a device", Kind::device, false},
                 {"20 KB of good JSON", Kind::oversized, false},
                 {"link to a good file", Kind::link, true}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("settings-%1.json").arg(int(c.kind)));
        switch (c.kind) {
        case Kind::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        case Kind::folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        case Kind::device: ASSERT_TRUE(QFile::link("/dev/zero", path)); break;
        case Kind::link: ASSERT_TRUE(QFile::link(elsewhere, path)); break;
        case Kind::oversized: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(good.left(good.size() - 1) + ", \"padding\": \"" + QByteArray(20 * 1024, 'x') + "\"}");
            break;
        }
        }
        EXPECT_EQ(RemoteConfigClient::readSettings(path).has_value(), c.configured) << c.name;
    }
}

TEST_F(RemoteConfigClientTest, ActivatesAJsonObjectAndReadsTextAndBooleanViews) {
    auto client = makeClient();
    EXPECT_EQ(client->stringValue("text"), "default");
    EXPECT_TRUE(client->boolValue("flag"));
    answer(R"({"flag": "off", "text": {"a": 1}, "yes": "YES", "one": 1, "zero": 0})");
    EXPECT_EQ(fetch(*client), Status::fetched);
    EXPECT_FALSE(client->boolValue("flag"));
    EXPECT_EQ(client->stringValue("text"), R"({"a":1})");
    EXPECT_TRUE(client->boolValue("yes"));
    EXPECT_TRUE(client->boolValue("one"));
    EXPECT_FALSE(client->boolValue("zero"));
    EXPECT_EQ(client->stringValue("missing"), "");
    EXPECT_FALSE(client->boolValue("missing"));
}

TEST_F(RemoteConfigClientTest, KeepsTheLastGoodValuesWhenAnAnswerIsNotActivated) {
    using Mode = test::LoopbackServer::Mode;
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        Mode mode;
    };
    const QByteArray valid = R"({"text": "new"})";
    QByteArray oversized = R"({"text": ")" + QByteArray(RemoteConfigClient::maximumBodyBytes, 'x') + R"("})";
    const Case cases[] = {
        {"server error", 500, valid, Mode::respond},
        {"not found", 404, valid, Mode::respond},
        {"redirect without target", 302, valid, Mode::respond},
        {"no content", 204, "", Mode::respond},
        {"not JSON", 200, "<html>hello</html>", Mode::respond},
        {"JSON array", 200, "[1, 2]", Mode::respond},
        {"JSON text", 200, "\"text\"", Mode::respond},
        {"cut short", 200, valid, Mode::truncated},
        {"chunked and cut short", 200, valid, Mode::chunkedTruncated},
        {"oversized with length", 200, oversized, Mode::respond},
        {"oversized without length", 200, oversized, Mode::unsized},
    };
    auto client = makeClient();
    answer(R"({"text": "good"})");
    ASSERT_EQ(fetch(*client), Status::fetched);
    const QDateTime goodFetch = now;
    for (const Case& c : cases) {
        now = now.addSecs(7200);  // every fetch goes to the network
        answer(c.body, c.status, c.mode);
        EXPECT_EQ(fetch(*client), Status::failed) << c.name;
        EXPECT_EQ(client->stringValue("text"), "good") << c.name;
        EXPECT_EQ(client->lastFetchTime(), goodFetch) << c.name;
    }
    // The cache on disk still holds the good values for the next run.
    EXPECT_EQ(makeClient()->stringValue("text"), "good");
}

// A redirect is followed only where the endpoint itself could be: https, or plain http to this
// machine. A plain http server on another address of this machine stands for another host.
TEST_F(RemoteConfigClientTest, RedirectsObeyTheEndpointRule) {
    using Mode = test::LoopbackServer::Mode;
    QHostAddress otherAddress;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) otherAddress = a;
    test::LoopbackServer local, other(otherAddress.isNull() ? QHostAddress(QHostAddress::LocalHost) : otherAddress);
    for (test::LoopbackServer* target : {&local, &other}) target->setAnswer({200, R"({"text": "redirected"})"});
    struct Case {
        const char* name;
        QUrl target;
        Status status;
        const char* text;
    };
    QList<Case> cases{{"to loopback http", local.url(), Status::fetched, "redirected"}};
    if (!otherAddress.isNull()) cases.append({"to plain http elsewhere", other.url(), Status::failed, "default"});
    for (const Case& c : cases) {
        QFile::remove(cachePath());
        server.setAnswer({302, {}, Mode::redirect, 50, c.target.toEncoded()});
        auto client = makeClient();
        EXPECT_EQ(fetch(*client), c.status) << c.name;
        EXPECT_EQ(client->stringValue("text"), c.text) << c.name;
    }
    EXPECT_EQ(other.requestCount(), 0) << "no request reaches the other host";
    if (otherAddress.isNull()) GTEST_SKIP() << "this machine has no address besides loopback";
}

TEST_F(RemoteConfigClientTest, TheDeadlineCutsAStalledOrTricklingServer) {
    using Mode = test::LoopbackServer::Mode;
    for (Mode mode : {Mode::stall, Mode::trickle}) {
        auto client = makeClient();
        // The trickled body is a valid object: only the deadline keeps it from being activated
        // (each byte restarts an inactivity timer, so a transfer time-out would never fire).
        server.setAnswer({200, R"({"text": "slow", "pad": ")" + QByteArray(200, 'p') + R"("})", mode, 50});
        client->setFetchTimeout(400ms);
        EXPECT_EQ(fetch(*client), Status::failed);
        EXPECT_EQ(client->stringValue("text"), "default");
        EXPECT_FALSE(client->lastFetchTime());
    }
}

TEST_F(RemoteConfigClientTest, ServesTheCacheWithinTheIntervalAndFetchesAfterIt) {
    answer(R"({"text": "first"})");
    {
        auto client = makeClient();
        ASSERT_EQ(fetch(*client), Status::fetched);
    }
    EXPECT_EQ(server.requestCount(), 1);

    // A restart within the hour reads the cache and asks nobody.
    answer(R"({"text": "second"})");
    now = now.addSecs(3599);
    auto restarted = makeClient();
    EXPECT_EQ(restarted->stringValue("text"), "first");
    EXPECT_EQ(fetch(*restarted), Status::servedFromCache);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(restarted->stringValue("text"), "first");

    // After the hour the values are refreshed.
    now = now.addSecs(2);
    EXPECT_EQ(fetch(*restarted), Status::fetched);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(restarted->stringValue("text"), "second");

    // A last fetch in the future (the clock was set back) counts as expired.
    now = now.addSecs(-86400);
    answer(R"({"text": "third"})");
    EXPECT_EQ(fetch(*restarted), Status::fetched);
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_EQ(restarted->stringValue("text"), "third");
}

TEST_F(RemoteConfigClientTest, ADamagedCacheFileIsIgnored) {
    QDir().mkpath(QFileInfo(cachePath()).absolutePath());
    for (const QByteArray& content : {QByteArray("garbage"), QByteArray(R"({"fetchedAt": "x", "values": {"text": "old"}})"),
                                     QByteArray(R"({"fetchedAt": "2026-05-01T11:59:00Z", "values": 3})")}) {
        QFile file(cachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        auto client = makeClient();
        EXPECT_EQ(client->stringValue("text"), "default") << content.constData();
        EXPECT_FALSE(client->lastFetchTime()) << content.constData();
    }
}

// The cache is the app's own file: a link in its place is not read, and the next good fetch renames
// the link aside and writes a fresh cache; what the link points to stays as it was.
TEST_F(RemoteConfigClientTest, ALinkedCacheIsNeitherReadNorReplaced) {
    const QString target = dir.filePath("elsewhere.json");
    const QByteArray linked = R"({"fetchedAt": "2026-05-01T11:59:00Z", "values": {"text": "linked"}})";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(linked);
    }
    QDir().mkpath(QFileInfo(cachePath()).absolutePath());
    ASSERT_TRUE(QFile::link(target, cachePath()));
    auto client = makeClient();
    EXPECT_EQ(client->stringValue("text"), "default");
    EXPECT_FALSE(client->lastFetchTime());
    answer(R"({"text": "fresh"})");
    ASSERT_EQ(fetch(*client), Status::fetched);
    EXPECT_FALSE(QFileInfo(cachePath()).isSymLink());
    EXPECT_EQ(makeClient()->stringValue("text"), "fresh");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), linked);
}

TEST_F(RemoteConfigClientTest, CallsDuringAFetchShareIt) {
    auto client = makeClient();
    answer(R"({"text": "shared"})", 200, test::LoopbackServer::Mode::trickle);
    int completions = 0;
    client->fetchAndActivate([&](Status) { ++completions; });
    client->fetchAndActivate([&](Status) { ++completions; });
    ASSERT_TRUE(test::waitUntil([&] { return completions == 2; }, 20s));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(client->stringValue("text"), "shared");
}
