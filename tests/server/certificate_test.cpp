#include "server/RunningCompany.h"
#include "server/authority/CertificateBuilder.h"

#include <openssl/pem.h>

#include <fstream>
#include <thread>

namespace halvane::test {
namespace {

using namespace std::chrono_literals;

/// A PKCS#12 file taken apart.
struct Opened {
    server::KeyPtr key;
    server::X509Ptr certificate;
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> others{nullptr,
                                                                      [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); }};
};

server::Pkcs12Ptr fileOf(const std::string& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    return server::Pkcs12Ptr(d2i_PKCS12(nullptr, &at, static_cast<long>(bytes.size())));
}

std::optional<Opened> opened(const std::string& bytes, const std::string& password) {
    const auto file = fileOf(bytes);
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (!file || PKCS12_parse(file.get(), password.c_str(), &key, &certificate, &others) != 1) return std::nullopt;
    Opened result;
    result.key.reset(key);
    result.certificate.reset(certificate);
    result.others.reset(others);
    return result;
}

server::X509Ptr certificateOf(const std::string& pem) {
    const server::BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return server::X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

/// As a network's authentication server decides, at `when`.
int verified(X509& certificate, X509& authority, server::Time when) {
    const std::unique_ptr<X509_STORE, void (*)(X509_STORE*)> trusted(X509_STORE_new(), X509_STORE_free);
    const std::unique_ptr<X509_STORE_CTX, void (*)(X509_STORE_CTX*)> check(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    X509_STORE_add_cert(trusted.get(), &authority);
    X509_STORE_CTX_init(check.get(), trusted.get(), &certificate, nullptr);
    X509_STORE_CTX_set_purpose(check.get(), X509_PURPOSE_SSL_CLIENT);
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(check.get()), when.time_since_epoch().count());
    X509_verify_cert(check.get());
    return X509_STORE_CTX_get_error(check.get());
}

/// The ciphers of the file's parts; a part that is encrypted in the old manner counts as NID_undef.
std::vector<int> ciphersOf(const std::string& bytes) {
    std::vector<int> ciphers;
    const auto note = [&ciphers](const X509_ALGOR* algorithm) {
        const std::unique_ptr<PBE2PARAM, void (*)(PBE2PARAM*)> parameters(
            OBJ_obj2nid(algorithm->algorithm) == NID_pbes2
                ? static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), algorithm->parameter))
                : nullptr,
            PBE2PARAM_free);
        ciphers.push_back(parameters ? OBJ_obj2nid(parameters->encryption->algorithm) : NID_undef);
    };
    const auto file = fileOf(bytes);
    const std::unique_ptr<STACK_OF(PKCS7), void (*)(STACK_OF(PKCS7)*)> parts(
        PKCS12_unpack_authsafes(file.get()), [](STACK_OF(PKCS7) * stack) { sk_PKCS7_pop_free(stack, PKCS7_free); });
    for (int i = 0; i < sk_PKCS7_num(parts.get()); ++i) {
        PKCS7* part = sk_PKCS7_value(parts.get(), i);
        if (PKCS7_type_is_encrypted(part)) {
            note(part->d.encrypted->enc_data->algorithm);
            continue;
        }
        const std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), void (*)(STACK_OF(PKCS12_SAFEBAG)*)> bags(
            PKCS12_unpack_p7data(part), [](STACK_OF(PKCS12_SAFEBAG) * stack) { sk_PKCS12_SAFEBAG_pop_free(stack, PKCS12_SAFEBAG_free); });
        for (int bag = 0; bag < sk_PKCS12_SAFEBAG_num(bags.get()); ++bag) {
            const X509_ALGOR* algorithm = nullptr;
            X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(sk_PKCS12_SAFEBAG_value(bags.get(), bag)), &algorithm, nullptr);
            note(algorithm);
        }
    }
    return ciphers;
}

class Certificate : public RunningCompany {
protected:
    struct Offer {
        std::string path;
        std::string password;
    };
    [[nodiscard]] Offer ask(const std::string& name = "chen.xiao") const {
        const auto body =
            probe.postJson("/papi/admin/create_ad_cert", R"({"username":")" + name + R"(","password":"Halvane-demo-1"})").body;
        const auto address = dataField(body, "download_url");
        EXPECT_TRUE(address.starts_with(url + "/")) << body;
        return {address.substr(url.size()), dataField(body, "ad_cert_password")};
    }
};

TEST_F(Certificate, the_file_holds_what_the_network_accepts_for_a_year) {
    const auto offer = ask();
    const auto file = probe.request("GET", offer.path);
    const auto identity = opened(file.body, offer.password);
    ASSERT_TRUE(identity);
    X509& certificate = *identity->certificate;
    EXPECT_EQ(X509_check_private_key(&certificate, identity->key.get()), 1);

    char name[80] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(&certificate), NID_commonName, name, sizeof(name));
    EXPECT_STREQ(name, "chen.xiao");
    int length = 0;
    const unsigned char* friendly = X509_alias_get0(&certificate, &length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(friendly), static_cast<std::size_t>(length)), "chen.xiao");
    EXPECT_EQ(X509_check_email(&certificate, "chen.xiao@example.com", 0, 0), 1);
    EXPECT_EQ(X509_get_extended_key_usage(&certificate), static_cast<unsigned>(XKU_SSL_CLIENT));
    EXPECT_EQ(X509_get_key_usage(&certificate), static_cast<unsigned>(KU_DIGITAL_SIGNATURE));
    EXPECT_EQ(X509_check_ca(&certificate), 0);

    const auto authority = certificateOf(company.authority().certificatePem());
    ASSERT_EQ(sk_X509_num(identity->others.get()), 1);
    EXPECT_EQ(X509_cmp(sk_X509_value(identity->others.get(), 0), authority.get()), 0);
    const auto now = time.clock()();
    EXPECT_EQ(verified(certificate, *authority, now), X509_V_OK);
    EXPECT_EQ(verified(certificate, *authority, now + 24h * 364), X509_V_OK);
    EXPECT_EQ(verified(certificate, *authority, now + 24h * 366), X509_V_ERR_CERT_HAS_EXPIRED);
    EXPECT_EQ(verified(certificate, *authority, now - 1h), X509_V_ERR_CERT_NOT_YET_VALID);
}

TEST_F(Certificate, the_file_is_sealed_with_ciphers_that_current_libraries_read) {
    const auto offer = ask();
    const auto bytes = probe.request("GET", offer.path).body;
    EXPECT_EQ(ciphersOf(bytes), (std::vector<int>{NID_aes_256_cbc, NID_aes_256_cbc}));
    const auto file = fileOf(bytes);
    const X509_ALGOR* seal = nullptr;
    PKCS12_get0_mac(nullptr, &seal, nullptr, nullptr, file.get());
    EXPECT_EQ(OBJ_obj2nid(seal->algorithm), NID_sha256);
    EXPECT_FALSE(opened(bytes, ""));
    EXPECT_FALSE(opened(bytes, offer.password + "x"));
}

TEST_F(Certificate, asking_again_replaces_file_password_and_address) {
    const auto first = ask();
    const auto second = ask("chen.xiao@example.com");
    EXPECT_NE(first.path, second.path);
    EXPECT_NE(first.password, second.password);
    EXPECT_EQ(probe.request("GET", first.path).status, 404);
    const auto bytes = probe.request("GET", second.path).body;
    EXPECT_FALSE(opened(bytes, first.password));
    const auto identity = opened(bytes, second.password);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(company.database.query("SELECT 1 FROM certificates WHERE serial = ?", server::serialOf(*identity->certificate)).next());
}

TEST_F(Certificate, the_address_serves_the_whole_name_only_and_for_a_quarter_of_an_hour) {
    const auto path = ask().path;
    const auto folder = path.substr(0, path.rfind('/'));
    for (const auto& other : {folder, folder + "/", folder + "/li.wen.pfx", folder + "/../company.sqlite", path + "/",
                              std::string("/static/ad_cert/"), std::string("/static/ad_cert/'%20OR%201=1/chen.xiao.pfx")}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(probe.request("GET", other).status, 404);
    }
    time.turn(server::CertificateStore::kDownloadLifetime - 1s);
    EXPECT_EQ(probe.request("GET", path).status, 200);
    EXPECT_EQ(probe.request("GET", path).status, 200) << "a broken transfer is tried again";
    time.turn(1s);
    EXPECT_EQ(probe.request("GET", path).status, 404);
}

TEST(Authority, of_many_who_need_it_first_one_makes_it_and_all_use_it) {
    const TemporaryDirectory directory;
    const auto file = directory.path() / "authority.pem";
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (auto& pem : seen) {
        threads.emplace_back([&pem, &file] { pem = server::CertificateAuthority(file, server::systemClock()).certificatePem(); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& pem : seen) EXPECT_EQ(pem, seen.front());
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1) << "no half-written file stays";
}

TEST_F(Certificate, a_broken_authority_file_is_reported_and_left_alone) {
    const auto file = directory.path() / "data" / "authority.pem";
    std::ofstream(file) << "-----BEGIN PRIVATE KEY-----\nAAAA\n";
    for (const char* attempt : {"first", "second"}) {
        SCOPED_TRACE(attempt);
        const auto reply = probe.postJson("/papi/admin/create_ad_cert", R"({"username":"chen.xiao","password":"Halvane-demo-1"})");
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, R"({"code":500,"msg":"服务器内部错误","data":{}})");
    }
    EXPECT_EQ(std::filesystem::file_size(file), 33U);
    EXPECT_TRUE(signIn("chen.xiao").starts_with(kOk));
}

}  // namespace
}  // namespace halvane::test
