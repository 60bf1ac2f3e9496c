#include <curl/curl.h>
#include <gtest/gtest.h>

#include "yat/web/http_date.hpp"

namespace {

using yat::web::parse_http_date;

constexpr std::int64_t now_2026 = 1796000000;  // in December 2026

TEST(HttpDate, ReadsTheThreeForms) {
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        EXPECT_EQ(parse_http_date(text, now_2026), 784111777) << text;
    }
}

TEST(HttpDate, AgreesWithCurlOnValidDates) {
    for (const char* text : {"Thu, 01 Jan 1970 00:00:00 GMT", "Tue, 29 Feb 2000 23:59:59 GMT",
                             "Fri, 31 Dec 9999 23:59:59 GMT", "Wed, 09 Jun 2021 10:18:14 GMT",
                             "Thu Feb 29 12:00:00 2024", "Tuesday, 15-Nov-77 08:12:31 GMT"}) {
        EXPECT_EQ(parse_http_date(text, now_2026), curl_getdate(text, nullptr)) << text;
    }
}

TEST(HttpDate, PlacesTwoDigitYearsWithinFiftyYears) {
    // In 2026: 76 is 2076 (50 years ahead), 77 is 1977.
    EXPECT_EQ(parse_http_date("Sunday, 01-Jan-76 00:00:00 GMT", now_2026), 3345062400);
    EXPECT_EQ(parse_http_date("Saturday, 01-Jan-77 00:00:00 GMT", now_2026), 220924800);
}

TEST(HttpDate, RefusesEverythingElse) {
    for (const char* text : {
             "Sun, 06 Nov 1994 08:49:37",        // no zone
             "Sun, 06 Nov 1994 08:49:37 +0100",  // offset
             "Sun, 06 Nov 1994 08:49:37 UTC",    // other zone name
             "Sun, 06 Nov 1994 08:49:37 gmt",    // case
             "Sun, 6 Nov 1994 08:49:37 GMT",     // width
             "Sun, 31 Feb 1994 08:49:37 GMT",    // no such day
             "Sun, 29 Feb 1900 08:49:37 GMT",    // 1900 is no leap year
             "Sun, 06 Nov 1994 24:00:00 GMT",    // hour
             "Sun, 06 Nov 1994 08:60:00 GMT",    // minute
             "Sun, 06 Nov 94 08:49:37 GMT",      // two-digit year in the preferred form
             "Sun, 06-Nov-1994 08:49:37 GMT",    // dashes in the preferred form
             "Sux, 06 Nov 1994 08:49:37 GMT",    // day name
             "Sun, 06 nov 1994 08:49:37 GMT",    // month case
             " Sun, 06 Nov 1994 08:49:37 GMT",   // untrimmed
             "Sun, 06 Nov 1994 08:49:37 GMT ",   //
             "Sun Nov 6 08:49:37 1994",          // asctime day unpadded
             "",
         }) {
        EXPECT_EQ(parse_http_date(text, now_2026), std::nullopt) << text;
    }
}

}  // namespace
