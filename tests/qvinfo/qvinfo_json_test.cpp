// The JSON reader the qvinfo tests read with is strict, so that output any
// JSON reader would refuse fails them.
#include "qvinfo_fixture.h"

namespace {

TEST(StrictJson, RefusesWhatJsonDoesNot) {
    const char* const k_refused[] = {
        R"({"a":-.-})",    R"({"a":01})",           R"({"a":1.})",
        R"({"a":.5})",     "{\"a\":\"tab\there\"}", "{\"a\":\"\x80\"}",
        R"({"a":"\x41"})", R"({"a":"\ud800"})",     R"({"a":nul})",
        R"({"a":1,})",     R"({"a":1}{"b":2})",     R"({"a":1,"a":2})",
        R"({a:1})",
    };
    for (const char* line : k_refused) {
        EXPECT_FALSE(parse_json_object(line).has_value()) << line;
    }
}

TEST(StrictJson, ReadsStringsAsJsonReadersDo) {
    const auto object =
        parse_json_object(R"({ "a" : "\u00ff\u00e4\n\"", "b" : -1.5e3, "c" : null, "d" : true })");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->at("a").text, "\xC3\xBF\xC3\xA4\n\"");
    EXPECT_EQ(object->at("b").type, json_value::number);
    EXPECT_EQ(object->at("c").type, json_value::null);
    EXPECT_EQ(object->at("d").text, "true");
}

} // namespace
