#include "support/ManualMainLoop.h"
#include "support/MemoryDirectories.h"
#include "support/MemoryFileStore.h"
#include "support/RecordingLog.h"
#include "support/ScriptedTransport.h"
#include "support/ThreadQueue.h"
#include "ui/main/AvatarImage.h"
#include "ui/main/AvatarStore.h"
#include "ui/main/AvatarView.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStringConverter>
#include <algorithm>
#include <memory>

namespace halvane::test {
namespace {

using ui::AvatarImage;

util::Bytes encoded(const QImage& image, const char* format = "PNG") {
    QByteArray data;
    QBuffer buffer(&data);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return data.toStdString();
}

util::Bytes plain(QColor color, QSize size = {64, 64}, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return encoded(image, format);
}

util::Bytes drawing(const std::string& inside) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96"><rect width="96" height="96" fill="#0000ff"/>)" + inside +
           "</svg>";
}

/// A packed drawing; the name of the file inside it is "<svg".
constexpr const char* kPacked =
    "H4sICAAAAAAC/zxzdmcAsykuS1eoyM3JK7ZVyigpKbDS1y8vL9crN9bLL0rXNzIwMNAHqlCysylKTS5RKM9MKcmwVbJUUshIzUzPKAEx9e1sQErsAFHb8R9KAAAA";

util::Bytes inUtf16(const util::Bytes& text) {
    QStringEncoder encoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    return QByteArray(encoder(QString::fromStdString(text))).toStdString();
}

TEST(AvatarImageTest, cuts_the_middle_out_and_makes_it_small) {
    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(200, 0, 200, 200, Qt::green);
    const QImage face = AvatarImage::decoded(encoded(wide));
    EXPECT_EQ(face.size(), QSize(192, 192));
    EXPECT_EQ(face.pixelColor(2, 96), QColor(Qt::green));
    EXPECT_EQ(face.pixelColor(189, 96), QColor(Qt::green));
    EXPECT_EQ(AvatarImage::decoded(plain(Qt::red, {40, 30})).size(), QSize(30, 30)) << "a small one is not blown up";
}

TEST(AvatarImageTest, reads_pictures_and_quiet_drawings) {
    for (const char* format : {"PNG", "JPG", "BMP"})
        EXPECT_FALSE(AvatarImage::decoded(plain(Qt::red, {64, 64}, format)).isNull()) << format;
    EXPECT_EQ(AvatarImage::decoded(drawing("")).pixelColor(96, 96), QColor(Qt::blue));
    EXPECT_FALSE(AvatarImage::decoded("<?xml version=\"1.0\"?><!--" + std::string(600, ' ') + "-->" + drawing("")).isNull());
    EXPECT_EQ(
        AvatarImage::decoded(drawing(R"svg(<g transform="translate(-9 -9)"><circle cx="60" cy="60" r="80" style="fill:#00ff00"/></g>)svg"))
            .pixelColor(96, 96),
        QColor(Qt::green));
}

TEST(AvatarImageTest, refuses_what_is_no_face) {
    const std::pair<const char*, util::Bytes> rows[] = {
        {"nothing", ""},
        {"a page", "<!doctype html><title>404</title>"},
        {"noise", util::Bytes(5000, '\x7f')},
        {"half a picture", plain(Qt::red).substr(0, 40)},
        {"too wide", plain(Qt::red, {4097, 2})},
        {"too many pixels", plain(Qt::red, {4096, 4096})},
        {"a drawing with entities", "<!DOCTYPE svg [<!ENTITY a \"b\">]>" + drawing("")},
        {"a drawing that opens a file", "<?xml-stylesheet href=\"/dev/null\"?>" + drawing("")},
        {"a drawing in another encoding", inUtf16(drawing(R"(<!--㱳癧--><g id="a"/><use href="#a"/>)"))},
        {"a packed drawing", QByteArray::fromBase64(kPacked).toStdString()},
        {"a huge drawing", drawing(std::string(70'000, ' '))},
        {"a broken drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"},
    };
    for (const auto& [name, bytes] : rows) EXPECT_TRUE(AvatarImage::decoded(bytes).isNull()) << name;
}

TEST(AvatarImageTest, refuses_drawings_that_load_or_could_take_long) {
    const std::pair<const char*, const char*> rows[] = {
        {"repeats itself", R"svg(<g id="a"/><use href="#a"/>)svg"},
        {"repeats itself under another name", R"svg(<g id="a"/><s:use xmlns:s="http://www.w3.org/2000/svg" href="#a"/>)svg"},
        {"loads", R"svg(<image href="file:///etc/hostname" width="1" height="1"/>)svg"},
        {"a million dashes", R"svg(<path stroke="red" stroke-dasharray=".01" d="M0 0L96 96"/>)svg"},
        {"dashes in a style", R"svg(<path style="stroke:red;stroke-DashArray:.01" d="M0 0L96 96"/>)svg"},
        {"hidden dashes", R"svg(<path style="stroke:red;stroke-d\61sharray:.01" d="M0 0L96 96"/>)svg"},
        {"gradients that build on each other", R"svg(<linearGradient id="a" xmlns:x="http://www.w3.org/1999/xlink" x:href="#a"/>)svg"},
        {"has a sheet of styles", R"svg(<style>rect { stroke-dasharray: .01 }</style>)svg"},
        {"moves", R"svg(<animate attributeName="x" from="0" to="9" dur="1s"/>)svg"},
        {"reaches far out", R"svg(<circle r="100000"/>)svg"},
        {"a wide stroke", R"svg(<path stroke="red" stroke-width="20000" d="M0 0L96 96"/>)svg"},
        {"blown up", R"svg(<g transform="scale(500)"><g transform="scale(500)"><circle r="1"/></g></g>)svg"},
    };
    for (const auto& [name, inside] : rows) EXPECT_TRUE(AvatarImage::decoded(drawing(inside)).isNull()) << name;
}

class AvatarStoreTest : public testing::Test {
protected:
    AvatarStoreTest() { start(); }

    void start() {
        store = std::make_unique<ui::AvatarStore>(ui::AvatarStore::Collaborators{.transport = transport,
                                                                                 .mainQueue = mainLoop,
                                                                                 .worker = worker,
                                                                                 .files = files,
                                                                                 .directories = directories,
                                                                                 .log = log,
                                                                                 .userAgent = "Halvane/1.0"});
    }
    void load(const std::string& url = kUrl) {
        store->load(url, [this](const QImage& image) { arrived.push_back(image.pixelColor(image.width() / 2, image.height() / 2)); });
    }
    void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            worker->runPending();
            mainLoop->runPending();
        }
    }
    void reply(int status, const util::Bytes& body) {
        transport.reply(transport.exchanges.size() - 1, status, "image/png", body);
        settle();
    }

    static constexpr const char* kUrl = "https://people.test/static/7.png";
    const util::Bytes red = plain(Qt::red);
    const util::Bytes green = plain(Qt::green);
    std::shared_ptr<ManualMainLoop> mainLoop = std::make_shared<ManualMainLoop>();
    std::shared_ptr<ManualMainLoop> worker = std::make_shared<ManualMainLoop>();
    ScriptedTransport transport;
    MemoryFileStore files;
    MemoryDirectories directories;
    RecordingLog log;
    std::unique_ptr<ui::AvatarStore> store;
    std::vector<QColor> arrived;
};

TEST_F(AvatarStoreTest, fetches_an_address_once_for_everybody) {
    load();
    load();
    settle();
    EXPECT_TRUE(arrived.empty());
    reply(200, red);
    EXPECT_EQ(arrived, (std::vector<QColor>{Qt::red, Qt::red}));
    load();
    EXPECT_EQ(arrived.size(), 2u) << "never inside the call";
    settle();
    EXPECT_EQ(arrived.size(), 3u);
    EXPECT_EQ(transport.exchanges.size(), 1u);
    const auto& request = transport.exchanges[0]->request;
    EXPECT_EQ(request.method + " " + request.url, std::string("GET ") + kUrl);
    EXPECT_EQ(request.headers.fields(), (std::vector<platform::HttpHeaders::Field>{{"User-Agent", "Halvane/1.0"}}))
        << "no token goes along";
}

TEST_F(AvatarStoreTest, next_start_shows_the_kept_picture_and_then_the_servers_if_it_is_another) {
    load();
    reply(200, red);
    for (const auto& [body, later] : {std::pair{red, std::vector<QColor>{}}, std::pair{green, std::vector<QColor>{Qt::green}}}) {
        start();
        arrived.clear();
        load();
        settle();
        EXPECT_EQ(arrived, std::vector<QColor>{Qt::red});
        arrived.clear();
        reply(200, body);
        EXPECT_EQ(arrived, later);
    }
    start();
    arrived.clear();
    load();
    settle();
    EXPECT_EQ(arrived, std::vector<QColor>{Qt::green}) << "the newer one was kept";
}

TEST_F(AvatarStoreTest, what_cannot_be_shown_is_one_line_of_the_log_and_no_file) {
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"no network", [this] { transport.fail(transport.exchanges.size() - 1, util::UrlError::NotConnected); }},
        {"not found", [this] { reply(404, red); }},
        {"no picture", [this] { reply(200, "<html>"); }},
        {"too large", [this] { reply(200, red + util::Bytes(5 * 1024 * 1024, ' ')); }},
    };
    for (const auto& [name, ends] : rows) {
        start();
        const auto lines = log.lines().size();
        load();
        settle();
        ends();
        settle();
        EXPECT_TRUE(arrived.empty()) << name;
        EXPECT_EQ(log.lines().size(), lines + 1) << name;
        load();
        EXPECT_TRUE(files.files.empty()) << name;
    }
}

TEST_F(AvatarStoreTest, without_a_network_the_kept_picture_is_shown_and_the_next_time_asks_again) {
    load();
    reply(200, red);
    start();
    arrived.clear();
    load();
    transport.fail(transport.exchanges.size() - 1, util::UrlError::NotConnected);
    mainLoop->runPending();
    EXPECT_TRUE(arrived.empty()) << "the disk is slower than the failure";
    settle();
    EXPECT_EQ(arrived, std::vector<QColor>{Qt::red});
    load();
    settle();
    EXPECT_EQ(arrived.size(), 2u);
    reply(200, green);
    EXPECT_EQ(arrived.back(), QColor(Qt::green));
    EXPECT_EQ(arrived.size(), 3u);
}

TEST_F(AvatarStoreTest, endless_body_is_cancelled_on_its_way) {
    load();
    transport.exchanges[0]->data.onDownloadProgress({.completed = 4 * 1024 * 1024, .total = std::nullopt});
    EXPECT_FALSE(transport.exchanges[0]->completed);
    transport.exchanges[0]->data.onDownloadProgress({.completed = 10, .total = 4 * 1024 * 1024 + 1});
    settle();
    EXPECT_TRUE(transport.exchanges[0]->completed);
    EXPECT_TRUE(log.contains("avatar"));
}

TEST_F(AvatarStoreTest, only_addresses_of_the_web_are_asked) {
    for (const char* url : {"", "7.png", "/static/7.png", "file:///etc/passwd", "ftp://people.test/7.png", "javascript:alert(1)", "http",
                            "https://name:word@people.test/7.png"}) {
        load(url);
        settle();
        EXPECT_TRUE(transport.exchanges.empty()) << url;
    }
    load("HTTP://people.test/7.png");
    load("https://people.test/by/name@people.test");
    EXPECT_EQ(transport.exchanges.size(), 2u);
}

TEST_F(AvatarStoreTest, damaged_file_is_as_good_as_none) {
    load();
    reply(200, red);
    for (auto& [path, bytes] : files.files) bytes = "damaged";
    start();
    arrived.clear();
    load();
    settle();
    EXPECT_TRUE(arrived.empty());
    reply(200, red);
    EXPECT_EQ(arrived, std::vector<QColor>{Qt::red});
}

TEST_F(AvatarStoreTest, nothing_arrives_when_the_store_is_gone) {
    load();
    settle();
    const auto exchange = transport.exchanges[0];
    store.reset();
    if (!exchange->completed) transport.reply(0, 200, "image/png", red);
    settle();
    EXPECT_TRUE(arrived.empty());

    start();
    load();
    transport.reply(transport.exchanges.size() - 1, 200, "image/png", red);
    store.reset();  // while the worker decodes
    settle();
    EXPECT_TRUE(arrived.empty());
}

TEST_F(AvatarStoreTest, who_is_told_may_destroy_the_store) {
    for (const auto fromDisk : {false, true}) {
        start();
        int told = 0;
        for (int i = 0; i < 2; ++i)
            store->load(kUrl, [this, &told](const QImage&) {
                ++told;
                store.reset();
            });
        if (!fromDisk) transport.reply(transport.exchanges.size() - 1, 200, "image/png", red);
        settle();
        EXPECT_EQ(told, 1) << fromDisk;
    }
}

TEST_F(AvatarStoreTest, keeps_the_sixty_four_that_were_fetched_last) {
    const auto url = [](int number) { return "http://people.test/" + std::to_string(number); };
    const auto isKept = [&](int number) {
        start();
        arrived.clear();
        load(url(number));
        settle();
        return !arrived.empty();
    };
    const auto foreign = directories.caches() / "avatars" / "../other";
    files.files[foreign] = "of others";
    files.files[directories.caches() / "avatars" / "list"] = "../other\n\n" + util::Bytes(70, 'a') + "\n";
    for (const int number : {0, 1, 2, 0}) {  // the first is fetched again, so that it is not the oldest
        start();
        load(url(number));
        reply(200, number == 0 ? green : red);
    }
    for (int number = 3; number <= 64; ++number) {
        load(url(number));
        reply(200, red);
    }
    EXPECT_TRUE(isKept(0));
    EXPECT_FALSE(isKept(1));
    EXPECT_TRUE(isKept(2));
    EXPECT_TRUE(isKept(64));
    EXPECT_TRUE(files.exists(foreign)) << "a damaged list removes nothing else";
    EXPECT_EQ(std::ranges::count_if(files.files, [](const auto& file) { return file.first.filename().string().size() == 64; }), 64);
}

// Also run at twice the size (CMakeLists.txt), where a pixel of the view is four of the screen.
TEST(AvatarViewTest, picture_is_as_sharp_as_the_screen) {
    ui::AvatarView view(nullptr);
    view.resize(40, 40);
    const int side = static_cast<int>(40 * view.devicePixelRatioF());
    QImage stripes(side, side, QImage::Format_RGB32);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) stripes.setPixelColor(x, y, x % 2 == 0 ? Qt::black : Qt::white);
    view.setImage(stripes);
    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.width(), side);
    for (int x = side / 4; x < side * 3 / 4; ++x) EXPECT_EQ(shown.pixelColor(x, side / 2), stripes.pixelColor(x, side / 2)) << x;
}

TEST_F(AvatarStoreTest, view_shows_the_placeholder_until_the_last_address_arrives) {
    ui::AvatarView view(nullptr);
    view.resize(40, 40);
    const QImage placeholder = view.grab().toImage();
    const auto centre = [&view] { return view.grab().toImage().pixelColor(20, 20); };
    view.setAddress(*store, "http://people.test/1.png");
    view.setAddress(*store, "http://people.test/2.png");
    settle();
    EXPECT_EQ(view.grab().toImage(), placeholder);
    transport.reply(1, 200, "image/png", green);
    settle();
    EXPECT_EQ(centre(), QColor(Qt::green));
    transport.reply(0, 200, "image/png", red);
    settle();
    EXPECT_EQ(centre(), QColor(Qt::green)) << "a later address wins";
    EXPECT_NE(view.grab().toImage().pixelColor(0, 0), QColor(Qt::green)) << "it is round";
    view.setAddress(*store, "http://people.test/2.png");
    EXPECT_EQ(centre(), QColor(Qt::green)) << "the same person does not flicker";
    view.setAddress(*store, std::nullopt);
    EXPECT_EQ(view.grab().toImage(), placeholder);
    {
        ui::AvatarView gone(nullptr);
        gone.setAddress(*store, "http://people.test/3.png");
    }
    reply(200, red);
}

}  // namespace
}  // namespace halvane::test
