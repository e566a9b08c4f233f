// Masking of the configured secrets: whole, wherever they stand, and never
// inside a word.
#include <gtest/gtest.h>

#include "platform/secrets.h"

namespace {

class Secrets : public ::testing::Test {
protected:
    void TearDown() override { ClearSecrets(); }
};

TEST_F(Secrets, MasksEachSecretWholeAndLeavesWordsAlone)
{
    for (const char* secret : {"a", "S3cret", "S3cret-2", "senha\xE7"})
        RegisterSecret(secret);
    RegisterSecret("");
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"530 Your password S3cret is wrong\r\n", "530 Your password **** is wrong\r\n"},
        {"PASS a", "PASS ****"},
        {"[ODBC Driver Manager] Data source not found", "[ODBC Driver Manager] Data source not found"},
        {"password=a;user=b", "password=****;user=b"},
        {"xS3cret S3cretx S3cret1", "xS3cret S3cretx S3cret1"},
        {"S3cret-2 S3cret", "**** ****"},    // the longer secret first
        {"\"S3cret\"(a)", "\"****\"(****)"}, // punctuation is no part of a word
        {"\xE3S3cret senha\xE7 senha\xE7\xE3", "\xE3S3cret **** senha\xE7\xE3"}, // accented letters count
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
}

TEST_F(Secrets, NothingRegisteredChangesNothing)
{
    EXPECT_EQ(MaskSecrets("PASS a"), "PASS a");
}

} // namespace
