// Following a waiting connection's line for its request's token: the forms a
// request may take, escapes, and "token" members that are not the request's,
// each line read whole and a byte at a time.

#include <string_view>

#include <gtest/gtest.h>

#include "server/token_scan.hpp"

namespace yat::script {
namespace {

TEST(TokenScanTest, FindsTheRequestsOwnTokenAsTheLineArrives) {
    struct Row {
        std::string_view line;  // as far as it came
        bool carries;
        std::string_view token = "s3cret";
    };
    const Row rows[] = {
        {R"({"token":"s3cret","step":{"op":"undo"}})", true},
        {R"({"token":"s3cret")", true},
        {R"({"token":"s3cret)", false},  // the text may go on
        {R"({"token":"s3cret2"})", false},
        {R"({"token":"s3cre"})", false},
        // Of the right length: every byte counts, not the last alone.
        {R"({"token":"S3cret"})", false},
        {R"({"token":"s3Cret"})", false},
        {R"({"token":"s3cres"})", false},
        {R"({"Token":"s3cret"})", false},
        {R"(  {  "token" : "s3cret"})", true},
        {"\u00a0\u3000\t{\"token\":\"s3cret\"}", true},
        {"\xc2 {\"token\":\"s3cret\"}", false},  // not White_Space, not UTF-8
        {"\u00a0x{\"token\":\"s3cret\"}", false},
        {R"({"a":1,"b":true,"c":null,"d":-2.5e3,"e":"}\"{[","f":[{"token":"s3cret"}],"token":"s3cret"})", true},
        {R"({"f":{"token":"s3cret"},"g":"s3cret"})", false},
        {R"({"f":["\"]",{"token":"s3cret"}]})", false},
        {R"({"token":5,"x":"s3cret"})", false},
        {R"({"token":"wrong","token":"s3cret"})", false},  // a duplicate is refused
        {R"({"\u0074oken":"\u0073\u0033cret"})", true},
        {R"({"token":"s3c\/ret"})", false},
        {R"({"tokens":"s3cret"})", false},
        {R"({"toke":"s3cret"})", false},
        {R"({"step":{}})", false},
        {R"(["s3cret",{"op":"undo"}])", true},
        {R"([ "s3cret")", true},
        {R"([{"token":"s3cret"}])", false},
        {R"("s3cret")", false},
        {R"({"token":"k\ud83d\ude00"})", true, "k\U0001F600"},
        {"{\"token\":\"k\U0001F600\"}", true, "k\U0001F600"},
        {R"({"token":"k\ud83d"})", false, "k\U0001F600"},
        {R"({"token":"a\"b\\c\n"})", true, "a\"b\\c\n"},
    };
    for (const Row& row : rows) {
        TokenScan whole;
        whole.follow(row.line, row.token);
        EXPECT_EQ(whole.carries_token(), row.carries) << row.line;
        TokenScan bytewise;
        for (std::size_t size = 0; size <= row.line.size(); ++size) bytewise.follow(row.line.substr(0, size), row.token);
        EXPECT_EQ(bytewise.carries_token(), row.carries) << row.line << " (a byte at a time)";
    }
}

}  // namespace
}  // namespace yat::script
