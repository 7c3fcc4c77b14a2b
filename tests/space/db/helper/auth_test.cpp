#include "space/db/helper/auth.h"

#include <gtest/gtest.h>

#include "space/db/helper/md5.h"

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

TEST(Md5, digests_of_the_reference_inputs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : cases) EXPECT_EQ(dbhelper::md5_hex(input), digest) << input;
}

TEST(Pbkdf2, first_block_of_the_reference_vectors) {
    EXPECT_EQ(hex(dbhelper::pbkdf2_sha256("passwd", "salt", 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    EXPECT_EQ(hex(dbhelper::pbkdf2_sha256("Password", "NaCl", 80000)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
}

TEST(Base64, round_trips_and_refuses_damage) {
    for (const std::string& input : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff", 2)}) {
        const std::string encoded = dbhelper::base64_encode(input);
        EXPECT_EQ(dbhelper::base64_decode(encoded), input);
    }
    EXPECT_EQ(dbhelper::base64_encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(dbhelper::base64_encode("fo"), "Zm8=");
    for (const char* bad : {"Zm9", "Zm9v!mFy", "Z===", "Zm=v", "=m9v"}) EXPECT_FALSE(dbhelper::base64_decode(bad)) << bad;
}

// The exchange of RFC 7677's example.
TEST(Scram, answers_the_reference_exchange) {
    dbhelper::ScramClient client("user", "pencil", "rOprNGfwEbeRWgbNEkqO");
    EXPECT_EQ(client.first(), "n,,n=user,r=rOprNGfwEbeRWgbNEkqO");
    const auto final_message =
        client.final_for("r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096");
    ASSERT_TRUE(final_message.has_value()) << final_message.error();
    EXPECT_EQ(*final_message,
              "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
    EXPECT_TRUE(client.check_server_final("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=").has_value());
    EXPECT_FALSE(client.check_server_final("v=7rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=").has_value());
    EXPECT_EQ(client.check_server_final("e=invalid-proof").error(), "The server refused the login: invalid-proof");
}

TEST(Scram, refuses_server_messages_it_must_not_answer) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"nonce not extending ours", "r=other,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096"},
        {"nonce equal to ours", "r=abc,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096"},
        {"no salt", "r=abcdef,i=4096"},
        {"broken salt", "r=abcdef,s=W22*,i=4096"},
        {"zero rounds", "r=abcdef,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=0"},
        {"rounds not a number", "r=abcdef,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=40x"},
        {"too many rounds", "r=abcdef,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4000000000"},
    };
    for (const auto& [name, server_first] : cases) {
        dbhelper::ScramClient client("", "pw", "abc");
        EXPECT_FALSE(client.final_for(server_first).has_value()) << name;
        EXPECT_FALSE(client.check_server_final("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=").has_value()) << name;
    }
}

// The rounds a server asks for count against the login's time: past the
// most that fit, or past the deadline, the login stops with a plain reason.
TEST(Scram, rounds_that_do_not_fit_the_logins_time_are_refused) {
    const std::string salt = "s=W22ZaJ0SNY7soEsUEjb6gQ==";
    dbhelper::ScramClient many("", "pw", "abc");
    const auto refused = many.final_for("r=abcdef," + salt + ",i=10000000");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "The server asks for 10000000 rounds to check the password; the login computes at most " +
                                   std::to_string(dbhelper::ScramClient::max_iterations) + ", so that it ends in time.");

    dbhelper::ScramClient late("", "pw", "abc");
    const auto past = std::chrono::steady_clock::now();
    const auto stopped = late.final_for("r=abcdef," + salt + ",i=4096", past);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(),
              "The server asks for 4096 rounds to check the password, and this machine did not finish them in the "
              "login's time.");
    EXPECT_FALSE(late.check_server_final("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=").has_value());

    EXPECT_EQ(dbhelper::pbkdf2_sha256("passwd", "salt", 1, past), std::nullopt);
    EXPECT_EQ(dbhelper::pbkdf2_sha256("Password", "NaCl", 80000, std::chrono::steady_clock::now() + std::chrono::hours(1)),
              dbhelper::pbkdf2_sha256("Password", "NaCl", 80000));
}

TEST(Md5Login, hashes_password_with_user_then_salt) {
    const std::string salt("\x01\x02\x03\x04", 4);
    EXPECT_EQ(dbhelper::md5_password("u", "p", salt),
              "md5" + dbhelper::md5_hex(dbhelper::md5_hex("pu") + salt));
    EXPECT_NE(dbhelper::md5_password("u", "p", salt), dbhelper::md5_password("p", "u", salt));
}

}  // namespace
